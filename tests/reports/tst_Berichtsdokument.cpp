#include "Berichtsdokument.h"
#include "DocumentText.h"
#include "TestHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>

namespace {
const QString kBericht = QStringLiteral("Kunde  :A\r\n\r\nNo:        2\r\nMin:       10,00 µm\r\n"
                                        "\r\n1: 10,0 µm  FE     <\r\n2: 20,0 µm  FE\r\n");

QStringList absaetze(const QString &text)
{
    return text.split(QStringLiteral("\r\n"));
}
} // namespace

class tst_Berichtsdokument : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void firstTextBeginsDocumentInFolder();
    void secondTextAppendsToSameFile();
    void changedFileIsNotOverwritten();
    void closedDocumentBeginsAnew();
    void unwritableFolder();

private:
    QString m_skip;
};

void tst_Berichtsdokument::init()
{
    m_skip = DocumentText::odtToolMissing();
}

void tst_Berichtsdokument::firstTextBeginsDocumentInFolder()
{
    if (!m_skip.isEmpty())
        QSKIP(qPrintable(m_skip));
    TestHome home;
    const QString ordner = home.file(QStringLiteral("dokumente"));
    Berichtsdokument dok(ordner);
    QVERIFY(dok.pfad().isEmpty());

    QVERIFY(dok.anhaengen(kBericht));

    const QFileInfo info(dok.pfad());
    QCOMPARE(info.absolutePath(), QFileInfo(ordner).absoluteFilePath());
    QVERIFY2(QRegularExpression(
                 QStringLiteral("^Messdaten_\\d{4}-\\d\\d-\\d\\d_\\d\\d-\\d\\d-\\d\\d\\.odt$"))
                 .match(info.fileName())
                 .hasMatch(),
             qPrintable(info.fileName()));
    // Every line a paragraph, blanks and all.
    QCOMPARE(DocumentText::odtParagraphs(dok.pfad()), absaetze(kBericht));
    // In a monospaced font, so the columns stay aligned.
    const QString xml = DocumentText::odtContent(dok.pfad());
    QVERIFY2(xml.contains(QStringLiteral("Mono")), qPrintable(xml.left(2000)));
}

void tst_Berichtsdokument::secondTextAppendsToSameFile()
{
    if (!m_skip.isEmpty())
        QSKIP(qPrintable(m_skip));
    TestHome home;
    Berichtsdokument dok(home.file(QStringLiteral("dokumente")));
    QVERIFY(dok.anhaengen(kBericht));
    const QString pfad = dok.pfad();

    QVERIFY(dok.anhaengen(QStringLiteral("zweiter Text")));

    QCOMPARE(dok.pfad(), pfad);
    QCOMPARE(QDir(home.file(QStringLiteral("dokumente"))).entryList(QDir::Files).size(), 1);
    QCOMPARE(DocumentText::odtParagraphs(pfad),
             absaetze(kBericht) + QStringList{QStringLiteral("zweiter Text")});
}

// A document the user edited and saved since is theirs: the next text does not overwrite it.
void tst_Berichtsdokument::changedFileIsNotOverwritten()
{
    TestHome home;
    Berichtsdokument dok(home.file(QStringLiteral("dokumente")));
    QVERIFY(dok.anhaengen(kBericht));
    const QString pfad = dok.pfad();
    QFile f(pfad);
    QVERIFY(f.open(QIODevice::Append));
    f.write("bearbeitet");
    f.close();
    const QByteArray bearbeitet = TestHome::readFile(pfad);

    QVERIFY(dok.anhaengen(QStringLiteral("zweiter Text")));

    QVERIFY(dok.pfad() != pfad);
    QCOMPARE(TestHome::readFile(pfad), bearbeitet);
    if (!m_skip.isEmpty())
        QSKIP(qPrintable(m_skip));
    QCOMPARE(DocumentText::odtParagraphs(dok.pfad()), QStringList{QStringLiteral("zweiter Text")});
}

void tst_Berichtsdokument::closedDocumentBeginsAnew()
{
    TestHome home;
    Berichtsdokument dok(home.file(QStringLiteral("dokumente")));
    QVERIFY(dok.anhaengen(kBericht));
    const QString pfad = dok.pfad();
    const QByteArray erster = TestHome::readFile(pfad);

    dok.schliessen();
    QVERIFY(dok.anhaengen(kBericht));

    // Begun within the same second: the name takes a number.
    QVERIFY(dok.pfad() != pfad);
    QCOMPARE(TestHome::readFile(pfad), erster);
    QCOMPARE(QDir(home.file(QStringLiteral("dokumente"))).entryList(QDir::Files).size(), 2);
}

void tst_Berichtsdokument::unwritableFolder()
{
    TestHome home;
    // A file where the folder should be: nothing can be written there, not even by root.
    const QString ordner = home.file(QStringLiteral("dokumente"));
    QFile f(ordner);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    Berichtsdokument dok(ordner);

    QVERIFY(!dok.anhaengen(kBericht));

    QVERIFY2(
        dok.fehler().contains(QDir::toNativeSeparators(ordner + QStringLiteral("/Messdaten_"))),
        qPrintable(dok.fehler()));
    QVERIFY(dok.pfad().isEmpty());
    QVERIFY(QFileInfo(ordner).isFile());
}

QTEST_MAIN(tst_Berichtsdokument)
#include "tst_Berichtsdokument.moc"
