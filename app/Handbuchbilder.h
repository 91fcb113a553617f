#pragma once

#include <QString>
#include <QStringList>

// The pictures of the manual, made from the program's own windows so that they stay true:
// each window is set up as a user sees it at that step, with sample data, and saved as PNG.
// `cmake --build build --target handbuch-bilder` writes them into app/handbuch/bilder.
class Handbuchbilder {
public:
    // The file names, one per picture ("hauptfenster.png", ...).
    static QStringList namen();
    // Renders every picture into the folder; returns the files written. Needs a
    // QApplication; works offscreen.
    static QStringList erzeugen(const QString &ordner);
};
