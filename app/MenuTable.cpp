/*
 * Holds the program's menu layout as three static lists, each built on its first call: the menu
 * entries in display order, the captions of the colour submenu, and the names of the menus that
 * locking disables. The main window walks entries() in order with a stack of open menus, so a
 * row's level and its place after its parent decide the tree: a row followed by a deeper one
 * becomes a submenu, a caption of "-" a separator, any other a command run by its name.
 * colorEntries() fills the mnuColor submenu, and MenueGesperrt and MenueFrei switch the
 * lockedMenus() entries off and on.
 */
#include "MenuTable.h"

namespace {
// The captions hold umlauts, so they are read as UTF-8 rather than Latin-1.
QString s(const char *utf8)
{
    return QString::fromUtf8(utf8);
}
} // namespace

// The table is built once, on the first call, and every caller gets a reference to that same list.
const QList<MenuEntry> &MenuTable::entries()
{
    // Each row gives level, object name, caption, shortcut and help topic. A level may rise by at
    // most one over the row before, since the builder resizes its stack to the level and adds to
    // its last menu. "mnuTrenn9", "mnuTrenn4" and "mnuTrenn7" have children, so they become
    // submenus whatever their names say. Names must be unique, because actions are keyed by them
    // and a later row would replace an earlier one.
    static const QList<MenuEntry> table = {
        {0, "mnuDatei", s("&Datei"), {}, 1},
        {1, "mnuOpen", s("&Öffnen"), QKeySequence(QStringLiteral("Ctrl+O")), 13},
        {1, "mnuSpeichern", s("&Speichern unter..."), QKeySequence(QStringLiteral("Ctrl+S")), 14},
        // "&Beenden" keeps the B of this menu.
        {1, "mnuBibliothek", s("Bibl&iothek..."), {}, 0},
        {1, "mnuTrenn", s("-"), {}, 0},
        {1, "mnuFileSavePictureLine", s("&Liniendiagramm als BMP speichern"), {}, 21},
        // "&Beenden" keeps the B of this menu.
        {1, "mnuFileSavePictureBar", s("B&alkendiagramm als BMP speichern"), {}, 21},
        {1, "mnuTrenn6", s("-"), {}, 0},
        {1, "mnuFormular", s("&Formulareingabe"), {}, 15},
        {1, "mnuTrenn5", s("-"), {}, 0},
        {1, "mnuTrenn9", s("&Drucken"), {}, 11},
        {2, "mnuFilePrintFullPage", s("&Alles drucken  "), QKeySequence(QStringLiteral("Ctrl+P")),
         11},
        {2, "mnuFilePrint", s("&Einzelmesswerte + Statistik drucken"),
         QKeySequence(QStringLiteral("Ctrl+E")), 11},
        {2, "mnuLinePrint", s("&Liniendiagramm drucken"), QKeySequence(QStringLiteral("Ctrl+L")),
         11},
        {2, "mnuBarPrint", s("&Balkendiagramm drucken"), QKeySequence(QStringLiteral("Ctrl+B")),
         11},
        {1, "mnuTrenn1", s("-"), {}, 0},
        {1, "mnuWord", s("Messdaten+Statistik in Textdokument (.odt) übernehmen"), {}, 27},
        {1, "mnuPdf", s("Bericht als &PDF speichern..."), {}, 0},
        {1, "mnuCsv", s("Messwerte als &CSV exportieren..."), {}, 0},
        {1, "mnuTrenn10", s("-"), {}, 0},
        {1, "mnuEnd", s("&Beenden"), {}, 0},
        {0, "mnuGraph", s("&Ansicht"), {}, 2},
        {1, "mnuLineSwitch", s("&Liniendiagramm"), {}, 20},
        {1, "mnuBarSwitch", s("&Balkendiagramm"), {}, 3},
        {1, "mnustat1", s("&Messwerte"), {}, 22},
        {1, "mnustatistic1", s("&Statistik"), {}, 26},
        {1, "mnuTrenn2", s("-"), {}, 0},
        {1, "mnuColor", s("&Farbauswahl"), {}, 12},
        {1, "mnuTrenn11", s("-"), {}, 0},
        // The B of this menu is the bar diagram's.
        {1, "mnuNorm", s("Bewertung nach &Norm..."), {}, 0},
        {0, "mnuCom", s("&Schnittstelle"), {}, 25},
        {1, "mnuInterface1", s("Schnittstelle wählen"), {}, 25},
        {0, "mnuEinlese", s("Daten-&Transfer von.."), {}, 1},
        {1, "mnuTrenn4", s("&Schichtdickenmessgeräte"), {}, 1},
        {2, "mnuAG", s("&1 ARDA-GAUGE FE-K / FN-K"), {}, 30},
        {2, "mnuMaster", s("&2 ZENTRA-GAUGE Prime - Master"), {}, 30},
        {2, "mnuNilo_Cable", s("&3 NILO-GAUGE FE-L / FN m. Kabelanschluss"), {}, 29},
        {2, "mnuNilo_Radio", s("&4 NILO-GAUGE FE-L / FN m. Radio Control"), {}, 29},
        {2, "mnuZentraFN", s("&5 ZENTRA-GAUGE FE-L / FN"), {}, 6},
        {2, "mnuZentraST", s("&6 ZENTRA-GAUGE 2F / 2FN / 15 / 30 / 70F - ST "), {}, 7},
        {2, "mnuVRX_2", s("&7 VRX-ST II "), {}, 7},
        {1, "mnuTrenn7", s("&Feldmessgeräte"), {}, 1},
        {2, "mnuFLX", s("&1 Feldmesser FLX-ST"), {}, 9},
        {2, "mnuFL40", s("&2 Feldmesser FL-40"), {}, 8},
        {2, "mnuFL900", s("&3 Feldmesser FL-900"), {}, 31},
        {0, "mnuOnline", s("&Online-Messung"), {}, 1},
        {1, "mnuOnlineAG_Online", s("ARDA-GAUGE FE-K / FN-K"), {}, 0},
        {1, "mnuOnlineZG_Master", s("ZENTRA-GAUGE -Prime-Master-"), {}, 23},
        {1, "mnuOnlineNiloFN", s("NILO-GAUGE FE / FE-L / FN"), {}, 23},
        {1, "mnuOnlineFN", s("ZENTRA-GAUGE FE / FE-L / FN"), {}, 23},
        {1, "mnuDisplay", s("ZENTRA-GAUGE ST"), {}, 24},
        {1, "mnuOnlineFL900", s("FL-900 Feldmessgerät"), {}, 23},
        {1, "mnuTrenn12", s("-"), {}, 0},
        // The notes of the last run, which came in its window rather than in boxes.
        {1, "mnuMeldungen", s("&Meldungen der letzten Messung..."), {}, 23},
        {0, "mnuZentraCH", s("&Kalibrierdaten-Transfer"), {}, 1},
        {1, "mnuCalMem", s("&1 ZENTRA-GAUGE ST Kalibrierdaten speichern unter.. "), {}, 18},
        {1, "mnuCalTrans", s("&2 Kalibrierdaten zum ZENTRA-GAUGE ST senden "), {}, 17},
        {0, "mnuHelp", s("&Hilfe"), {}, 1},
        {1, "mnuHelp1", s("&Bedienungsanleitung"), QKeySequence(Qt::Key_F1), 1},
        {1, "mnuInfo", s("&Info"), {}, 16},
    };
    return table;
}

const QStringList &MenuTable::colorEntries()
{
    // The position in this list becomes the action's "index" property and the number in its name,
    // from mnuColorSub0 to mnuColorSub5, so reordering changes which colour an entry stands for.
    static const QStringList list = {
        s("Hintergrundfarbe     Liniendiagramm"),
        s("Textfarbe                   Liniendiagramm"),
        s("Koordinatenfarbe    Liniendiagramm"),
        s("Hintergrundfarbe     Balkendiagramm"),
        s("Textfarbe                   Balkendiagramm"),
        s("Koordinatenfarbe    Balkendiagramm"),
    };
    return list;
}

const QStringList &MenuTable::lockedMenus()
{
    // Each name must be an entry of entries(), since locking looks up its action and enables or
    // disables it directly. The lock on mnuDatei also decides whether the Wegweiser links run
    // their entries.
    static const QStringList list = {
        QStringLiteral("mnuDatei"),   QStringLiteral("mnuGraph"),  QStringLiteral("mnuCom"),
        QStringLiteral("mnuEinlese"), QStringLiteral("mnuOnline"), QStringLiteral("mnuZentraCH"),
        QStringLiteral("mnuHelp"),    QStringLiteral("mnuColor"),
    };
    return list;
}
