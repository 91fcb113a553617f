#include "MDIMain.h"

#include "ChildWindow.h"
#include "Exportinhalt.h"
#include "MenuTable.h"
#include "Programmzustand.h"
#include "Start1.h"
#include "Wegweiser.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QLabel>
#include <QLayout>
#include <QMdiArea>
#include <QMenuBar>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QToolBar>

#include <algorithm>

namespace {
const char *const kSwitches[] = {"mnuLineSwitch", "mnuBarSwitch", "mnustat1", "mnustatistic1"};

struct ToolButton {
    int index;
    const char *themeIcon;
    const char *ownIcon; // in the resources, where the desktop has no icon theme
    const char *text;    // Toolbar2 shows text, Toolbar1 icons
    const char *tip;
    const char *handler;
};

const ToolButton kToolbar1[] = {
    {1, "document-open", "open", "", "Messdaten-File öffnen", "mnuOpen"},
    {2, "document-save-as", "save", "", "Messdaten speichern", "mnuSpeichern"},
    {3, "document-edit", "form", "", "Formular + Toleranz-Eingabe ", "mnuFormular"},
    {4, "document-print", "print", "", "Alles Drucken", "mnuFilePrintFullPage"},
    {6, "x-office-document", "word", "", "Messdaten+Statistik in Textdokument (.odt) einfügen",
     "mnuWord"},
    {8, "help-contents", "help", "", "Hilfe", "mnuHelp1"},
};

const ToolButton kToolbar2[] = {
    {1, "", "", "ARDA-GAUGE Online", "ARDA-GAUGE Onlinemessung", "mnuOnlineAG_Online"},
    {2, "", "", "NILO-GAUGE  Online", "Nilo-Gauge FE/FE-L/FN Onlinemessung", "mnuOnlineNiloFN"},
    {3, "", "", "ZENTRA-GAUGE Prime-Master Online", "Zentra-Gauge -Prime-Master- Onlinemessung",
     "mnuOnlineZG_Master"},
    {4, "", "", "FL-900 Online", "FL-900 Online Messung", "mnuOnlineFL900"},
};

QString handlerOf(const ToolButton *begin, const ToolButton *end, int index)
{
    for (const ToolButton *b = begin; b != end; ++b)
        if (b->index == index)
            return QString::fromLatin1(b->handler);
    return QString();
}
} // namespace

// Resources of a static library are linked only when something names them.
static void initResources()
{
    Q_INIT_RESOURCE(app);
}

MDIMain::MDIMain(Programmzustand &state, QWidget *parent) : QMainWindow(parent), m_state(state)
{
    initResources();
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/quira8.png")));
    setObjectName(QStringLiteral("MDIMain"));
    m_programmtitel = QStringLiteral("Statistik-Programm QUIRA- 8");
    setWindowTitle(m_programmtitel);
    // The unsaved mark is a flag that many operations set and clear; the title follows it,
    // and the series' file, on a short beat rather than at each of them.
    auto *titeltakt = new QTimer(this);
    titeltakt->setInterval(200);
    connect(titeltakt, &QTimer::timeout, this, &MDIMain::titelAktualisieren);
    titeltakt->start();
    m_mdi = new QMdiArea(this);
    m_mdi->setObjectName(QStringLiteral("mdiArea"));
    // The layout fills the area as it is when the windows are shown; a smaller main window
    // later scrolls to what lies outside.
    m_mdi->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdi->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(m_mdi);

    auto makeChild = [this](const char *name, const char *caption) {
        auto *w = new ChildWindow(QString::fromLatin1(name), QString::fromUtf8(caption));
        m_mdi->addSubWindow(w);
        w->hide();
        w->setCloseHandler([this] { closeAllChildren(); });
        return w;
    };
    stat1 = makeChild("stat1", "Messdaten");
    statistic1 = makeChild("statistic1", "Statistik");
    frmLine = makeChild("frmLine", "Liniendiagramm");
    frmBar = makeChild("frmBar", "Balkendiagramm");

    // While no series is shown: where to begin. Its links run menu entries, unless an
    // operation has the menus locked.
    m_wegweiser = new Wegweiser(m_mdi, [this](const QString &name) {
        if (m_actions.value(QStringLiteral("mnuDatei"))->isEnabled())
            run(name);
    });

    m_start = new Start1(this);
    m_start->setCloseHandler([this] { mnuEnd_Click(); });

    buildMenus();
    buildToolbars();

    // kSwitches, in this order, switch these windows.
    ChildWindow *const switched[] = {frmLine, frmBar, stat1, statistic1};
    for (int i = 0; i < 4; ++i) {
        const QString n = QString::fromLatin1(kSwitches[i]);
        ChildWindow *w = switched[i];
        setHandler(n, [this, w, n] { switchWindow(w, n); });
    }
    setHandler(QStringLiteral("mnuEnd"), [this] { mnuEnd_Click(); });
}

MDIMain::~MDIMain() = default;

void MDIMain::buildMenus()
{
    const QList<MenuEntry> &table = MenuTable::entries();
    QList<QMenu *> stack; // stack[level]: the menu that entries of that level go into
    for (int i = 0; i < table.size(); ++i) {
        const MenuEntry &e = table.at(i);
        const QString name = QString::fromLatin1(e.name);
        const bool hasChildren = i + 1 < table.size() && table.at(i + 1).level > e.level;
        stack.resize(e.level);
        QAction *act = nullptr;
        if (e.level == 0 || hasChildren || name == QLatin1String("mnuColor")) {
            QMenu *m =
                e.level == 0 ? menuBar()->addMenu(e.caption) : stack.last()->addMenu(e.caption);
            m->setObjectName(name);
            m_menus.insert(name, m);
            act = m->menuAction();
            stack.append(m);
        } else if (e.caption == QLatin1String("-")) {
            act = stack.last()->addSeparator();
        } else {
            act = stack.last()->addAction(e.caption);
            act->setShortcut(e.shortcut);
            connect(act, &QAction::triggered, this, [this, name] { run(name); });
        }
        act->setObjectName(name);
        act->setProperty("helpTopic", e.helpTopic);
        m_actions.insert(name, act);
    }
    QMenu *color = m_menus.value(QStringLiteral("mnuColor"));
    const QStringList &colors = MenuTable::colorEntries();
    for (int i = 0; i < colors.size(); ++i) {
        const QString name = QStringLiteral("mnuColorSub") + QString::number(i);
        QAction *act = color->addAction(colors.at(i));
        act->setObjectName(name);
        act->setProperty("helpTopic", 12);
        act->setProperty("index", i);
        connect(act, &QAction::triggered, this, [this, name] { run(name); });
        m_actions.insert(name, act);
    }
    // The switch handlers set the mark themselves from the window's visibility.
    for (const char *name : kSwitches)
        m_actions.value(QString::fromLatin1(name))->setCheckable(true);
    connect(m_menus.value(QStringLiteral("mnuDatei")), &QMenu::aboutToShow, this,
            [this] { mnuDatei_Click(); });
    connect(m_menus.value(QStringLiteral("mnuHelp")), &QMenu::aboutToShow, this,
            [this] { run(QStringLiteral("mnuHelp")); });
}

void MDIMain::buildToolbars()
{
    Toolbar1 = addToolBar(QStringLiteral("Toolbar1"));
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    Toolbar1->setMovable(false);
    addToolBarBreak();
    Toolbar2 = addToolBar(QStringLiteral("Toolbar2"));
    Toolbar2->setObjectName(QStringLiteral("Toolbar2"));
    Toolbar2->setMovable(false);
    Toolbar2->setToolButtonStyle(Qt::ToolButtonTextOnly);

    int next = 1;
    for (const ToolButton &b : kToolbar1) {
        for (; next < b.index; ++next)
            Toolbar1->addSeparator()->setObjectName(QStringLiteral("Toolbar1_") +
                                                    QString::number(next));
        const QIcon icon =
            QIcon::fromTheme(QString::fromLatin1(b.themeIcon),
                             QIcon(QStringLiteral(":/icons/") + QString::fromLatin1(b.ownIcon) +
                                   QStringLiteral(".png")));
        QAction *act = Toolbar1->addAction(icon, QString::fromUtf8(b.tip));
        act->setToolTip(QString::fromUtf8(b.tip));
        act->setObjectName(QStringLiteral("Toolbar1_") + QString::number(b.index));
        const int index = b.index;
        connect(act, &QAction::triggered, this, [this, index] { Toolbar1_ButtonClick(index); });
        m_actions.insert(act->objectName(), act);
        next = b.index + 1;
    }
    for (const ToolButton &b : kToolbar2) {
        QAction *act = Toolbar2->addAction(QString::fromUtf8(b.text));
        act->setToolTip(QString::fromUtf8(b.tip));
        act->setObjectName(QStringLiteral("Toolbar2_") + QString::number(b.index));
        const int index = b.index;
        connect(act, &QAction::triggered, this, [this, index] { Toolbar2_ButtonClick(index); });
        m_actions.insert(act->objectName(), act);
    }
}

QAction *MDIMain::action(const QString &name) const
{
    return m_actions.value(name);
}

QMenu *MDIMain::menu(const QString &name) const
{
    return m_menus.value(name);
}

void MDIMain::setChildWidget(ChildWindow *window, QWidget *content)
{
    window->setWidget(content);
    // Contents may arrive hidden; the child window alone decides what is shown.
    content->show();
}

void MDIMain::setHandler(const QString &name, std::function<void()> handler)
{
    m_handlers.insert(name, std::move(handler));
}

void MDIMain::addCloseFormWindow(QWidget *window)
{
    m_closeFormWindows.append(window);
}

void MDIMain::setLayoutWindow(const QString &name, QWidget *window)
{
    m_layoutWindows.insert(name, window);
}

void MDIMain::run(const QString &name)
{
    const auto it = m_handlers.constFind(name);
    if (it != m_handlers.constEnd() && *it)
        (*it)();
}

QRect MDIMain::workAreaTwips() const
{
    if (m_workArea.isValid())
        return m_workArea;
    const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return QRect(0, 0, 12388, 9000);
    const QRect px = screen->availableGeometry();
    const double k = 1440.0 / screen->logicalDotsPerInchX();
    return QRect(qRound(px.left() * k), qRound(px.top() * k), qRound(px.width() * k),
                 qRound(px.height() * k));
}

double MDIMain::pxPerTwip() const
{
    const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    return (screen ? screen->logicalDotsPerInchX() : 96.0) / 1440.0;
}

void MDIMain::place(const QString &name, QWidget *w, double l, double t, double wd, double h)
{
    m_placed.insert(name, QRect(qRound(l), qRound(t), qRound(wd), qRound(h)));
    if (!w)
        return;
    // Edges rounded, not sizes: windows that meet in twips meet in pixels, and none reaches
    // past the area by a rounding.
    const double k = pxPerTwip();
    const int left = qRound(l * k), top = qRound(t * k);
    // Windows of their own (the Word preview) are placed from the window area's corner too,
    // where it is once the tool bars hidden by locking are back.
    QPoint origin;
    if (w->isWindow()) {
        origin = m_mdi->viewport()->mapToGlobal(QPoint(0, 0));
        for (const QToolBar *bar : {Toolbar1, Toolbar2})
            if (bar->isHidden())
                origin.ry() += bar->sizeHint().height();
    }
    w->setGeometry(origin.x() + left, origin.y() + top, qRound((l + wd) * k) - left,
                   qRound((t + h) * k) - top);
}

QSize MDIMain::mdiAreaSize()
{
    // Locking hides the tool bars only while an operation runs; the windows are laid out
    // for the area they leave when shown.
    if (QLayout *l = layout())
        l->activate();
    QSize size = m_mdi->contentsRect().size();
    for (const QToolBar *bar : {Toolbar1, Toolbar2})
        if (bar->isHidden())
            size.rheight() -= bar->sizeHint().height();
    return size;
}

void MDIMain::Form_Resize()
{
    // The usable area is the MDI area itself. The screen's work area less a fixed allowance
    // for the bars (too little for Qt's higher bars) serves only while the main window has
    // no size of its own.
    if (isVisible() && !isMinimized()) {
        const QSize px = mdiAreaSize();
        const double k = pxPerTwip();
        m_state.NutzBreite = qRound(px.width() / k);
        m_state.NutzHoehe = qRound(px.height() / k);
    } else {
        const QRect wa = workAreaTwips();
        m_state.NutzBreite = wa.width() - wa.left() - 100;
        m_state.NutzHoehe = wa.height() - wa.top() - 1070;
    }
    m_state.Skalierung = m_state.NutzBreite / 12288.0;
    if (m_state.Skalierung == 0)
        m_state.Skalierung = 1.0;
    const double W = m_state.NutzBreite, H = m_state.NutzHoehe, s = m_state.Skalierung;

    // The online display stands in the bar diagram's plot area, over its oldest bars: clear of
    // both diagrams' axes and titles, and of the newest readings. Where that area is lower
    // than the display, so is the display (its digits follow its size).
    QWidget *online = m_layoutWindows.value(QStringLiteral("Online1"));
    const double onlineHoehe = std::clamp(H / 2 - kDiagrammKopf - kDiagrammFuss, 1500.0, 3000.0);
    place(QStringLiteral("Online1"), online, kDiagrammAchse, H / 2 + kDiagrammKopf, 5000,
          onlineHoehe);
    if (online)
        online->hide();
    // A scrolled area would shift the origin the windows are placed from.
    m_mdi->horizontalScrollBar()->setValue(m_mdi->horizontalScrollBar()->minimum());
    m_mdi->verticalScrollBar()->setValue(m_mdi->verticalScrollBar()->minimum());
    const double statW = W / 5.6, statH = H / 1.3;
    place(QStringLiteral("stat1"), stat1, W - 2200 * s, 0, statW, statH);
    place(QStringLiteral("statistic1"), statistic1, W - 2200 * s, statH, statW, H - statH);
    place(QStringLiteral("frmLine"), frmLine, 0, 0, W - statW, H / 2);
    place(QStringLiteral("frmBar"), frmBar, 0, H / 2, W - statW, H / 2);
    place(QStringLiteral("WordForm1"), m_layoutWindows.value(QStringLiteral("WordForm1")), 0, 0,
          7000, 4000);
}

void MDIMain::Formulare_laden()
{
    for (ChildWindow *w : children())
        w->hide();
    m_start->place(m_state.Skalierung, pxPerTwip());
    m_start->hide();
}

void MDIMain::Begin(double startDisplayMs)
{
    showMinimized();
    Formulare_laden();
    Form_Resize();
    m_start->place(m_state.Skalierung, pxPerTwip());
    showMaximized();
    run(QStringLiteral("Lese_ComPort"));
    MenueGesperrt();
    m_start->Starten([this] { MenueFrei(); }, startDisplayMs);
    activateWindow();
    m_state.OnlineAktiv = false;
    m_state.Ungespeichert = false;
}

void MDIMain::setProgrammtitel(const QString &titel)
{
    m_programmtitel = titel;
    titelAktualisieren();
}

void MDIMain::titelAktualisieren()
{
    const bool reihe = !m_state.stat1Mess.isEmpty() && !m_state.stat1Mess.first().isEmpty();
    QString titel = m_programmtitel;
    if (reihe || m_state.Ungespeichert) {
        const QString datei = m_state.stat1MessToolTip.isEmpty()
                                  ? QStringLiteral("Unbenannt")
                                  : QFileInfo(m_state.stat1MessToolTip).fileName();
        titel = datei + QStringLiteral("[*] – ") + m_programmtitel.trimmed();
    }
    if (windowTitle() != titel)
        setWindowTitle(titel);
    if (isWindowModified() != m_state.Ungespeichert)
        setWindowModified(m_state.Ungespeichert);
    m_wegweiser->aktualisieren();
}

QList<ChildWindow *> MDIMain::children() const
{
    return {stat1, statistic1, frmLine, frmBar};
}

void MDIMain::Open_Form()
{
    Form_Resize();
    for (ChildWindow *w : children())
        w->show();
    for (const char *name : kSwitches)
        m_actions.value(QString::fromLatin1(name))->setChecked(true);
    m_wegweiser->aktualisieren();
}

void MDIMain::Close_Form()
{
    stat1->hide();
    statistic1->hide();
    if (QWidget *online = m_layoutWindows.value(QStringLiteral("Online1")))
        online->hide();
    frmLine->hide();
    frmBar->hide();
    for (QWidget *w : std::as_const(m_closeFormWindows))
        w->hide();
    for (const char *name : kSwitches)
        m_actions.value(QString::fromLatin1(name))->setChecked(false);
    m_state.stat1MessToolTip.clear();
    m_state.zeige_statToolTip.clear();
    run(QStringLiteral("ToolTipsChanged"));
    m_wegweiser->aktualisieren();
}

void MDIMain::switchWindow(ChildWindow *window, const QString &switchName)
{
    QAction *sw = m_actions.value(switchName);
    if (window->isVisible()) {
        window->hide();
        sw->setChecked(false);
    } else {
        window->show();
        sw->setChecked(true);
    }
    m_wegweiser->aktualisieren();
    yield();
}

void MDIMain::closeAllChildren()
{
    if (m_beforeUnload && !m_beforeUnload())
        return;
    for (const char *name : kSwitches)
        m_actions.value(QString::fromLatin1(name))->setChecked(false);
    for (ChildWindow *w : children())
        w->hide();
    if (m_unload)
        m_unload();
    UpdateMenu();
    m_wegweiser->aktualisieren();
}

ChildWindow *MDIMain::activeChild() const
{
    QMdiSubWindow *w = m_mdi->currentSubWindow();
    return w && w->isVisible() ? qobject_cast<ChildWindow *>(w) : nullptr;
}

void MDIMain::MenueGesperrt()
{
    for (const QString &name : MenuTable::lockedMenus())
        m_actions.value(name)->setEnabled(false);
    Toolbar1->hide();
    Toolbar2->hide();
    m_start->Picture3->hide();
}

void MDIMain::MenueFrei()
{
    if (Sperre_gehalten())
        return;
    for (const QString &name : MenuTable::lockedMenus())
        m_actions.value(name)->setEnabled(true);
    Toolbar1->show();
    Toolbar2->show();
    Toolbar2->update();
}

void MDIMain::UpdateMenu()
{
    m_actions.value(QStringLiteral("mnuColor"))->setEnabled(activeChild() != nullptr);
}

void MDIMain::mnuDatei_Click()
{
    const bool active = activeChild() != nullptr;
    for (const char *name : {"mnuFileSavePictureLine", "mnuFileSavePictureBar", "mnuTrenn9",
                             "mnuFilePrintFullPage", "mnuWord"})
        m_actions.value(QString::fromLatin1(name))->setEnabled(active);
    // The exports need values, whether or not their windows are shown.
    const bool reihe = Exportinhalt::reiheGeladen(m_state);
    for (const char *name : {"mnuPdf", "mnuCsv"})
        m_actions.value(QString::fromLatin1(name))->setEnabled(reihe);
}

void MDIMain::Toolbar1_ButtonClick(int index)
{
    MenueGesperrt();
    const QString h = handlerOf(std::begin(kToolbar1), std::end(kToolbar1), index);
    if (!h.isEmpty())
        run(h);
    Toolbar1->update();
    MenueFrei();
}

void MDIMain::Toolbar2_ButtonClick(int index)
{
    MenueGesperrt();
    const QString h = handlerOf(std::begin(kToolbar2), std::end(kToolbar2), index);
    if (!h.isEmpty())
        run(h);
    Toolbar2->update();
    MenueFrei();
}

void MDIMain::DisplayMessage(const QString &, bool) {}

void MDIMain::yield()
{
    QApplication::processEvents();
}

void MDIMain::mnuEnd_Click()
{
    close();
}

void MDIMain::closeEvent(QCloseEvent *event)
{
    if (!m_ending) {
        for (const auto &check : std::as_const(m_endChecks)) {
            if (!check()) {
                event->ignore();
                return;
            }
        }
        if (m_end)
            m_end();
        // The save question comes whenever the series is unsaved, whether or not its
        // windows are shown; a save the user wanted but cancelled or could not complete
        // keeps the program open.
        if (m_beforeUnload && !m_beforeUnload()) {
            event->ignore();
            return;
        }
        m_ending = true;
        m_start->hide();
        for (QWidget *w : std::as_const(m_closeFormWindows))
            w->hide();
    }
    event->accept();
    QApplication::quit();
}
