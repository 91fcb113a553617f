#include "Handbuch.h"
#include "Handbuchbilder.h"
#include "MDIMain.h"
#include "MemoryClipboard.h"
#include "MenuTable.h"
#include "Quira.h"
#include "RecordingDesktop.h"
#include "ScriptedDialogService.h"
#include "TestHome.h"

#include <QAction>
#include <QApplication>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>

namespace {
// The help topic numbers that the program's menus and windows use, also those that only a
// transfer or a run sets: the transfer prompt (1, 6, 7, 9), the online window (230, 240),
// the port and calibration dialogs (25, 17, 18).
const int kThemen[] = {1,  2,  3,  6,  7,  8,  9,  11, 12, 13, 14, 15, 16,  17,
                       18, 20, 21, 22, 23, 24, 25, 26, 27, 29, 30, 31, 230, 240};

QString wo(const QObject *o)
{
    const QString name = o->objectName();
    return name.isEmpty() ? QString::fromLatin1(o->metaObject()->className()) : name;
}

// Every link of a page: its target as written and the text it stands on.
QList<QPair<QUrl, QString>> links(const QString &seite)
{
    QList<QPair<QUrl, QString>> out;
    QTextDocument doc;
    doc.setHtml(Handbuch::html(seite));
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            if (f.isAnchor() && !f.anchorHref().isEmpty())
                out.append({QUrl(f.anchorHref()), it.fragment().text()});
        }
    return out;
}
} // namespace

// The manual: an anchor for every help topic that the program uses, links that lead
// somewhere, the pictures it shows, placeholder addresses only.
class tst_Handbuch : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyTopicHasItsAnchor_data();
    void everyTopicHasItsAnchor();
    void anchorsAreUnique();
    void pagesAreListed();
    void linksLeadSomewhere_data();
    void linksLeadSomewhere();
    void picturesAreThere();
    void tableOfContents();
};

void tst_Handbuch::everyTopicHasItsAnchor_data()
{
    QTest::addColumn<int>("thema");
    QMap<int, QString> themen;
    const auto notieren = [&themen](int t, const QString &herkunft) {
        if (t > 0 && !themen.contains(t))
            themen.insert(t, herkunft);
    };
    {
        // The assembled program: every menu entry, tool-bar button, window and control that
        // carries a topic at run time.
        TestHome home;
        ScriptedDialogService dialogs;
        MemoryClipboard clip;
        RecordingDesktop desktop;
        Quira q(&dialogs, &clip, &desktop);
        QList<QObject *> alle{&q.main()};
        alle << q.main().findChildren<QObject *>();
        for (QWidget *w : QApplication::allWidgets())
            alle << w;
        for (const QObject *o : std::as_const(alle))
            notieren(o->property("helpTopic").toInt(), wo(o));
    }
    for (const MenuEntry &e : MenuTable::entries())
        notieren(e.helpTopic, QString::fromLatin1(e.name));
    for (int t : kThemen)
        notieren(t, QStringLiteral("Tabelle"));
    for (auto it = themen.cbegin(); it != themen.cend(); ++it)
        QTest::addRow("%d %s", it.key(), qPrintable(it.value())) << it.key();
    QVERIFY(themen.size() >= int(std::size(kThemen)));
}

void tst_Handbuch::everyTopicHasItsAnchor()
{
    QFETCH(int, thema);
    const QUrl url = Handbuch::thema(thema);
    QVERIFY2(!url.isEmpty(), qPrintable(Handbuch::anker(thema)));
    QCOMPARE(url.fragment(), QStringLiteral("topic-%1").arg(thema));
    QVERIFY(Handbuch::seiten().contains(url.fileName()));
}

void tst_Handbuch::anchorsAreUnique()
{
    QStringList alle;
    for (const QString &s : Handbuch::seiten())
        for (const QString &a : Handbuch::ankerIn(s)) {
            QVERIFY2(!alle.contains(a), qPrintable(s + QStringLiteral(": ") + a));
            alle << a;
        }
}

void tst_Handbuch::pagesAreListed()
{
    QStringList vorhanden;
    Handbuch::html(QStringLiteral("index.html")); // the resources are linked in by then
    QDirIterator alle(QStringLiteral(":/handbuch"), {QStringLiteral("*.html")});
    while (alle.hasNext())
        vorhanden << alle.nextFileInfo().fileName();
    vorhanden.sort();
    QStringList gelistet = Handbuch::seiten();
    gelistet.sort();
    QCOMPARE(vorhanden, gelistet);
    for (const QString &s : Handbuch::seiten()) {
        const QString html = Handbuch::html(s);
        QVERIFY2(html.contains(QStringLiteral("<h1")), qPrintable(s));
        QVERIFY2(html.contains(QStringLiteral("charset=\"utf-8\"")), qPrintable(s));
    }
}

void tst_Handbuch::linksLeadSomewhere_data()
{
    QTest::addColumn<QString>("seite");
    for (const QString &s : Handbuch::seiten())
        QTest::newRow(qPrintable(s)) << s;
}

// Links inside the manual reach a page and an anchor that exist; links outside go to
// placeholder addresses under example.com only.
void tst_Handbuch::linksLeadSomewhere()
{
    QFETCH(QString, seite);
    const QUrl basis = Handbuch::seite(seite);
    for (const auto &[ziel, text] : links(seite)) {
        const QString wo =
            seite + QStringLiteral(" „") + text + QStringLiteral("“ → ") + ziel.toString();
        if (ziel.isRelative()) {
            const QUrl url = basis.resolved(ziel);
            QVERIFY2(Handbuch::seiten().contains(url.fileName()), qPrintable(wo));
            if (url.hasFragment())
                QVERIFY2(Handbuch::ankerIn(url.fileName()).contains(url.fragment()),
                         qPrintable(wo));
        } else {
            QVERIFY2(ziel.scheme() == QLatin1String("https") ||
                         ziel.scheme() == QLatin1String("mailto"),
                     qPrintable(wo));
            const QString host = ziel.scheme() == QLatin1String("mailto")
                                     ? ziel.path().section(QLatin1Char('@'), 1)
                                     : ziel.host();
            QVERIFY2(host == QLatin1String("example.com") ||
                         host.endsWith(QLatin1String(".example.com")),
                     qPrintable(wo));
        }
    }
}

// Every picture a page shows is in the resources and is one the picture generator makes.
void tst_Handbuch::picturesAreThere()
{
    QStringList gezeigt;
    for (const QString &s : Handbuch::seiten())
        for (const QString &b : Handbuch::bilderIn(s)) {
            const QUrl url = Handbuch::seite(s).resolved(QUrl(b));
            QVERIFY2(QFile::exists(QLatin1Char(':') + url.path()), qPrintable(s + ": " + b));
            QVERIFY2(Handbuchbilder::namen().contains(url.fileName()), qPrintable(b));
            gezeigt << url.fileName();
        }
    for (const QString &n : Handbuchbilder::namen())
        QVERIFY2(gezeigt.contains(n), qPrintable(n + QStringLiteral(" is shown nowhere")));
}

void tst_Handbuch::tableOfContents()
{
    const QList<Handbuch::Ueberschrift> inhalt = Handbuch::inhalt();
    // A title for every page, first in its page's part of the table.
    int titel = 0;
    for (const Handbuch::Ueberschrift &u : inhalt) {
        QVERIFY(!u.text.isEmpty());
        if (u.ebene == 1) {
            ++titel;
            QVERIFY(!u.url.hasFragment());
        } else {
            // A section opens at its own anchor.
            QVERIFY2(u.url.hasFragment(), qPrintable(u.text));
        }
    }
    QCOMPARE(titel, Handbuch::seiten().size());
    QCOMPARE(inhalt.first().url, Handbuch::startseite());
    QCOMPARE(Handbuch::thema(30).fileName(), QStringLiteral("uebertragung.html"));
    QVERIFY(Handbuch::thema(999).isEmpty());
}

QTEST_MAIN(tst_Handbuch)
#include "tst_Handbuch.moc"
