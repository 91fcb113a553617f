#pragma once

#include <QStringList>
#include <QWidget>

class QPlainTextEdit;
class QPushButton;

// "Meldungen der Online-Messung": the notes of the last run, each with its time, in a window
// of its own that the run does not wait for. Opened from the online window's status line
// and from the menu after the run.
class Laufprotokoll : public QWidget {
    Q_OBJECT
public:
    explicit Laufprotokoll(QWidget *parent = nullptr);

    // Adds a note with the time it came.
    void hinzufuegen(const QString &text);
    void leeren();
    const QStringList &eintraege() const { return m_eintraege; }
    // Shows the window in front, at its end.
    void zeigen();

    QPlainTextEdit *text() const { return m_text; }

private:
    QStringList m_eintraege;
    QPlainTextEdit *m_text = nullptr;
    QPushButton *m_schliessen = nullptr;
};
