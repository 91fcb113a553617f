#include "MDIMain.h"
#include "MemoryClipboard.h"
#include "Messreihe.h"
#include "ProgramFolder.h"
#include "Programmstart.h"
#include "Programmzustand.h"
#include "Quira.h"
#include "RecordingDesktop.h"
#include "RecordingShell.h"
#include "ScriptedDialogService.h"
#include "TestHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScreen>
#include <QTest>

// The program as a new user starts it: no dialog, the main window, a port file and the
// sample series; a folder in use keeps what it has.
class tst_Programmstart : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void ersterStart_data();
    void ersterStart();
    void beispieleNurImNeuenOrdner();
    void beispieleWieVomProgrammGespeichert();
    void fensterBleibenImBild();
};

namespace {
struct Start {
    ScriptedDialogService dialoge;
    MemoryClipboard clipboard;
    RecordingDesktop desktop;
    std::unique_ptr<Programmstart> start;

    void starten(const QString &home)
    {
        start = std::make_unique<Programmstart>(home, QString(), &dialoge, &clipboard, &desktop);
        start->starten(0);
        // The notes that come once the windows are there.
        QCoreApplication::processEvents();
    }
};

QStringList dateien(const QString &ordner)
{
    return QDir(ordner).entryList(QDir::Files, QDir::Name);
}
} // namespace

void tst_Programmstart::ersterStart_data()
{
    QTest::addColumn<QString>("vorher"); // "": empty; "ports.conf"; "mes/alt.mes"
    QTest::addColumn<bool>("neu");
    QTest::newRow("empty folder") << "" << true;
    QTest::newRow("only a port map") << "ports.conf" << true;
    // A folder in use keeps the fallback for a missing port file, and gets no samples.
    QTest::newRow("folder in use") << "mes/alt.mes" << false;
}

void tst_Programmstart::ersterStart()
{
    QFETCH(QString, vorher);
    QFETCH(bool, neu);
    TestHome home;
    // The folder as a new user's start finds it: not there yet.
    const QString ordner = home.file(QStringLiteral("quira8"));
    if (!vorher.isEmpty()) {
        QVERIFY(QDir().mkpath(QFileInfo(QDir(ordner).filePath(vorher)).path()));
        QFile f(QDir(ordner).filePath(vorher));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(vorher == QLatin1String("ports.conf") ? "COM4=/dev/ttyUSB9\r\n"
                                                      : "1: 10,0 \xb5m\r\n2: 20,0 \xb5m\r\n\r\n");
    }
    Start s;
    s.starten(ordner);
    QCOMPARE(s.start->neuerOrdner(), neu);
    QVERIFY(s.start->quira().main().isVisible());
    // The library is there, in the folder, and counted nothing against the new folder.
    QVERIFY(s.start->mitBibliothek());
    QVERIFY(QFileInfo::exists(QDir(ordner).filePath(QStringLiteral("bibliothek.sqlite"))));
    const QString beispiele = QDir(ordner).filePath(QStringLiteral("mes/Beispiele"));
    if (neu) {
        QCOMPARE(s.dialoge.calls.size(), 0);
        QVERIFY(QFileInfo::exists(QDir(ordner).filePath(QStringLiteral("Port.txt"))));
        QVERIFY(s.start->quira().main().windowTitle().contains(QStringLiteral("COM")));
        QCOMPARE(dateien(beispiele).size(), Programmstart::beispiele().size());
    } else {
        // The port file's own fallback: the dialog to find it.
        QVERIFY(!s.dialoge.calls.isEmpty());
        QCOMPARE(s.dialoge.calls.first().kind, QStringLiteral("open"));
        QVERIFY(!QFileInfo::exists(beispiele));
    }
}

// A second start does not bring back a sample the user deleted, nor replace one changed.
void tst_Programmstart::beispieleNurImNeuenOrdner()
{
    TestHome home;
    const QString ordner = home.file(QStringLiteral("quira8"));
    const QString beispiele = QDir(ordner).filePath(QStringLiteral("mes/Beispiele"));
    {
        Start s;
        s.starten(ordner);
    }
    const QStringList alle = dateien(beispiele);
    QVERIFY(alle.size() >= 3);
    QVERIFY(QFile::remove(QDir(beispiele).filePath(alle.first())));
    {
        Start s;
        s.starten(ordner);
        QVERIFY(!s.start->neuerOrdner());
        QCOMPARE(s.dialoge.calls.size(), 0);
    }
    QCOMPARE(dateien(beispiele), alle.mid(1));
}

// Each sample is a file as the program itself writes it (Windows-1252, CR LF): opened and
// saved again it stays byte for byte the same, and it is a series of several values.
void tst_Programmstart::beispieleWieVomProgrammGespeichert()
{
    const QStringList beispiele = Programmstart::beispiele();
    QVERIFY(beispiele.size() >= 3);
    QStringList einheiten;
    for (const QString &name : beispiele) {
        TestHome home;
        ProgramFolder::init(home.path());
        QFile quelle(name);
        QVERIFY(quelle.open(QIODevice::ReadOnly));
        const QByteArray bytes = quelle.readAll();
        const QString datei = home.file(QStringLiteral("mes/beispiel.mes"));
        QFile f(datei);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
        f.close();

        Programmzustand z;
        RecordingShell shell;
        ScriptedDialogService dialoge;
        MemoryClipboard clipboard;
        Messreihe reihe(z, shell, dialoge, clipboard, nullptr);
        QVERIFY(reihe.oeffnen(datei));
        QVERIFY2(dialoge.calls.isEmpty(), qPrintable(name));
        QVERIFY2(z.StatAnzahl >= 10, qPrintable(name));
        QVERIFY2(!z.txtEingabe1.isEmpty() && !z.txtTolmax.isEmpty(), qPrintable(name));
        einheiten << z.ReihenEinheit;

        const QString gespeichert = home.file(QStringLiteral("mes/gespeichert.mes"));
        dialoge.files.enqueue(gespeichert);
        QVERIFY(reihe.mnuSpeichern_Click());
        QCOMPARE(TestHome::readFile(gespeichert), bytes);
    }
    // Thickness in µm and mils, and a field meter's series.
    QVERIFY(einheiten.contains(QStringLiteral("µm")));
    QVERIFY(einheiten.contains(QStringLiteral("mils")));
    QVERIFY(einheiten.contains(QStringLiteral("A/cm")));
}

// A window the program opens larger than the screen opens within it.
void tst_Programmstart::fensterBleibenImBild()
{
    TestHome home;
    Start s;
    s.starten(home.file(QStringLiteral("quira8")));
    QWidget fenster(&s.start->quira().main(), Qt::Window);
    fenster.resize(5000, 4000);
    fenster.show();
    QVERIFY(QTest::qWaitForWindowExposed(&fenster));
    const QRect bildschirm = fenster.screen()->availableGeometry();
    QVERIFY2(bildschirm.contains(fenster.frameGeometry()),
             qPrintable(QStringLiteral("%1 x %2").arg(fenster.width()).arg(fenster.height())));
}

QTEST_MAIN(tst_Programmstart)
#include "tst_Programmstart.moc"
