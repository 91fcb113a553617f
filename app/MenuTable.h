#pragma once

#include <QKeySequence>
#include <QList>
#include <QString>

// The main window's menu tree: caption, object name, shortcut, help topic, nesting level.
// "-" is a separator; level 0 are the top-level menus.
struct MenuEntry {
    int level;
    const char *name;
    QString caption;
    QKeySequence shortcut;
    int helpTopic; // 0: none
};

class MenuTable {
public:
    static const QList<MenuEntry> &entries();
    // Captions of the six "&Farbauswahl" entries, index 0..5.
    static const QStringList &colorEntries();
    // The eight menus that locking disables.
    static const QStringList &lockedMenus();
};
