/*
 * Tests how Bibliotheksanschluss ties the measurement series (Messreihe) to the library
 * (Bibliothek). It covers opening and saving files, imports, online runs journaled reading by
 * reading, a full disk, recovery of left-behind journals, a PostgreSQL server that goes away with
 * a local fallback, and read-only libraries. Every test builds an Aufbau, which owns a temporary
 * home, the program state, a recording shell, scripted dialogs, a clipboard, the series and the
 * library, and wires the connection over them last. Runs follow the online loops: laufBeginnen,
 * then one messwert per reading, then laufBeenden or vorgangBeenden. A second Bibliothek opened at
 * the same place checks what has been committed, and recorded dialogs and run notes show how often
 * the user was told.
 */
#include "AlsNobody.h"
#include "Bibliothek.h"
#include "Bibliotheksanschluss.h"
#include "MemoryClipboard.h"
#include "Messreihe.h"
#include "PgTestServer.h"
#include "ProgramFolder.h"
#include "Programmzustand.h"
#include "RecordingShell.h"
#include "Reihendaten.h"
#include "ScriptedDialogService.h"
#include "TestHome.h"

#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

namespace {
// Reads a fixture from the QUIRA_SERIES_FIXTURES folder. A file that cannot be opened gives an
// empty array, so a missing fixture fails a later comparison instead of aborting.
QByteArray fixture(const QString &name)
{
    QFile f(QStringLiteral(QUIRA_SERIES_FIXTURES "/") + name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The program's series with the library attached, as the composition wires it.
struct Aufbau {
    TestHome home;
    Programmzustand z;
    RecordingShell shell;
    ScriptedDialogService dialoge;
    MemoryClipboard clip;
    // Members are built in declaration order, so z, shell, dialoge and clip already exist when
    // reihe binds to them; moving reihe above them would hand it unbuilt objects.
    Messreihe reihe{z, shell, dialoge, clip, nullptr};
    Bibliothek bib;
    std::unique_ptr<Bibliotheksanschluss> anschluss;

    // ort: a server, a path, or the name of a file in the test's own folder.
    explicit Aufbau(const QString &ort = QStringLiteral("bibliothek.sqlite"))
    {
        // Points the program folder at this test's home before the library is opened.
        ProgramFolder::init(home.path());
        // Server strings and absolute paths are used as they are. A bare name such as the default
        // "bibliothek.sqlite" is placed in the test home. No test can go on without a library,
        // hence qFatal with the library's own error text.
        if (!bib.oeffnen(
                Bibliothek::istServer(ort) || QFileInfo(ort).isAbsolute() ? ort : home.file(ort)))
            qFatal("%s", qPrintable(bib.fehler()));
        // Made last because it needs the opened library together with the series, shell and
        // dialogs.
        anschluss = std::make_unique<Bibliotheksanschluss>(bib, reihe, shell, dialoge);
    }
    // Overwrites any file of that name, which is how tests change a file "outside the program".
    QString datei(const QString &name, const QByteArray &inhalt)
    {
        const QString pfad = home.file(name);
        QFile f(pfad);
        f.open(QIODevice::WriteOnly);
        f.write(inhalt);
        return pfad;
    }
    // One reading of a run, as the online loops add it.
    void messwert(const QString &text)
    {
        // The raw line is the next reading number, a colon and the text; with MessNr 1 and "12.5
        // µm FE" it is "2:12.5 µm FE".
        z.Rohzeile = QString::number(z.MessNr + 1) + QLatin1Char(':') + text;
        // Cleared first so the check below proves this line produced an entry and not a leftover
        // one.
        z.ListenEintrag.clear();
        reihe.Zeile_auswerten();
        QVERIFY(!z.ListenEintrag.isEmpty());
        // Writes at ListenPos and then advances it, so readings fill consecutive rows;
        // journalNachLoeschmeldung relies on its third reading being row 2.
        reihe.listenEintragSetzen(z.ListenPos, z.ListenEintrag, true);
        ++z.ListenPos;
    }
    // Notes of a run go to its window, not into a box that would halt it.
    QStringList laufhinweise;
    void laufBeginnen(const QString &herkunft)
    {
        // Imports pass false as the last argument, runs pass true.
        anschluss->vorgangBeginnen(herkunft, QStringLiteral("ARDA-GAUGE FE-K / FN-K"), true);
        z.MessNr = 1;
        z.OnlineAktiv = true;
        reihe.Reset_Statistic();
        // Set again after Reset_Statistic so the run counts as active whatever the reset left in
        // the flag.
        z.OnlineAktiv = true;
        reihe.setLaufhinweise([this](const QString &text) { laufhinweise << text; });
    }
    void laufBeenden()
    {
        // The run is marked inactive and the note callback removed before the connection ends the
        // process, the same order journalJeMesswert follows by hand.
        z.OnlineAktiv = false;
        reihe.setLaufhinweise({});
        anschluss->vorgangBeenden();
    }
    QList<Bibliothek::Eintrag> alle() { return bib.liste(); }
};

// Starts `true`, waits for it to end and returns a process id for a process that has finished.
// wiederherstellen stores this id as a journal's owner, so that journal is offered for recovery.
qint64 toterProzess()
{
    QProcess p;
    p.start(QStringLiteral("true"), {});
    p.waitForFinished();
    return p.processId() ? p.processId() : 999999;
}
} // namespace

// Each slot builds its own Aufbau. The _data slots supply the backend column, and the PostgreSQL
// rows go through PG_BIBLIOTHEK with m_pg.
class tst_Bibliotheksanschluss : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void oeffnenEinmal();
    void speichernAktualisiert();
    void importNeueReihe();
    void importAbgebrochen();
    void journalJeMesswert_data() { pgBackends(); }
    void journalJeMesswert();
    void journalNachLoeschmeldung();
    void vollerDatentraegerEinmalGemeldet();
    void journalNachVollemDatentraeger();
    void wiederherstellen_data();
    void wiederherstellen();
    void ausBibliothekOeffnen();
    void serverWegWaehrendLauf_data();
    void serverWegWaehrendLauf();
    void importBeiFehlendemServer();
    void nurLesenEinHinweis();

private:
    // One test server for the whole object, passed to PG_BIBLIOTHEK; the server tests stop and
    // restart it through anhalten and wiederStarten.
    PgTestServer m_pg;
};

void tst_Bibliotheksanschluss::oeffnenEinmal()
{
    Aufbau a;
    const QString pfad =
        a.datei(QStringLiteral("a.mes"), fixture(QStringLiteral("kopf_aus_dialog.mes")));
    QVERIFY(a.reihe.oeffnen(pfad));
    // Opening a file stores it as a library entry, keeping its absolute path and its exact bytes.
    QCOMPARE(a.alle().size(), 1);
    const qint64 id = a.anschluss->aktuelleId();
    QCOMPARE(a.bib.eintrag(id)->dateipfad, QFileInfo(pfad).absoluteFilePath());
    QCOMPARE(a.bib.mes(id), fixture(QStringLiteral("kopf_aus_dialog.mes")));
    // The same unchanged file again: no second entry.
    QVERIFY(a.reihe.oeffnen(pfad));
    QCOMPARE(a.alle().size(), 1);
    QCOMPARE(a.anschluss->aktuelleId(), id);
    // Changed outside the program: its new state goes in as well.
    a.datei(QStringLiteral("a.mes"), fixture(QStringLiteral("nur_messwerte.mes")));
    QVERIFY(a.reihe.oeffnen(pfad));
    QCOMPARE(a.alle().size(), 2);
    QVERIFY(a.anschluss->aktuelleId() != id);
    // Opening and registering a file tells the user nothing about the library.
    for (const QString &m : a.dialoge.messages())
        QVERIFY2(!m.contains(QStringLiteral("Bibliothek")), qPrintable(m));
}

void tst_Bibliotheksanschluss::speichernAktualisiert()
{
    Aufbau a;
    const QString pfad =
        a.datei(QStringLiteral("a.mes"), fixture(QStringLiteral("kopf_aus_dialog.mes")));
    QVERIFY(a.reihe.oeffnen(pfad));
    const qint64 id = a.anschluss->aktuelleId();
    // Saved over its own file: the entry follows.
    a.z.stat1Mess[0] = QStringLiteral("DEL");
    // The scripted dialog answers the save-as question with this path.
    a.dialoge.files.enqueue(pfad);
    QVERIFY(a.reihe.mnuSpeichern_Click());
    QCOMPARE(a.alle().size(), 1);
    QCOMPARE(a.bib.mes(id), TestHome::readFile(pfad));
    // The entry's count follows the series' StatAnzahl after the save.
    QCOMPARE(a.bib.eintrag(id)->anzahl, a.z.StatAnzahl);
    // Saved under another name: a second file, a second entry.
    const QString b = a.home.file(QStringLiteral("b.mes"));
    a.dialoge.files.enqueue(b);
    QVERIFY(a.reihe.mnuSpeichern_Click());
    QCOMPARE(a.alle().size(), 2);
    QCOMPARE(a.bib.eintrag(a.anschluss->aktuelleId())->dateipfad, b);
    // Opening what was just saved finds it.
    QVERIFY(a.reihe.oeffnen(b));
    QCOMPARE(a.alle().size(), 2);
}

void tst_Bibliotheksanschluss::importNeueReihe()
{
    Aufbau a;
    a.anschluss->vorgangBeginnen(Bibliothek::herkunftImport(), QStringLiteral("&7 VRX-ST II "),
                                 false);
    a.reihe.Reset_Statistic();
    // Two readings, 12.5 and 13.5; their mean 13.00 is expected below with a decimal comma as
    // "13,00".
    a.z.Datenpuffer = QStringLiteral("1: 12.5 µm FE\r\n2: 13.5 µm FE\r\n");
    a.reihe.Auswerten();
    // The imported series is left unsaved, as after a real import, before the process ends.
    a.z.Ungespeichert = true;
    a.anschluss->vorgangBeenden();
    const auto alle = a.alle();
    QCOMPARE(alle.size(), 1);
    QCOMPARE(alle.at(0).herkunft, QStringLiteral("Import"));
    QCOMPARE(alle.at(0).herkunftDetail, QStringLiteral("&7 VRX-ST II "));
    QCOMPARE(alle.at(0).anzahl, 2);
    QCOMPARE(alle.at(0).mittelText, QStringLiteral("13,00"));
    // An import has no file, so its entry starts without a path.
    QVERIFY(alle.at(0).dateipfad.isEmpty());
    // Its first save gives it its file instead of a second entry.
    const QString pfad = a.home.file(QStringLiteral("import.mes"));
    a.dialoge.files.enqueue(pfad);
    QVERIFY(a.reihe.mnuSpeichern_Click());
    QCOMPARE(a.alle().size(), 1);
    QCOMPARE(a.alle().at(0).dateipfad, pfad);
    QCOMPARE(a.alle().at(0).herkunft, QStringLiteral("Import"));
}

void tst_Bibliotheksanschluss::importAbgebrochen()
{
    Aufbau a;
    const QString pfad =
        a.datei(QStringLiteral("a.mes"), fixture(QStringLiteral("kopf_aus_dialog.mes")));
    QVERIFY(a.reihe.oeffnen(pfad));
    // The save question was cancelled: nothing replaced the series, nothing new is stored.
    a.anschluss->vorgangBeginnen(Bibliothek::herkunftImport(), {}, false);
    // Beginning and ending with nothing evaluated in between must not add an entry; only the
    // opened file remains.
    a.anschluss->vorgangBeenden();
    QCOMPARE(a.alle().size(), 1);
}

void tst_Bibliotheksanschluss::journalJeMesswert()
{
    QFETCH(QString, backend);
    PG_BIBLIOTHEK(ort, m_pg, backend, QStringLiteral("bibliothek.sqlite"));
    Aufbau a(ort);
    Bibliothek leser; // another connection sees each reading once it is committed
    // A separate connection at the same place, so the checks see only committed data.
    QVERIFY(leser.oeffnen(Bibliothek::istServer(ort) ? ort : a.home.file(ort)));
    a.laufBeginnen(Bibliothek::herkunftOnline());
    // Beginning a run stores nothing; the journal entry appears with the first reading, after
    // which journalId is positive.
    QCOMPARE(leser.anzahl(), 0);
    a.messwert(QStringLiteral("12.5 µm FE"));
    const qint64 id = a.anschluss->journalId();
    QVERIFY(id > 0);
    QCOMPARE(leser.journalEintraege(id), QStringList{a.z.stat1Mess.at(0)});
    a.messwert(QStringLiteral("13.5 µm FE"));
    a.messwert(QStringLiteral("14.5 µm FE"));
    // After each reading the journal holds exactly the series' lines.
    QCOMPARE(leser.journalEintraege(id), a.z.stat1Mess);
    QCOMPARE(leser.eintrag(id)->anzahl, 3);
    QVERIFY(leser.eintrag(id)->journalOffen);
    // The end of the run: a complete series, the journal closed.
    a.z.OnlineAktiv = false;
    a.anschluss->vorgangBeenden();
    const auto e = leser.eintrag(id);
    QVERIFY(!e->journalOffen);
    QCOMPARE(e->anzahl, 3);
    // Mean of 12.5, 13.5 and 14.5 is 13.5, shown as "13,50".
    QCOMPARE(e->mittelText, QStringLiteral("13,50"));
    QCOMPARE(e->herkunft, QStringLiteral("Online-Messung"));
    // Once the run ends the entry is a complete series and its journal lines are gone.
    QVERIFY(leser.journalEintraege(id).isEmpty());
    QCOMPARE(leser.anzahl(), 1);
    QCOMPARE(a.anschluss->aktuelleId(), id);
}

void tst_Bibliotheksanschluss::journalNachLoeschmeldung()
{
    Aufbau a;
    a.laufBeginnen(Bibliothek::herkunftOnline());
    a.messwert(QStringLiteral("12.5 µm FE"));
    a.messwert(QStringLiteral("13.5 µm FE"));
    a.messwert(QStringLiteral("20.5 µm FE"));
    const qint64 id = a.anschluss->journalId();
    // The delete message: the list evaluated anew without the last reading.
    a.reihe.listenEintragSetzen(2, QStringLiteral("DELETE !"));
    a.reihe.stat1_Refresh();
    a.reihe.Reset_Statistic();
    a.reihe.Auswerten();
    // Reset_Statistic ran in between, so the run is marked active again.
    a.z.OnlineAktiv = true;
    // Lets queued handling of the re-evaluation run before the journal is checked.
    QCoreApplication::processEvents();
    // The journal is rewritten to the two remaining readings, not extended.
    QCOMPARE(a.bib.journalEintraege(id).size(), 2);
    a.messwert(QStringLiteral("14.5 µm FE"));
    QCOMPARE(a.bib.journalEintraege(id), a.z.stat1Mess);
    // After 14.5 is added, the journal and count are back in step: three readings in one entry.
    QCOMPARE(a.bib.eintrag(id)->anzahl, 3);
    QCOMPARE(a.alle().size(), 1);
}

void tst_Bibliotheksanschluss::vollerDatentraegerEinmalGemeldet()
{
    Aufbau a;
    a.laufBeginnen(Bibliothek::herkunftST());
    a.messwert(QStringLiteral("12.5 µm FE"));
    // A raw query on the library's own SQLite connection, opened by its name.
    QSqlQuery q(QSqlDatabase::database(a.bib.verbindung()));
    QVERIFY(q.exec(QStringLiteral("PRAGMA page_count")) && q.next());
    // Caps max_page_count at the current page count, so SQLite can no longer grow the file and the
    // next growing write fails.
    QVERIFY(q.exec(QStringLiteral("PRAGMA max_page_count = %1").arg(q.value(0).toInt())));
    // Readings until the file would have to grow, and on.
    for (int i = 0; i < 400; ++i)
        a.messwert(QStringLiteral("%1.5 µm FE").arg(10 + i % 50));
    // One reading before the cap plus 400 after it makes 401.
    QCOMPARE(a.z.StatAnzahl, 401); // the run went on in memory
    // Told once, in the run's window.
    QCOMPARE(a.laufhinweise.size(), 1);
    QVERIFY2(a.laufhinweise.at(0).contains(QStringLiteral("Datenträger ist voll")),
             qPrintable(a.laufhinweise.at(0)));
    // The note names the library so the user knows which store is full.
    QVERIFY(a.laufhinweise.at(0).contains(a.bib.name()));
    QVERIFY(a.dialoge.calls.isEmpty());
    a.laufBeenden();
    QCOMPARE(a.laufhinweise.size(), 1);
    QVERIFY(a.dialoge.calls.isEmpty());
    // The readings committed before are still there.
    QVERIFY(!a.bib.journalEintraege(a.alle().at(0).id).isEmpty() || a.alle().at(0).anzahl > 0);
}

// The disk was full for a while during a run: once there is room again, the next reading
// brings the journal up to date, so a crash after it loses nothing.
void tst_Bibliotheksanschluss::journalNachVollemDatentraeger()
{
    Aufbau a;
    a.laufBeginnen(Bibliothek::herkunftOnline());
    a.messwert(QStringLiteral("12.5 µm FE"));
    const qint64 id = a.anschluss->journalId();
    QVERIFY(id);
    QSqlQuery q(QSqlDatabase::database(a.bib.verbindung()));
    QVERIFY(q.exec(QStringLiteral("PRAGMA page_count")) && q.next());
    QVERIFY(q.exec(QStringLiteral("PRAGMA max_page_count = %1").arg(q.value(0).toInt())));
    // Feeds readings until the first note shows the disk is full, at most 2000.
    for (int i = 0; i < 2000 && a.laufhinweise.isEmpty(); ++i)
        a.messwert(QStringLiteral("%1.5 µm FE").arg(10 + i % 50));
    QCOMPARE(a.laufhinweise.size(), 1);
    // While full, the journal lags behind the series.
    QVERIFY(a.bib.journalEintraege(id).size() < a.z.StatAnzahl);
    for (int i = 0; i < 5; ++i)
        a.messwert(QStringLiteral("20.5 µm FE"));
    // Lifts the page cap so the file can grow again.
    QVERIFY(q.exec(QStringLiteral("PRAGMA max_page_count = 1073741823")));
    a.messwert(QStringLiteral("30.5 µm FE"));
    // A single reading after room returns writes every missed line, not just the new one.
    QCOMPARE(a.bib.journalEintraege(id), a.z.stat1Mess);
    QCOMPARE(a.bib.eintrag(id)->anzahl, a.z.StatAnzahl);
    // From then on each reading is written as it comes.
    a.messwert(QStringLiteral("31.5 µm FE"));
    QCOMPARE(a.bib.journalEintraege(id), a.z.stat1Mess);
    // Told once; no box halts the run.
    QCOMPARE(a.laufhinweise.size(), 1);
    QVERIFY(a.dialoge.calls.isEmpty());
}

void tst_Bibliotheksanschluss::wiederherstellen_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<bool>("ja");
    // Each backend gets one row answering Yes to the recovery question and one answering No.
    for (const char *backend : {"sqlite", "postgresql"}) {
        QTest::addRow("%s: Wiederherstellen", backend) << QString::fromLatin1(backend) << true;
        QTest::addRow("%s: nicht jetzt", backend) << QString::fromLatin1(backend) << false;
    }
}

void tst_Bibliotheksanschluss::wiederherstellen()
{
    QFETCH(bool, ja);
    QFETCH(QString, backend);
    PG_BIBLIOTHEK(ort, m_pg, backend, QStringLiteral("bibliothek.sqlite"));
    Aufbau a(ort);
    // Builds an open journal directly, without the connection, with two readings in mT.
    const auto id = a.bib.journalBeginnen(Bibliothek::herkunftOnline(),
                                          QStringLiteral("FL-900 Feldmessgerät"), QString(), false);
    QVERIFY(a.bib.journalEintrag(*id, 0, QStringLiteral("1: 12,5 mT")));
    QVERIFY(a.bib.journalEintrag(*id, 1, QStringLiteral("2: 13,5 mT")));
    QSqlQuery q(QSqlDatabase::database(a.bib.verbindung()));
    // Attributes the journal to a process that has ended, so it counts as left behind.
    q.prepare(QStringLiteral("UPDATE reihen SET journal_pid = ? WHERE id = ?"));
    q.addBindValue(toterProzess());
    q.addBindValue(*id);
    QVERIFY(q.exec());

    // The scripted answer to the single recovery question.
    a.dialoge.answers.enqueue(ja ? DialogService::Answer::Yes : DialogService::Answer::No);
    // Returns how many journals were offered; here exactly one.
    QCOMPARE(a.anschluss->wiederherstellenAnbieten(), 1);
    QCOMPARE(a.dialoge.calls.size(), 1);
    const auto &frage = a.dialoge.calls.at(0);
    QCOMPARE(frage.title, QStringLiteral("WIEDERHERSTELLEN"));
    QCOMPARE(frage.buttons, DialogService::Buttons::YesNo);
    // The question names the source with its device in parentheses and the number of readings.
    QVERIFY2(frage.text.contains(QStringLiteral("Online-Messung (FL-900 Feldmessgerät)")),
             qPrintable(frage.text));
    QVERIFY(frage.text.contains(QStringLiteral("2 Messwerte")));
    QVERIFY(frage.text.contains(QStringLiteral("Wiederherstellen")));
    // Either way the readings are a complete series of the library now.
    const auto e = a.bib.eintrag(*id);
    QVERIFY(!e->journalOffen);
    QCOMPARE(e->anzahl, 2);
    QCOMPARE(e->einheit, QStringLiteral("mT"));
    if (ja) {
        QCOMPARE(a.z.StatAnzahl, 2);
        QCOMPARE(a.z.stat1Mess.size(), 2);
        // The restored reading is re-evaluated: "13,5 mT" comes back formatted as "13,50 mT".
        QVERIFY2(a.z.stat1Mess.at(1).startsWith(QStringLiteral("2: 13,50 mT")),
                 qPrintable(a.z.stat1Mess.join(QLatin1Char('|'))));
        QVERIFY(a.z.Ungespeichert); // in no file yet
        QCOMPARE(a.anschluss->aktuelleId(), *id);
    } else {
        // Declining keeps the entry in the library but loads nothing into the series.
        QCOMPARE(a.z.StatAnzahl, 0);
    }
    QCOMPARE(a.alle().size(), 1);
    // Asked once only.
    QCOMPARE(a.anschluss->wiederherstellenAnbieten(), 0);
}

void tst_Bibliotheksanschluss::ausBibliothekOeffnen()
{
    Aufbau a;
    const QString pfad =
        a.datei(QStringLiteral("a.mes"), fixture(QStringLiteral("kopf_aus_dialog.mes")));
    QVERIFY(a.reihe.oeffnen(pfad));
    const qint64 id = a.anschluss->aktuelleId();
    // The clipboard report produced by the first opening, to compare with reopening.
    const QString bericht = a.clip.content;
    a.reihe.Reset_Statistic();
    // Makes the current series look unsaved so opening from the library has to ask first.
    a.z.Ungespeichert = true;
    // The current series is unsaved: the save question first; No gives it up.
    a.dialoge.answers.enqueue(DialogService::Answer::No);
    QVERIFY(a.anschluss->oeffnen(id));
    QCOMPARE(a.dialoge.calls.size(), 1);
    QCOMPARE(a.dialoge.calls.at(0).title, QStringLiteral("SPEICHERN"));
    // Opening by id yields the same report as opening the file did.
    QCOMPARE(a.clip.content, bericht);
    // The reopened series points at its file's absolute path and counts as saved.
    QCOMPARE(a.z.stat1MessToolTip, QFileInfo(pfad).absoluteFilePath());
    QVERIFY(!a.z.Ungespeichert);
    QCOMPARE(a.alle().size(), 1);
    QCOMPARE(a.anschluss->aktuelleId(), id);
    // The opened series is shown in the shell's forms.
    QVERIFY(a.shell.formsOpen);
}

void tst_Bibliotheksanschluss::serverWegWaehrendLauf_data()
{
    QTest::addColumn<int>("vorher"); // readings before the server goes away
    QTest::addColumn<bool>("zurueckImLauf");
    QTest::addColumn<bool>("loeschmeldung"); // the last reading deleted while away
    QTest::newRow("mitten im Lauf, zurück danach") << 2 << false << false;
    QTest::newRow("mitten im Lauf, zurück währenddessen") << 2 << true << false;
    // With no reading before the outage there is no server journal yet, so serverId stays 0.
    QTest::newRow("vor dem ersten Messwert") << 0 << false << false;
    QTest::newRow("Löschmeldung") << 2 << false << true;
}

void tst_Bibliotheksanschluss::serverWegWaehrendLauf()
{
    QFETCH(int, vorher);
    QFETCH(bool, zurueckImLauf);
    QFETCH(bool, loeschmeldung);
    PG_BIBLIOTHEK(url, m_pg, QStringLiteral("postgresql"), QString());
    Aufbau a(url);
    // Sets the retry spacing to 50 so the QTRY wait further down stays short.
    a.anschluss->setNachreichenAbstand(50);
    Bibliothek leser;
    QVERIFY(leser.oeffnen(url));
    a.laufBeginnen(Bibliothek::herkunftOnline());
    for (int i = 0; i < vorher; ++i)
        a.messwert(QStringLiteral("%1.5 µm FE").arg(10 + i));
    const qint64 serverId = a.anschluss->journalId();
    // A server journal exists only if readings came before the outage.
    QCOMPARE(serverId > 0, vorher > 0);

    QVERIFY2(m_pg.anhalten(), qPrintable(m_pg.fehler()));
    QElapsedTimer t;
    t.start();
    a.messwert(QStringLiteral("20.5 µm FE"));
    // A reading while the server is gone must return within 15 s instead of hanging on the dead
    // connection.
    QVERIFY(t.elapsed() < 15000);
    QVERIFY(a.anschluss->ausweichLaeuft());
    // Told once in the run's window, naming the server, never the password.
    QVERIFY(a.dialoge.calls.isEmpty());
    QCOMPARE(a.laufhinweise.size(), 1);
    const QString text = a.laufhinweise.at(0);
    // The note names the server as host and port from m_pg.
    QVERIFY2(text.contains(QStringLiteral("127.0.0.1:%1/").arg(m_pg.port())), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("auf diesem Rechner gesichert")), qPrintable(text));
    QVERIFY(!text.contains(QLatin1String(PgTestServer::kPasswort)));
    a.messwert(QStringLiteral("21.5 µm FE"));
    QCOMPARE(a.z.StatAnzahl, vorher + 2);
    if (loeschmeldung) {
        a.reihe.listenEintragSetzen(a.z.ListenPos - 1, QStringLiteral("DELETE !"));
        a.reihe.stat1_Refresh();
        a.reihe.Reset_Statistic();
        a.reihe.Auswerten();
        a.z.OnlineAktiv = true;
        QCoreApplication::processEvents();
        // The deletion takes effect in memory: one reading fewer.
        QCOMPARE(a.z.StatAnzahl, vorher + 1);
    }
    // Each reading is committed on this machine before the next one comes.
    {
        Bibliothek lokal;
        // The fallback library on this machine must hold one series, journaled up to the current
        // reading.
        QVERIFY(lokal.oeffnen(Bibliotheksanschluss::ausweichOrt()));
        QCOMPARE(lokal.anzahl(), 1);
        QStringList soll = a.z.stat1Mess;
        // Empty slots in stat1Mess are dropped, since the local journal holds only readings.
        soll.removeAll(QString());
        QCOMPARE(lokal.journalEintraege(lokal.liste().at(0).id), soll);
    }
    if (zurueckImLauf) {
        QVERIFY2(m_pg.wiederStarten(), qPrintable(m_pg.fehler()));
        // While the run goes on the series is not moved, so the fallback file still exists.
        QTest::qWait(200); // the retries find the run still going on: nothing moves yet
        QCOMPARE(QFileInfo::exists(Bibliotheksanschluss::ausweichOrt()), true);
        a.messwert(QStringLiteral("22.5 µm FE"));
    }
    a.laufBeenden();
    const int anzahl = a.z.StatAnzahl;
    if (!zurueckImLauf) {
        // With the server still away when the run ends, the connection has no current entry yet.
        QCOMPARE(a.anschluss->aktuelleId(), 0);
        QVERIFY2(m_pg.wiederStarten(), qPrintable(m_pg.fehler()));
    }
    // Once the server answers, the series moves there: one series, every reading.
    QTRY_VERIFY_WITH_TIMEOUT(a.anschluss->aktuelleId() > 0, 20000);
    // Nothing is left to hand over.
    QCOMPARE(a.anschluss->nachreichen(), 0);
    const QList<Bibliothek::Eintrag> alle = leser.liste();
    QCOMPARE(alle.size(), 1);
    // If a server journal existed before the outage, the moved series keeps its id.
    if (serverId)
        QCOMPARE(alle.at(0).id, serverId);
    QCOMPARE(a.anschluss->aktuelleId(), alle.at(0).id);
    QCOMPARE(alle.at(0).anzahl, anzahl);
    QVERIFY(!alle.at(0).journalOffen);
    // The moved series is complete: its count matches the run and no journal lines remain.
    QVERIFY(leser.journalEintraege(alle.at(0).id).isEmpty());
    QCOMPARE(alle.at(0).herkunft, Bibliothek::herkunftOnline());
    // The whole outage, including the return, produced only the one note.
    QCOMPARE(a.laufhinweise.size(), 1);
    QVERIFY(a.dialoge.calls.isEmpty());
}

void tst_Bibliotheksanschluss::importBeiFehlendemServer()
{
    PG_BIBLIOTHEK(url, m_pg, QStringLiteral("postgresql"), QString());
    Aufbau a(url);
    // The server is stopped before the import begins, so the first write already fails.
    QVERIFY2(m_pg.anhalten(), qPrintable(m_pg.fehler()));
    a.anschluss->vorgangBeginnen(Bibliothek::herkunftImport(), QStringLiteral("&7 VRX-ST II "),
                                 false);
    a.reihe.Reset_Statistic();
    a.z.Datenpuffer = QStringLiteral("1: 12.5 µm FE\r\n2: 13.5 µm FE\r\n");
    a.reihe.Auswerten();
    a.z.Ungespeichert = true;
    a.anschluss->vorgangBeenden();
    // Outside a run the problem is shown in a single dialog, which says the series was saved on
    // this machine.
    QCOMPARE(a.dialoge.calls.size(), 1);
    QVERIFY2(a.dialoge.calls.at(0).text.contains(QStringLiteral("nicht erreichbar")),
             qPrintable(a.dialoge.calls.at(0).text));
    QVERIFY(a.dialoge.calls.at(0).text.contains(QStringLiteral("auf diesem Rechner gesichert")));
    QVERIFY(QFileInfo::exists(Bibliotheksanschluss::ausweichOrt()));
    // The next start (or the next retry) moves it.
    QVERIFY2(m_pg.wiederStarten(), qPrintable(m_pg.fehler()));
    // With the server back this call moves the fallback series and has nothing to ask, hence 0.
    QCOMPARE(a.anschluss->wiederherstellenAnbieten(), 0);
    const auto alle = a.alle();
    QCOMPARE(alle.size(), 1);
    QCOMPARE(alle.at(0).herkunft, QStringLiteral("Import"));
    QCOMPARE(alle.at(0).herkunftDetail, QStringLiteral("&7 VRX-ST II "));
    QCOMPARE(alle.at(0).anzahl, 2);
    QCOMPARE(a.anschluss->aktuelleId(), alle.at(0).id);
    QCOMPARE(a.anschluss->nachreichen(), 0);
}

void tst_Bibliotheksanschluss::nurLesenEinHinweis()
{
    // Root may write anything: this runs as an ordinary user.
    ALS_NOBODY();
    // A separate home, so the library file lies outside the home that Aufbau creates.
    TestHome archiv;
    ProgramFolder::init(archiv.path());
    const QString pfad = archiv.file(QStringLiteral("archiv.sqlite"));
    {
        // Scoped so the writing connection is closed before the file is made read-only.
        Bibliothek b;
        QVERIFY(b.oeffnen(pfad));
        QVERIFY(b.einfuegen(Reihendaten::ausMes(fixture(QStringLiteral("einheit_mm.mes"))),
                            Bibliothek::herkunftImport(), {}, {}));
    }
    // Owner-read only, so this user cannot write it.
    QVERIFY(QFile::setPermissions(pfad, QFileDevice::ReadOwner));
    // The file's bytes before the test, compared at the end.
    const QByteArray vorher = TestHome::readFile(pfad);
    Aufbau a(pfad);
    // The library notices on opening that it cannot write.
    QVERIFY(a.bib.nurLesen());
    // Files opened and saved, a run: nothing goes in, and that is said once.
    QVERIFY(a.reihe.oeffnen(
        a.datei(QStringLiteral("a.mes"), fixture(QStringLiteral("kopf_aus_dialog.mes")))));
    // The first attempt to store something gives exactly one message, which says the library is
    // write-protected.
    QCOMPARE(a.dialoge.messages().size(), 1);
    QVERIFY2(a.dialoge.messages().at(0).contains(QStringLiteral("schreibgeschützt")),
             qPrintable(a.dialoge.messages().at(0)));
    QVERIFY(a.reihe.oeffnen(
        a.datei(QStringLiteral("b.mes"), fixture(QStringLiteral("nur_messwerte.mes")))));
    a.laufBeginnen(Bibliothek::herkunftOnline());
    // Readings with extra spaces still evaluate.
    a.messwert(QStringLiteral(" 12.5 µm  FE"));
    a.messwert(QStringLiteral(" 13.5 µm  FE"));
    a.anschluss->vorgangBeenden();
    // After two files and a run, still just that one message about the library.
    QCOMPARE(a.dialoge.messages().filter(QStringLiteral("Bibliothek")).size(), 1);
    QCOMPARE(a.bib.anzahl(), 1);
    QCOMPARE(a.anschluss->wiederherstellenAnbieten(), 0);
    // The file is byte for byte unchanged.
    QCOMPARE(TestHome::readFile(pfad), vorher);
}

// Runs the tests without a GUI; the moc include is needed because the test class with Q_OBJECT is
// declared in this .cpp file.
QTEST_GUILESS_MAIN(tst_Bibliotheksanschluss)
#include "tst_Bibliotheksanschluss.moc"
