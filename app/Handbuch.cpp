/*
 * Serves the manual pages compiled into the Qt resources under :/handbuch/: the fixed page list,
 * their qrc URLs and their raw HTML. Each page is parsed once through QTextDocument into its
 * anchors, image names and headings of levels 1 and 2, and the results are kept in a static hash.
 * The anchor, image and heading queries, inhalt (the contents of all pages in list order) and
 * thema, which maps a topic number to the first page holding that anchor, all reuse the cached
 * results.
 */
#include "Handbuch.h"

#include <QFile>
#include <QHash>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>

namespace {
const QString kOrdner = QStringLiteral(":/handbuch/");

// What a page holds, read once as the browser reads it.
struct Seite {
    QStringList anker;
    QStringList bilder;
    QList<Handbuch::Ueberschrift> ueberschriften;
};

Seite lesen(const QString &name)
{
    Seite s;
    QTextDocument doc;
    doc.setHtml(Handbuch::html(name));
    const QUrl url = Handbuch::seite(name);
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        // The block's first anchor becomes the link target of a level-2 heading in it.
        QString ersterAnker;
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            const QTextCharFormat fmt = f.charFormat();
            for (const QString &a : fmt.anchorNames()) {
                // An anchor split over several fragments is kept only once.
                if (!s.anker.contains(a))
                    s.anker << a;
                if (ersterAnker.isEmpty())
                    ersterAnker = a;
            }
            if (fmt.isImageFormat())
                s.bilder << fmt.toImageFormat().name();
        }
        const int ebene = b.blockFormat().headingLevel();
        if (ebene == 1 || ebene == 2) {
            QUrl ziel = url;
            // A level-1 heading, or a level-2 heading without an anchor, links to the top of its
            // page.
            if (ebene == 2 && !ersterAnker.isEmpty())
                ziel.setFragment(ersterAnker);
            s.ueberschriften << Handbuch::Ueberschrift{ebene, b.text().simplified(), ziel};
        }
    }
    return s;
}

const Seite &seiteGelesen(const QString &name)
{
    // Filled on first use per page and never emptied, so each page is parsed at most once per run.
    static QHash<QString, Seite> gelesen;
    auto it = gelesen.find(name);
    if (it == gelesen.end())
        it = gelesen.insert(name, lesen(name));
    return *it;
}
} // namespace

// Resources of a static library are linked only when something names them.
static void initHandbuch()
{
    Q_INIT_RESOURCE(handbuch);
}

const QStringList &Handbuch::seiten()
{
    static const QStringList liste = {
        QStringLiteral("index.html"),        QStringLiteral("erste-schritte.html"),
        QStringLiteral("hauptfenster.html"), QStringLiteral("schnittstelle.html"),
        QStringLiteral("uebertragung.html"), QStringLiteral("online.html"),
        QStringLiteral("auswertung.html"),   QStringLiteral("diagramme.html"),
        QStringLiteral("dateien.html"),      QStringLiteral("kalibrierung.html"),
        QStringLiteral("drucken.html"),      QStringLiteral("simulator.html"),
        QStringLiteral("info.html"),
    };
    return liste;
}

QUrl Handbuch::seite(const QString &name)
{
    return QUrl(QStringLiteral("qrc:/handbuch/") + name);
}

QUrl Handbuch::startseite()
{
    // The start page is the first in the list, index.html.
    return seite(seiten().first());
}

QString Handbuch::anker(int thema)
{
    // Topic 12 gives "topic-12".
    return QStringLiteral("topic-%1").arg(thema);
}

QUrl Handbuch::thema(int thema)
{
    const QString a = anker(thema);
    for (const QString &s : seiten()) {
        if (ankerIn(s).contains(a)) {
            QUrl url = seite(s);
            url.setFragment(a);
            return url;
        }
    }
    // An empty URL when no page holds the topic's anchor.
    return QUrl();
}

QString Handbuch::html(const QString &seite)
{
    initHandbuch();
    QFile f(kOrdner + seite);
    // A page missing from the resources yields an empty string, and so a page with no anchors or
    // headings.
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

QStringList Handbuch::ankerIn(const QString &seite)
{
    return seiteGelesen(seite).anker;
}

QStringList Handbuch::bilderIn(const QString &seite)
{
    return seiteGelesen(seite).bilder;
}

QList<Handbuch::Ueberschrift> Handbuch::ueberschriftenIn(const QString &seite)
{
    return seiteGelesen(seite).ueberschriften;
}

QList<Handbuch::Ueberschrift> Handbuch::inhalt()
{
    QList<Ueberschrift> out;
    for (const QString &s : seiten())
        out << ueberschriftenIn(s);
    return out;
}
