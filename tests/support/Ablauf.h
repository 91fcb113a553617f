#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

// Steps that run while a long operation of the program (an online run, a transfer) yields to
// the message loop: each step waits for its condition, then acts. A timer looks every 2 ms.
// When a step has waited 20 s, onTimeout runs (it should end the operation) and the step is
// named in fehler(); so it does when the operation is still running 120 s after the last step,
// so that a test whose operation hangs fails instead of waiting for ever.
class Ablauf {
public:
    explicit Ablauf(std::function<void()> onTimeout) : m_onTimeout(std::move(onTimeout))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { pruefen(); });
    }
    Ablauf &dann(const QString &name, std::function<bool()> bedingung, std::function<void()> aktion)
    {
        m_schritte.append({name, std::move(bedingung), std::move(aktion)});
        return *this;
    }
    // Waits ms from the step before, for what must not happen meanwhile to show.
    Ablauf &warten(int ms)
    {
        auto seit = std::make_shared<QElapsedTimer>();
        return dann(
            QStringLiteral("wait %1 ms").arg(ms),
            [seit, ms] {
                if (!seit->isValid())
                    seit->start();
                return seit->elapsed() >= ms;
            },
            [] {});
    }
    void start()
    {
        m_uhr.start();
        m_timer.start(2);
    }
    void stop() { m_timer.stop(); }
    bool fertig() const { return m_schritte.isEmpty() && m_fehler.isEmpty(); }
    QString fehler() const { return m_fehler; }

private:
    struct Schritt {
        QString name;
        std::function<bool()> bedingung;
        std::function<void()> aktion;
    };
    void pruefen()
    {
        while (!m_schritte.isEmpty() && m_schritte.first().bedingung()) {
            const Schritt s = m_schritte.takeFirst();
            s.aktion();
            m_uhr.restart();
        }
        const qint64 grenze = m_schritte.isEmpty() ? 120000 : 20000;
        if (m_uhr.elapsed() > grenze && m_fehler.isEmpty()) {
            m_fehler = m_schritte.isEmpty()
                           ? QStringLiteral("still running 120 s after the last step")
                           : QStringLiteral("timed out waiting for: ") + m_schritte.first().name;
            if (m_onTimeout)
                m_onTimeout();
        }
    }
    std::function<void()> m_onTimeout;
    QList<Schritt> m_schritte;
    QTimer m_timer;
    QElapsedTimer m_uhr;
    QString m_fehler;
};
