#include "Diagramme.h"
#include "DocumentText.h"
#include "MemoryClipboard.h"
#include "Messreihe.h"
#include "ProgramFolder.h"
#include "Programmzustand.h"
#include "RecordingDesktop.h"
#include "RecordingShell.h"
#include "ScriptedDialogService.h"
#include "TestHome.h"
#include "WordForm1.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace {

// One program with a series and the preview window of the export.
struct Programm {
    TestHome home;
    Programmzustand z;
    RecordingShell shell;
    ScriptedDialogService dialoge;
    MemoryClipboard clipboard;
    RecordingDesktop desktop;
    Diagramme diagramme{z, dialoge, shell};
    Messreihe reihe{z, shell, dialoge, clipboard, &diagramme};
    WordForm1 form{reihe, dialoge, clipboard, desktop};

    void auswerten(const QString &text)
    {
        reihe.Reset_Statistic();
        z.Datenpuffer = text;
        reihe.Auswerten();
        dialoge.calls.clear();
        shell.log.clear();
    }
    QStringList absaetze() const { return DocumentText::odtParagraphs(form.dokumentPfad()); }
};

int px(const QWidget &w, int twips)
{
    return qRound(twips * w.logicalDpiX() / 1440.0);
}

} // namespace

class tst_WordForm1 : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void captions();
    void emptyListSaysSo();
    void exportEvaluatesAgainAndShowsReport_data();
    void exportEvaluatesAgainAndShowsReport();
    void editedPreviewArrivesInDocument();
    void twoClicksGiveTextTwiceInOneDocument();
    void closingTheWindowEndsItsDocument();
    void unwritableFolderSaysSo();
    void noApplicationSaysWhere();
    void layout_data();
    void layout();

private:
    QString m_skip;
};

void tst_WordForm1::init()
{
    m_skip = DocumentText::odtToolMissing();
}

void tst_WordForm1::captions()
{
    Programm p;
    QCOMPARE(p.form.windowTitle(), QStringLiteral("Textdokument öffnen+Messdaten einfügen"));
    QCOMPARE(p.form.Command1->text(),
             QStringLiteral("Messdaten+Statistik in Textdokument (.odt) einfügen "));
    QCOMPARE(p.form.Command2->text(), QStringLiteral("Ende"));
    QVERIFY(p.form.isWindow());
}

void tst_WordForm1::emptyListSaysSo()
{
    Programm p;
    p.form.Vorschau1->setPlainText(QStringLiteral("alter Text"));

    p.form.mnuWord_Click();

    QCOMPARE(p.dialoge.messages(), QStringList{QStringLiteral("Kein Daten-File geöffnet!")});
    QCOMPARE(p.dialoge.calls.first().icon, DialogService::Icon::Information);
    QVERIFY(p.dialoge.calls.first().title.isEmpty());
    QVERIFY(p.form.Vorschau1->toPlainText().isEmpty());
    QVERIFY(!p.form.isVisible());
    QVERIFY(!p.shell.log.contains(QStringLiteral("MenueGesperrt")));
    QVERIFY(!p.z.Ungespeichert);
}

void tst_WordForm1::exportEvaluatesAgainAndShowsReport_data()
{
    QTest::addColumn<bool>("geloeschtMarkiert");
    QTest::addColumn<QStringList>("danach");
    // Evaluated again, an unchanged series is still the one saved: no save question for it.
    QTest::newRow("unchanged") << false
                               << QStringList{QStringLiteral("1: 10,0 µm"),
                                              QStringLiteral("2: 20,0 µm"),
                                              QStringLiteral("3: 30,0 µm")};
    QTest::newRow("a value marked deleted")
        << true << QStringList{QStringLiteral("1: 10,0 µm"), QStringLiteral("2: 30,0 µm")};
}

// The series is rebuilt from the list and evaluated again, and the preview shows the report
// text of that evaluation, whatever the clipboard held before. Only a list the evaluation
// changed is unsaved afterwards.
void tst_WordForm1::exportEvaluatesAgainAndShowsReport()
{
    QFETCH(bool, geloeschtMarkiert);
    QFETCH(QStringList, danach);
    Programm p;
    p.auswerten(QStringLiteral("1: 10 µm\r\n2: 20 µm\r\n3: 30 µm\r\n"));
    // A value marked deleted and not yet evaluated; text from another program on the clipboard.
    if (geloeschtMarkiert)
        p.z.stat1Mess[1] = QStringLiteral("DEL");
    p.clipboard.setText(QStringLiteral("fremder Text"));
    QVERIFY(!p.z.Ungespeichert);

    p.form.mnuWord_Click();

    QVERIFY(p.shell.log.contains(QStringLiteral("MenueGesperrt")));
    QCOMPARE(p.z.stat1Mess, danach);
    QCOMPARE(p.z.Ungespeichert, geloeschtMarkiert);
    QCOMPARE(p.clipboard.content, p.z.Berichtstext);
    QCOMPARE(p.form.Vorschau1->toPlainText(),
             QString(p.z.Berichtstext).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    QVERIFY(p.form.Vorschau1->toPlainText().contains(
        QStringLiteral("No:        %1\n").arg(danach.size())));
    QVERIFY(p.form.isVisible());
    QVERIFY(p.dialoge.messages().isEmpty());
    QVERIFY(p.desktop.opened.isEmpty());
}

void tst_WordForm1::editedPreviewArrivesInDocument()
{
    if (!m_skip.isEmpty())
        QSKIP(qPrintable(m_skip));
    Programm p;
    p.auswerten(QStringLiteral("1: 10 µm\r\n2: 20 µm\r\n"));
    p.form.mnuWord_Click();
    p.form.Vorschau1->moveCursor(QTextCursor::End);
    p.form.Vorschau1->insertPlainText(QStringLiteral("Geprüft:   M. Muster"));
    const QStringList erwartet = p.form.Vorschau1->toPlainText().split(QLatin1Char('\n'));

    QTest::mouseClick(p.form.Command1, Qt::LeftButton);

    const QString pfad = p.form.dokumentPfad();
    QCOMPARE(QFileInfo(pfad).absolutePath(),
             QFileInfo(ProgramFolder::file(QStringLiteral("dokumente"))).absoluteFilePath());
    QCOMPARE(p.absaetze(), erwartet);
    QCOMPARE(p.absaetze().last(), QStringLiteral("Geprüft:   M. Muster"));
    QCOMPARE(p.desktop.opened, QList<QUrl>{QUrl::fromLocalFile(pfad)});
    // The clipboard holds the preview's text, line ends as everywhere in the program.
    QCOMPARE(p.clipboard.content, erwartet.join(QStringLiteral("\r\n")));
    QVERIFY(p.dialoge.messages().isEmpty());
}

void tst_WordForm1::twoClicksGiveTextTwiceInOneDocument()
{
    if (!m_skip.isEmpty())
        QSKIP(qPrintable(m_skip));
    Programm p;
    p.auswerten(QStringLiteral("1: 10 µm\r\n2: 20 µm\r\n"));
    p.form.mnuWord_Click();
    const QStringList einmal = p.form.Vorschau1->toPlainText().split(QLatin1Char('\n'));

    p.form.Command1_Click();
    const QString pfad = p.form.dokumentPfad();
    // "Ende" hides the window; the document stays the window's.
    p.form.Command2->click();
    QVERIFY(!p.form.isVisible());
    p.form.mnuWord_Click();
    p.form.Command1_Click();

    QCOMPARE(p.form.dokumentPfad(), pfad);
    QCOMPARE(p.absaetze(), einmal + einmal);
    QCOMPARE(p.desktop.opened, (QList<QUrl>{QUrl::fromLocalFile(pfad), QUrl::fromLocalFile(pfad)}));
    QCOMPARE(QDir(QFileInfo(pfad).absolutePath()).entryList(QDir::Files).size(), 1);
}

void tst_WordForm1::closingTheWindowEndsItsDocument()
{
    Programm p;
    p.auswerten(QStringLiteral("1: 10 µm\r\n2: 20 µm\r\n"));
    p.form.mnuWord_Click();
    p.form.Command1_Click();
    const QString erster = p.form.dokumentPfad();
    const QByteArray inhalt = TestHome::readFile(erster);

    p.form.close();
    p.form.mnuWord_Click();
    p.form.Command1_Click();

    QVERIFY(p.form.dokumentPfad() != erster);
    QCOMPARE(TestHome::readFile(erster), inhalt);
    QCOMPARE(p.desktop.opened.last(), QUrl::fromLocalFile(p.form.dokumentPfad()));
}

void tst_WordForm1::unwritableFolderSaysSo()
{
    Programm p;
    // A file where the folder should be: not even root can write there.
    const QString ordner = ProgramFolder::file(QStringLiteral("dokumente"));
    QFile f(ordner);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    p.auswerten(QStringLiteral("1: 10 µm\r\n2: 20 µm\r\n"));
    p.form.mnuWord_Click();

    p.form.Command1_Click();

    QCOMPARE(p.dialoge.messages().size(), 1);
    QVERIFY2(p.dialoge.messages().first().contains(
                 QDir::toNativeSeparators(ordner + QStringLiteral("/Messdaten_"))),
             qPrintable(p.dialoge.messages().first()));
    QVERIFY(p.dialoge.messages().first().contains(QStringLiteral("nicht geschrieben")));
    QCOMPARE(p.dialoge.calls.last().icon, DialogService::Icon::Exclamation);
    QVERIFY(p.desktop.opened.isEmpty());
    QVERIFY(p.form.dokumentPfad().isEmpty());
}

void tst_WordForm1::noApplicationSaysWhere()
{
    Programm p;
    p.desktop.answer = false;
    p.auswerten(QStringLiteral("1: 10 µm\r\n2: 20 µm\r\n"));
    p.form.mnuWord_Click();

    p.form.Command1_Click();

    const QString pfad = p.form.dokumentPfad();
    QVERIFY(QFile::exists(pfad));
    QCOMPARE(p.dialoge.messages().size(), 1);
    QVERIFY2(p.dialoge.messages().first().contains(QDir::toNativeSeparators(pfad)),
             qPrintable(p.dialoge.messages().first()));
}

void tst_WordForm1::layout_data()
{
    QTest::addColumn<QSize>("twips");
    QTest::addColumn<QRect>("vorschau");
    QTest::newRow("wie das Hauptfenster es legt")
        << QSize(7000, 4000) << QRect(50, 600, 4500, 3000);
    QTest::newRow("größer") << QSize(12000, 9000) << QRect(50, 600, 9500, 8000);
    // Too small for the rule: the box stays where the window's first size put it.
    QTest::newRow("zu klein") << QSize(2000, 800) << QRect(50, 600, 4500, 3000);
}

void tst_WordForm1::layout()
{
    QFETCH(QSize, twips);
    QFETCH(QRect, vorschau);
    Programm p;
    WordForm1 &f = p.form;
    f.resize(px(f, 7000), px(f, 4000));
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));

    f.resize(px(f, twips.width()), px(f, twips.height()));

    const QRect soll(px(f, vorschau.x()), px(f, vorschau.y()), px(f, vorschau.width()),
                     px(f, vorschau.height()));
    QTRY_COMPARE(f.Vorschau1->geometry(), soll);
    if (twips.width() < 2500)
        return;
    // The buttons stand right of the box, inside the window, one above the other.
    for (const QPushButton *b : {f.Command1, f.Command2}) {
        QVERIFY(b->geometry().left() > f.Vorschau1->geometry().right());
        QVERIFY(f.rect().contains(b->geometry()));
    }
    QVERIFY(f.Command1->geometry().bottom() < f.Command2->geometry().top());
}

QTEST_MAIN(tst_WordForm1)
#include "tst_WordForm1.moc"
