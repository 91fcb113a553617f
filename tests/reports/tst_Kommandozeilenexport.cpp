/*
 * Checks Kommandozeilenexport::erstellen, which reads a series file, writes the PDF and CSV
 * outputs it is given, and returns an exit code with messages. init gives every test a fresh
 * TestHome, and mes writes a series file into it with Win1252::encode. The tests cover a failing
 * output beside working ones, an unreadable input, a message passed on from the evaluation, and
 * extra PDF sections supplied through a callback.
 */
#include "DocumentText.h"
#include "Kommandozeilenexport.h"
#include "TestHome.h"
#include "Win1252.h"

#include <QDir>
#include <QFile>
#include <QTest>

class tst_Kommandozeilenexport : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void everyOutputWrittenThatCanBe();
    void unreadableSeriesWritesNothing();
    void evaluationMessagesPassOn();
    void furtherSectionsReachThePdf();

private:
    QString mes(const QString &name, const QString &text);
    TestHome *m_home = nullptr;
};

void tst_Kommandozeilenexport::init()
{
    // Deleting the previous home first gives each test its own new folder.
    delete m_home;
    m_home = new TestHome;
}

QString tst_Kommandozeilenexport::mes(const QString &name, const QString &text)
{
    const QString pfad = m_home->file(name);
    QFile f(pfad);
    // If the file cannot be opened, the path comes back empty.
    if (!f.open(QIODevice::WriteOnly))
        return QString();
    f.write(Win1252::encode(text));
    return pfad;
}

void tst_Kommandozeilenexport::everyOutputWrittenThatCanBe()
{
    const QString datei = mes(QStringLiteral("a.mes"), QStringLiteral("1: 10 µm\r\n2: 20 µm\r\n"));
    const QString gut = m_home->file(QStringLiteral("gut.csv"));
    // The folder does not exist, so this CSV cannot be written.
    const QString schlecht = m_home->file(QStringLiteral("fehlt/x.csv"));
    const QString pdf = m_home->file(QStringLiteral("a.pdf"));
    // The bad CSV comes first: the good CSV after it and the PDF are still written, and one
    // message with exit code 1 reports the failure.
    const auto e = Kommandozeilenexport::erstellen(datei, {pdf}, {schlecht, gut});
    QCOMPARE(e.exitCode, 1);
    QCOMPARE(e.meldungen.size(), 1);
    QVERIFY(e.meldungen.first().startsWith(
        QStringLiteral("Die Datei \"%1\" konnte nicht geschrieben werden: ").arg(schlecht)));
    // The last CSV row holds number, value with one decimal after a comma, unit, and empty
    // substrate and mark columns.
    QVERIFY(TestHome::readFile(gut).endsWith("\r\n2;20,0;\xC2\xB5m;;\r\n"));
    QVERIFY(TestHome::readFile(pdf).startsWith("%PDF-"));
}

void tst_Kommandozeilenexport::unreadableSeriesWritesNothing()
{
    const QString csv = m_home->file(QStringLiteral("a.csv"));
    // A directory path given as input cannot be opened as a series.
    const auto e = Kommandozeilenexport::erstellen(m_home->path(), {}, {csv});
    QCOMPARE(e.exitCode, 1);
    QCOMPARE(e.meldungen.size(), 1);
    QVERIFY(e.meldungen.first().contains(QStringLiteral("kann nicht geöffnet werden")));
    // With no series nothing is written, not even the CSV.
    QVERIFY(!QFile::exists(csv));
}

// A series of one value is read (exit 0) and exported; the evaluation's message goes with it.
void tst_Kommandozeilenexport::evaluationMessagesPassOn()
{
    const QString datei = mes(QStringLiteral("eins.mes"), QStringLiteral("1: 10 µm\r\n"));
    const QString csv = m_home->file(QStringLiteral("eins.csv"));
    const auto e = Kommandozeilenexport::erstellen(datei, {}, {csv});
    QCOMPARE(e.exitCode, 0);
    QCOMPARE(e.meldungen, QStringList{QStringLiteral("Die Einlesedaten sind ungültig!")});
    QVERIFY(TestHome::readFile(csv).endsWith("\r\n1;10,0;\xC2\xB5m;;\r\n"));
}

void tst_Kommandozeilenexport::furtherSectionsReachThePdf()
{
    if (!DocumentText::pdfToolMissing().isEmpty())
        QSKIP(qPrintable(DocumentText::pdfToolMissing()));
    const QString datei = mes(QStringLiteral("a.mes"), QStringLiteral("1: 10 µm\r\n2: 20 µm\r\n"));
    const QString pdf = m_home->file(QStringLiteral("a.pdf"));
    // The callback receives the state after reading and returns the sections added to the PDF.
    const auto e = Kommandozeilenexport::erstellen(datei, {pdf}, {}, [](const Programmzustand &) {
        return QList<PdfBericht::Abschnitt>{{QStringLiteral("Bewertung"), {QStringLiteral("gut")}}};
    });
    QCOMPARE(e.exitCode, 0);
    const QString text = DocumentText::pdfPages(pdf).join(QLatin1Char(' ')).simplified();
    QVERIFY(text.contains(QStringLiteral("Bewertung gut")));
    // The footer carries the input's file name.
    QVERIFY(text.contains(QStringLiteral("a.mes Gedruckt am")));
}

QTEST_MAIN(tst_Kommandozeilenexport)
#include "tst_Kommandozeilenexport.moc"
