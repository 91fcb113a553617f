#include "Bibliotheksanschluss.h"

#include "Bibliothek.h"
#include "Bibliothekskommandos.h"
#include "DialogService.h"
#include "Messreihe.h"
#include "ProgramFolder.h"
#include "Programmzustand.h"
#include "Reihendaten.h"
#include "Shell.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

Bibliotheksanschluss::Bibliotheksanschluss(Bibliothek &bibliothek, Messreihe &reihe, Shell &shell,
                                           DialogService &dialoge, QObject *parent)
    : QObject(parent), m_bib(bibliothek), m_reihe(reihe), m_shell(shell), m_dialoge(dialoge)
{
    connect(&m_reihe, &Messreihe::geoeffnet, this, &Bibliotheksanschluss::nachOeffnen);
    connect(&m_reihe, &Messreihe::gespeichert, this, &Bibliotheksanschluss::nachSpeichern);
    connect(&m_reihe, &Messreihe::listEntrySet, this, &Bibliotheksanschluss::eintragGesetzt);
    connect(&m_reihe, &Messreihe::listChanged, this, &Bibliotheksanschluss::listeGeaendert);
    m_nachreichen = new QTimer(this);
    m_nachreichen->setInterval(30000);
    connect(m_nachreichen, &QTimer::timeout, this, &Bibliotheksanschluss::nachreichen);
}

Bibliotheksanschluss::~Bibliotheksanschluss() = default;

QString Bibliotheksanschluss::ausweichOrt()
{
    return ProgramFolder::file(QStringLiteral("bibliothek-ausstand.sqlite"));
}

void Bibliotheksanschluss::setNachreichenAbstand(int ms)
{
    m_nachreichen->setInterval(ms);
}

bool Bibliotheksanschluss::serverWeg() const
{
    return m_bib.dialekt().art() == SqlDialekt::Art::PostgreSQL && m_bib.offen() &&
           !m_bib.erreichbar();
}

bool Bibliotheksanschluss::lokalOeffnen()
{
    if (m_lokal && m_lokal->offen())
        return true;
    m_lokal = std::make_unique<Bibliothek>();
    return m_lokal->oeffnen(ausweichOrt());
}

bool Bibliotheksanschluss::zumAusweich()
{
    if (!serverWeg() || !lokalOeffnen())
        return false;
    const Programmzustand &z = m_reihe.zustand();
    const auto id = m_lokal->journalBeginnen(m_herkunft, m_detail, z.Kopftext, z.EinheitMM);
    if (!id || !m_lokal->setFortsetzung(*id, m_journalId) ||
        !m_lokal->journalErsetzen(*id, eintraege()))
        return false;
    m_lokalId = *id;
    m_aktuelleLokalId = *id;
    m_aktuelleId = 0;
    m_journaliert = eintraege().size();
    m_journalVeraltet = false;
    m_nachreichen->start();
    melden(QStringLiteral("Die Verbindung zur Bibliothek auf dem Server „%1“ ist unterbrochen "
                          "(%2).\nDie Messwerte werden auf diesem Rechner gesichert („%3“) und "
                          "in die Bibliothek übertragen, sobald der Server wieder erreichbar "
                          "ist.")
               .arg(m_bib.name(), m_bib.fehler(), m_lokal->name()));
    return true;
}

int Bibliotheksanschluss::nachreichen()
{
    if (!m_lokal && !QFileInfo::exists(ausweichOrt()))
        return 0;
    if (m_bib.dialekt().art() != SqlDialekt::Art::PostgreSQL || !m_bib.offen() || !lokalOeffnen()) {
        m_nachreichen->stop();
        return 0;
    }
    // While a run goes on here nothing of it could move yet: no connection attempt (one to
    // a server that does not answer would hold the run up for seconds).
    if (!m_lokalId && (m_bib.erreichbar() || m_bib.wiederverbinden())) {
        for (const auto &[lokal, server] : m_bib.uebernehmenAus(*m_lokal))
            if (lokal == m_aktuelleLokalId) {
                m_aktuelleLokalId = 0;
                m_aktuelleId = server;
            }
    }
    const int rest = int(m_lokal->anzahl());
    if (rest == 0 && !m_lokalId)
        m_nachreichen->stop();
    else if (!m_nachreichen->isActive())
        m_nachreichen->start();
    return rest;
}

void Bibliotheksanschluss::melden(const QString &text)
{
    if (m_gemeldet)
        return;
    m_gemeldet = true;
    // During a run in the run's window: a box would halt it.
    m_reihe.hinweisen(text);
}

void Bibliotheksanschluss::fehlerMelden(const QString &was)
{
    const QString weiter =
        QStringLiteral("Das Programm arbeitet weiter; speichern Sie die Messreihe als Datei.");
    if (m_bib.fehlerart() == Bibliotheksfehler::Art::Beschaedigt)
        melden(m_bib.meldung() + QLatin1Char('\n') + weiter);
    else
        melden(QStringLiteral("Die Bibliothek „%1“ kann %2 nicht sichern: %3\n%4")
                   .arg(m_bib.name(), was, m_bib.fehler(), weiter));
}

bool Bibliotheksanschluss::schreibbar()
{
    if (!m_bib.offen())
        return false;
    if (!m_bib.nurLesen())
        return true;
    // Once per run: every series would say the same.
    if (!m_nurLesenGemeldet) {
        m_nurLesenGemeldet = true;
        m_dialoge.message(Bibliothekskommandos::nurLesenHinweis(m_bib) +
                              QStringLiteral("\nAuch die Messwerte einer Messung werden nicht in "
                                             "ihr gesichert; speichern Sie Messreihen als "
                                             "Dateien."),
                          QString(), DialogService::Icon::Information, DialogService::Buttons::Ok);
    }
    return false;
}

QStringList Bibliotheksanschluss::eintraege() const
{
    QStringList e;
    for (const QString &eintrag : m_reihe.zustand().stat1Mess) {
        if (eintrag.isEmpty())
            break;
        e.append(eintrag);
    }
    return e;
}

void Bibliotheksanschluss::nachOeffnen(const QString &path, const QByteArray &bytes)
{
    if (m_stumm || !schreibbar())
        return;
    m_gemeldet = false;
    // The same unchanged file is in already.
    if (const auto id = m_bib.gleicheDatei(path, bytes)) {
        m_aktuelleId = *id;
        return;
    }
    // Another instance may store the same file at this moment: einfuegen finds it then.
    const auto id =
        m_bib.einfuegen(Reihendaten::ausMes(bytes), Bibliothek::herkunftDatei(), path, path);
    if (!id) {
        m_aktuelleId = 0;
        fehlerMelden(QStringLiteral("die geöffnete Datei"));
        return;
    }
    m_aktuelleId = *id;
}

void Bibliotheksanschluss::nachSpeichern(const QString &path, const QByteArray &bytes)
{
    if (!schreibbar())
        return;
    if (!m_vorgang)
        m_gemeldet = false;
    qint64 ziel = m_journalId;
    // Saved as it is stored already (the file written back as it was): that is its entry.
    if (!ziel)
        if (const auto gleich = m_bib.gleicheDatei(path, bytes)) {
            m_aktuelleId = *gleich;
            return;
        }
    const Reihendaten d = Reihendaten::ausMes(bytes);
    if (!ziel) {
        // A file keeps its entry; a series from an instrument gets its file.
        if (const auto vorhanden = m_bib.ausDatei(path))
            ziel = *vorhanden;
        else if (m_aktuelleId)
            if (const auto e = m_bib.eintrag(m_aktuelleId); e && e->dateipfad.isEmpty())
                ziel = m_aktuelleId;
    }
    if (ziel) {
        if (m_bib.aktualisieren(ziel, d, path)) {
            m_aktuelleId = ziel;
            return;
        }
    } else if (const auto id = m_bib.einfuegen(d, Bibliothek::herkunftDatei(), path, path)) {
        m_aktuelleId = *id;
        return;
    }
    fehlerMelden(QStringLiteral("die gespeicherte Messreihe"));
}

void Bibliotheksanschluss::vorgangBeginnen(const QString &herkunft, const QString &detail,
                                           bool journal)
{
    m_vorgang = true;
    m_neu = false;
    m_journal = journal;
    m_journaliert = 0;
    m_journalVeraltet = false;
    m_journalId = 0;
    m_lokalId = 0;
    m_herkunft = herkunft;
    m_detail = detail;
    m_gemeldet = false;
}

void Bibliotheksanschluss::listeGeaendert()
{
    if (!m_vorgang)
        return;
    const Programmzustand &z = m_reihe.zustand();
    if (!m_neu && z.stat1Mess.isEmpty() && z.ListenPos == 0) {
        // The operation has replaced the series.
        m_neu = true;
        m_aktuelleId = 0;
        return;
    }
    // The list was evaluated anew during a run (a delete message): once the change is
    // complete, the journal takes the list as it stands.
    if ((m_journalId || m_lokalId) && !m_nachziehenGeplant) {
        m_nachziehenGeplant = true;
        QTimer::singleShot(0, this, &Bibliotheksanschluss::journalNachziehen);
    }
}

void Bibliotheksanschluss::journalNachziehen()
{
    m_nachziehenGeplant = false;
    if (!m_vorgang || (!m_journalId && !m_lokalId))
        return;
    // Whatever stood in the journal before is out of date now.
    m_journalVeraltet = true;
    if (!journalSchreiben(-1))
        fehlerMelden(QStringLiteral("die Messwerte der laufenden Messung"));
}

bool Bibliotheksanschluss::journalSchreiben(qsizetype index)
{
    const Programmzustand &z = m_reihe.zustand();
    // A server known to be away is not asked again during the run (each try could hold a
    // reading up for seconds): only the stand-in on this machine is tried.
    if (!m_lokalId && serverWeg())
        return zumAusweich();
    if (!m_journalId && !m_lokalId) {
        const auto id = m_bib.journalBeginnen(m_herkunft, m_detail, z.Kopftext, z.EinheitMM);
        // The server is away: the run begins on this machine.
        if (!id)
            return zumAusweich();
        m_journalId = *id;
        m_aktuelleId = *id;
        m_neu = true;
        m_journaliert = 0;
    }
    Bibliothek &ziel = m_lokalId ? *m_lokal : m_bib;
    const qint64 id = m_lokalId ? m_lokalId : m_journalId;
    bool ok;
    if (m_journalVeraltet || index != m_journaliert) {
        // Readings the journal does not hold yet (taken before it began, or while writing
        // failed, a full disk say): the list as it stands, in one transaction.
        const QStringList liste = eintraege();
        ok = ziel.journalErsetzen(id, liste);
        if (ok) {
            m_journaliert = liste.size();
            m_journalVeraltet = false;
        }
    } else {
        ok = ziel.journalEintrag(id, index, z.stat1Mess.at(index));
        if (ok)
            m_journaliert = index + 1;
    }
    return ok || (!m_lokalId && zumAusweich());
}

void Bibliotheksanschluss::eintragGesetzt(qsizetype index, bool auswahl)
{
    const Programmzustand &z = m_reihe.zustand();
    // A reading of a run: the run adds it selected.
    if (!m_vorgang || !m_journal || !auswahl || !z.OnlineAktiv || index < 0 ||
        index >= z.stat1Mess.size() || !schreibbar())
        return;
    // A reading that cannot be written stays in memory and goes into the journal with the
    // next one that can (the disk may have room again by then); the user hears of it once.
    if (!journalSchreiben(index))
        fehlerMelden(QStringLiteral("die Messwerte der laufenden Messung"));
}

void Bibliotheksanschluss::vorgangBeenden()
{
    if (!m_vorgang)
        return;
    const Programmzustand &z = m_reihe.zustand();
    if (m_lokalId) {
        if (!m_lokal->journalAbschliessen(m_lokalId, Reihendaten::ausZustand(z)))
            fehlerMelden(QStringLiteral("die Messreihe"));
        m_lokalId = 0;
        nachreichen();
    } else if (m_bib.offen() && (m_journalId || (m_neu && !eintraege().isEmpty())) &&
               schreibbar()) {
        if (m_journalId) {
            if (m_bib.journalAbschliessen(m_journalId, Reihendaten::ausZustand(z))) {
                m_aktuelleId = m_journalId;
            } else if (zumAusweich()) {
                // The server went away at the very end: the whole run waits here.
                if (!m_lokal->journalAbschliessen(m_lokalId, Reihendaten::ausZustand(z)))
                    fehlerMelden(QStringLiteral("die Messreihe"));
                m_lokalId = 0;
            } else {
                fehlerMelden(QStringLiteral("die Messreihe"));
            }
        } else if (m_neu && !eintraege().isEmpty()) {
            const Reihendaten d = Reihendaten::ausZustand(z);
            if (m_aktuelleId) {
                // Saved during the operation already: that entry is this series.
                if (!m_bib.aktualisieren(m_aktuelleId, d, QString()))
                    fehlerMelden(QStringLiteral("die Messreihe"));
            } else if (const auto id = m_bib.einfuegen(d, m_herkunft, m_detail, QString())) {
                m_aktuelleId = *id;
            } else if (serverWeg() && lokalOeffnen()) {
                // An import while the server is away: kept here until it is back.
                if (const auto lokal = m_lokal->einfuegen(d, m_herkunft, m_detail, QString())) {
                    m_aktuelleLokalId = *lokal;
                    m_nachreichen->start();
                    melden(QStringLiteral("Die Bibliothek auf dem Server „%1“ ist nicht "
                                          "erreichbar (%2).\nDie Messreihe wird auf diesem "
                                          "Rechner gesichert („%3“) und in die Bibliothek "
                                          "übertragen, sobald der Server wieder erreichbar ist.")
                               .arg(m_bib.name(), m_bib.fehler(), m_lokal->name()));
                } else {
                    fehlerMelden(QStringLiteral("die Messreihe"));
                }
            } else {
                fehlerMelden(QStringLiteral("die Messreihe"));
            }
        }
    }
    m_vorgang = false;
    m_journal = false;
    m_journalId = 0;
    m_neu = false;
}

bool Bibliotheksanschluss::oeffnen(qint64 id, bool ungespeichert)
{
    const auto e = m_bib.eintrag(id);
    const QByteArray mes = m_bib.mes(id);
    if (!e || mes.isEmpty()) {
        m_dialoge.message(QStringLiteral("Die Messreihe %1 kann nicht aus der Bibliothek „%2“ "
                                         "gelesen werden.")
                              .arg(id)
                              .arg(m_bib.name()),
                          QString(), DialogService::Icon::Exclamation, DialogService::Buttons::Ok);
        return false;
    }
    if (!m_reihe.Reihe_sichern())
        return false;
    // Opened as a file of its own name, so everything that names the file shows it.
    QTemporaryDir ordner;
    const QString name = e->dateipfad.isEmpty() ? QStringLiteral("Messreihe.mes")
                                                : QFileInfo(e->dateipfad).fileName();
    const QString pfad = ordner.filePath(name);
    QFile datei(pfad);
    if (!ordner.isValid() || !datei.open(QIODevice::WriteOnly) || datei.write(mes) != mes.size()) {
        m_dialoge.message(QStringLiteral("Die Messreihe %1 kann nicht geöffnet werden: kein "
                                         "Platz für eine temporäre Datei.")
                              .arg(id),
                          QString(), DialogService::Icon::Exclamation, DialogService::Buttons::Ok);
        return false;
    }
    datei.close();
    Programmzustand &z = m_reihe.zustand();
    m_shell.Close_Form();
    m_shell.MenueGesperrt();
    m_reihe.Reset_Statistic();
    m_stumm = true;
    const bool ok = m_reihe.oeffnen(pfad);
    m_stumm = false;
    if (ok) {
        const QString herkunft = e->dateipfad.isEmpty()
                                     ? QStringLiteral("Bibliothek, Messreihe %1").arg(id)
                                     : e->dateipfad;
        z.stat1MessToolTip = herkunft;
        z.zeige_statToolTip = herkunft;
        z.Ungespeichert = ungespeichert;
        m_aktuelleId = id;
        m_reihe.aktualisiereAnzeigen();
        if (z.StatAnzahl >= 2)
            m_shell.Open_Form();
    }
    m_shell.MenueFrei();
    return ok;
}

int Bibliotheksanschluss::wiederherstellenAnbieten()
{
    // A library that only reads keeps what it holds: its cut-off runs are listed as they are.
    if (!m_bib.offen() || m_bib.nurLesen())
        return 0;
    // What an earlier session kept on this machine while the server was away.
    nachreichen();
    const QList<Bibliothek::Eintrag> verwaist = m_bib.verwaisteJournale();
    for (const Bibliothek::Eintrag &e : verwaist) {
        const QStringList eintraege = m_bib.journalEintraege(e.id);
        // Completed first: whatever the answer, the readings are a series of the library
        // from now on and the question does not come again.
        const Reihendaten d =
            Reihendaten::ausEintraegen(m_bib.kopftext(e.id), e.einheitMM, eintraege);
        if (!m_bib.journalAbschliessen(e.id, d)) {
            fehlerMelden(QStringLiteral("die unterbrochene Messung"));
            continue;
        }
        const QString wann = QDateTime::fromString(e.gespeichert, Qt::ISODate)
                                 .toLocalTime()
                                 .toString(QStringLiteral("dd.MM.yyyy HH:mm"));
        const QString was = e.herkunftDetail.isEmpty() ? e.herkunft
                                                       : e.herkunft + QStringLiteral(" (") +
                                                             e.herkunftDetail + QLatin1Char(')');
        const QString text =
            QStringLiteral("Die %1 vom %2 wurde nicht beendet: das Programm wurde "
                           "unterbrochen (Absturz, Stromausfall oder beendeter Prozess).\n"
                           "Die %3 Messwerte bis dahin sind in der Bibliothek gesichert "
                           "(Messreihe %4).\n\nWiederherstellen: Möchten Sie die Messreihe "
                           "jetzt öffnen?")
                .arg(was, wann)
                .arg(d.anzahl)
                .arg(e.id);
        if (m_dialoge.message(text, QStringLiteral("WIEDERHERSTELLEN"),
                              DialogService::Icon::Question,
                              DialogService::Buttons::YesNo) == DialogService::Answer::Yes)
            oeffnen(e.id, true);
    }
    return int(verwaist.size());
}
