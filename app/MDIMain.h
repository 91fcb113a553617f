#pragma once

#include "Shell.h"

#include <QHash>
#include <QMainWindow>
#include <QRect>
#include <functional>

class ChildWindow;
class Programmzustand;
class QMdiArea;
class QMenu;
class QToolBar;
class Start1;
class Wegweiser;

// The main window: menus, tool bars, the four child windows and the window layout.
// Menu entries run handlers that the subsystems register by the entry's name.
class MDIMain : public QMainWindow, public Shell {
    Q_OBJECT
public:
    explicit MDIMain(Programmzustand &state, QWidget *parent = nullptr);
    ~MDIMain() override;

    // Menu entries and tool-bar buttons by object name ("mnuOpen", "Toolbar1_1", ...).
    QAction *action(const QString &name) const;
    QMenu *menu(const QString &name) const;
    QToolBar *Toolbar1 = nullptr;
    QToolBar *Toolbar2 = nullptr;
    QMdiArea *mdiArea() const { return m_mdi; }

    ChildWindow *stat1 = nullptr;
    ChildWindow *statistic1 = nullptr;
    ChildWindow *frmLine = nullptr;
    ChildWindow *frmBar = nullptr;
    Start1 *start1() const { return m_start; }

    // The subsystems fill the child windows and register what the menu entries do.
    void setChildWidget(ChildWindow *window, QWidget *content);
    void setHandler(const QString &name, std::function<void()> handler);
    // Windows that Close_Form hides besides the four (the online window, the header dialog).
    void addCloseFormWindow(QWidget *window);
    // Places a window that the layout positions (the online window, the Word preview).
    void setLayoutWindow(const QString &name, QWidget *window);
    // Asked before the child windows are unloaded and before the program ends (the value
    // list's save question, which comes whenever the series is unsaved); false keeps them,
    // and the program, open (the user wanted to save, and the save was cancelled or failed).
    void setBeforeUnloadHook(std::function<bool()> hook) { m_beforeUnload = std::move(hook); }
    // Discards what the unloaded windows held (entries, statistics text, diagram contents).
    void setUnloadHook(std::function<void()> hook) { m_unload = std::move(hook); }
    // Runs first when the program ends (closing the serial link).
    void setEndHook(std::function<void()> hook) { m_end = std::move(hook); }
    // Asked before anything else when the program is to end ("&Beenden", the close box of the
    // main or the transfer window): a check returns false while ending now would break
    // something under way (a calibration transfer), having told the user why; the program
    // then goes on as if nothing had happened.
    void addEndCheck(std::function<bool()> check) { m_endChecks.append(std::move(check)); }

    // The screen's work area in twips; tests set it, otherwise the screen's available
    // geometry. The layout takes it only while the MDI area has no size of its own yet
    // (main window hidden or minimised).
    void setWorkAreaTwips(const QRect &area) { m_workArea = area; }
    QRect workAreaTwips() const;
    double pxPerTwip() const;
    // The child window that is the active one, if any is shown.
    ChildWindow *activeChild() const;

    void Begin(double startDisplayMs = 2500);
    void Formulare_laden();
    void Form_Resize();
    void mnuDatei_Click();
    void Toolbar1_ButtonClick(int index);
    void Toolbar2_ButtonClick(int index);
    void mnuEnd_Click();
    // Runs the handler of a menu entry; entries without one do nothing yet.
    void run(const QString &name);

    // The program's caption (the port file's: " QUIRA-8 Version 17.2.0 / Gerät angeschlossen
    // an COM3"). With a series the title starts with its file's name ("Unbenannt" for one
    // from an instrument) and an unsaved mark "*"; the value list's tooltip keeps the path.
    void setProgrammtitel(const QString &titel);
    void titelAktualisieren();
    // The note in the empty window area that says where to begin.
    Wegweiser *wegweiser() const { return m_wegweiser; }

    // Room in twips the diagrams' frames need around their plot area: the title bar and the
    // chart's title above (and the online window's own title bar), the value axis on the
    // left, the count axis and the legend below.
    static constexpr double kDiagrammKopf = 1400;
    static constexpr double kDiagrammAchse = 1400;
    static constexpr double kDiagrammFuss = 1500;

    // Geometry of a placed window in twips (left, top, width, height).
    QRect placedTwips(const QString &name) const { return m_placed.value(name); }

    // Shell
    void Open_Form() override;
    void Close_Form() override;
    void MenueGesperrt() override;
    void MenueFrei() override;
    void UpdateMenu() override;
    void DisplayMessage(const QString &msg, bool erase) override;
    void yield() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildMenus();
    void buildToolbars();
    void switchWindow(ChildWindow *window, const QString &switchName);
    void closeAllChildren();
    void place(const QString &name, QWidget *w, double l, double t, double wd, double h);
    QSize mdiAreaSize();
    QList<ChildWindow *> children() const;

    Programmzustand &m_state;
    QMdiArea *m_mdi = nullptr;
    Start1 *m_start = nullptr;
    QHash<QString, QAction *> m_actions;
    QHash<QString, QMenu *> m_menus;
    QHash<QString, std::function<void()>> m_handlers;
    QHash<QString, QWidget *> m_layoutWindows;
    QHash<QString, QRect> m_placed;
    QList<QWidget *> m_closeFormWindows;
    std::function<bool()> m_beforeUnload;
    QList<std::function<bool()>> m_endChecks;
    std::function<void()> m_unload, m_end;
    QRect m_workArea;
    bool m_ending = false;
    QString m_programmtitel;
    Wegweiser *m_wegweiser = nullptr;
};
