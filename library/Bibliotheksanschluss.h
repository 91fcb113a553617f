#pragma once

#include <QObject>
#include <QString>
#include <memory>

class QTimer;
class Bibliothek;
class DialogService;
class Messreihe;
class Shell;

// Puts every series of the program into the library: an opened file (once; the same
// unchanged file again finds its entry), every save, an import, an online run and the
// ZENTRA-GAUGE ST display. During a run each reading is committed as it is taken (the
// journal), so a crash loses nothing; the next start offers the series back.
//
// The lower layers know nothing of it: it listens to the series' signals, and the
// composition brackets the imports and runs with vorgangBeginnen()/vorgangBeenden().
// When the library fails the program goes on without it; the user is told once per
// operation. A server that goes away during a run: the readings go on into a file of this
// machine (the stand-in, bibliothek-ausstand.sqlite in the program folder) and move to the
// server once it answers again, the run's series as one series.
class Bibliotheksanschluss : public QObject {
    Q_OBJECT
public:
    Bibliotheksanschluss(Bibliothek &bibliothek, Messreihe &reihe, Shell &shell,
                         DialogService &dialoge, QObject *parent = nullptr);
    ~Bibliotheksanschluss() override;

    // The stand-in for a server that cannot be reached.
    static QString ausweichOrt();
    // Moves what the stand-in holds to the server, if it answers; tried again every 30 s
    // (setNachreichenAbstand) while something is left. The number of series still waiting.
    int nachreichen();
    void setNachreichenAbstand(int ms);
    // The run goes on into the stand-in.
    bool ausweichLaeuft() const { return m_lokalId != 0; }

    Bibliothek &bibliothek() { return m_bib; }

    // An operation that replaces the series begins: an import (journal false) or a run
    // whose readings are journaled as they come.
    void vorgangBeginnen(const QString &herkunft, const QString &detail, bool journal);
    // It has ended: the new series, if any, is stored (a journal is closed).
    void vorgangBeenden();
    bool vorgangLaeuft() const { return m_vorgang; }

    // The library entry of the series now in the program (0: none).
    qint64 aktuelleId() const { return m_aktuelleId; }
    qint64 journalId() const { return m_journalId; }

    // Replaces the series by a stored one, as "&Öffnen" does a file (the save question
    // first). False when the user kept the series or it could not be read.
    bool oeffnen(qint64 id, bool ungespeichert = false);

    // At start: series whose run was cut off (a crash, a power cut, a killed program) are
    // completed from their journal and the user is offered to open them. Returns how many
    // there were.
    int wiederherstellenAnbieten();

    // Messages about the library go through this at most once per operation.
    void melden(const QString &text);

private:
    void nachOeffnen(const QString &path, const QByteArray &bytes);
    void nachSpeichern(const QString &path, const QByteArray &bytes);
    void eintragGesetzt(qsizetype index, bool auswahl);
    void listeGeaendert();
    void journalNachziehen();
    // Brings the run's journal up to the reading at index (-1: the list as a whole). False
    // when the write failed; the readings not written stay in memory and the next call
    // writes them too.
    bool journalSchreiben(qsizetype index);
    QStringList eintraege() const;
    void fehlerMelden(const QString &was);
    // The library takes series; a library that only reads says once that it does not.
    bool schreibbar();
    bool serverWeg() const;
    bool lokalOeffnen();
    // The run's journal moves to the stand-in; false when that fails too.
    bool zumAusweich();

    Bibliothek &m_bib;
    Messreihe &m_reihe;
    Shell &m_shell;
    DialogService &m_dialoge;

    qint64 m_aktuelleId = 0;
    bool m_vorgang = false;
    bool m_neu = false;
    bool m_journal = false;
    // The first m_journaliert entries of the list are in the journal; m_journalVeraltet: the
    // list was evaluated anew and the journal must take it as a whole.
    qsizetype m_journaliert = 0;
    bool m_journalVeraltet = false;
    bool m_nachziehenGeplant = false;
    qint64 m_journalId = 0;
    QString m_herkunft, m_detail;
    bool m_gemeldet = false;
    bool m_nurLesenGemeldet = false;
    bool m_stumm = false;
    std::unique_ptr<Bibliothek> m_lokal;
    qint64 m_lokalId = 0;
    qint64 m_aktuelleLokalId = 0;
    QTimer *m_nachreichen = nullptr;
};
