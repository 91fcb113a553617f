#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

// The manual: German HTML pages in the program's resources, so it cannot go missing. Each
// help topic number that a menu entry or a window carries is an anchor "topic-N" on one page.
class Handbuch {
public:
    // The pages in reading order, as names below the manual's folder ("index.html", ...).
    static const QStringList &seiten();
    static QUrl seite(const QString &name);
    static QUrl startseite();
    static QString anker(int thema);
    // The page and anchor of a topic; an empty address when the manual has no such anchor.
    static QUrl thema(int thema);

    // What the help window's browser finds in a page: its anchors, the pictures it shows and
    // its headings (level 1 the page title, level 2 its sections), each with the address it
    // opens at.
    struct Ueberschrift {
        int ebene = 1;
        QString text;
        QUrl url;
    };
    static QStringList ankerIn(const QString &seite);
    static QStringList bilderIn(const QString &seite);
    static QList<Ueberschrift> ueberschriftenIn(const QString &seite);
    // Every heading of every page, in reading order: the table of contents.
    static QList<Ueberschrift> inhalt();
    // The page's HTML as stored.
    static QString html(const QString &seite);
};
