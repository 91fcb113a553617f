/*
 * Builds the help window: a toolbar with back, forward, start page and a search within the page,
 * above a splitter that holds the contents tree and a QTextBrowser showing the manual. The browser
 * follows no links itself. linkGeklickt sends manual addresses through oeffne and hands every
 * other address to the desktop, with a message when that fails. Each change of page triggers two
 * follow-ups through sourceChanged: inhaltFolgen selects the matching contents entry and resets
 * the search feedback, and bilderEinpassen fits the pictures to the view. The event filter reruns
 * bilderEinpassen on every viewport resize. The contents tree is filled once in the constructor,
 * each item keeping its address under Qt::UserRole.
 */
#include "Hilfefenster.h"

#include "Desktop.h"
#include "DialogService.h"
#include "Handbuch.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QSplitter>
#include <QStyle>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// Makes an auto-raised tool button with its text beside the icon. SP_CustomBase means no icon, as
// for cmdWeiter.
QToolButton *knopf(QWidget *parent, const QString &name, const QString &text,
                   QStyle::StandardPixmap icon)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(text);
    if (icon != QStyle::SP_CustomBase)
        b->setIcon(parent->style()->standardIcon(icon));
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setAutoRaise(true);
    return b;
}

// Relative links and qrc addresses stay inside the manual. Every other scheme goes to the desktop.
bool internesZiel(const QUrl &url)
{
    return url.isRelative() || url.scheme() == QLatin1String("qrc");
}
} // namespace

Hilfefenster::Hilfefenster(Desktop &desktop, DialogService &dialogs, QWidget *parent)
    : QWidget(parent, Qt::Window), m_desktop(desktop), m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("Hilfefenster"));
    setWindowTitle(QStringLiteral("Quira - 8 - Bedienungsanleitung"));

    cmdZurueck =
        knopf(this, QStringLiteral("cmdZurueck"), QStringLiteral("&Zurück"), QStyle::SP_ArrowBack);
    cmdVor =
        knopf(this, QStringLiteral("cmdVor"), QStringLiteral("&Vorwärts"), QStyle::SP_ArrowForward);
    cmdStart = knopf(this, QStringLiteral("cmdStart"), QStringLiteral("&Startseite"),
                     QStyle::SP_DirHomeIcon);
    auto *suchLabel = new QLabel(QStringLiteral("Su&chen:"), this);
    txtSuche = new QLineEdit(this);
    txtSuche->setObjectName(QStringLiteral("txtSuche"));
    txtSuche->setPlaceholderText(QStringLiteral("Text auf dieser Seite"));
    txtSuche->setClearButtonEnabled(true);
    suchLabel->setBuddy(txtSuche);
    cmdWeiter = knopf(this, QStringLiteral("cmdWeiter"), QStringLiteral("&Weitersuchen"),
                      QStyle::SP_CustomBase);
    lblSuche = new QLabel(this);
    lblSuche->setObjectName(QStringLiteral("lblSuche"));

    auto *leiste = new QHBoxLayout;
    leiste->addWidget(cmdZurueck);
    leiste->addWidget(cmdVor);
    leiste->addWidget(cmdStart);
    leiste->addStretch(1);
    leiste->addWidget(suchLabel);
    leiste->addWidget(txtSuche, 1);
    leiste->addWidget(cmdWeiter);
    leiste->addWidget(lblSuche);

    Inhalt = new QTreeWidget(this);
    Inhalt->setObjectName(QStringLiteral("Inhalt"));
    Inhalt->setHeaderLabel(QStringLiteral("Inhalt"));
    Inhalt->header()->hide();
    // Level-1 headings start a top-level chapter. Any other heading goes under the last chapter,
    // or at top level if no chapter came before it, so the tree is never deeper than two levels.
    QTreeWidgetItem *kapitel = nullptr;
    for (const Handbuch::Ueberschrift &u : Handbuch::inhalt()) {
        auto *item =
            u.ebene == 1 || !kapitel ? new QTreeWidgetItem(Inhalt) : new QTreeWidgetItem(kapitel);
        if (u.ebene == 1)
            kapitel = item;
        item->setText(0, u.text);
        item->setToolTip(0, u.text);
        item->setData(0, Qt::UserRole, u.url);
    }
    // Activation and a single click both open the entry, so keyboard and mouse navigate alike.
    connect(Inhalt, &QTreeWidget::itemActivated, this,
            [this](QTreeWidgetItem *item) { oeffne(item->data(0, Qt::UserRole).toUrl()); });
    connect(Inhalt, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem *item) { oeffne(item->data(0, Qt::UserRole).toUrl()); });

    Anzeige = new QTextBrowser(this);
    Anzeige->setObjectName(QStringLiteral("Anzeige"));
    // With link following off, every click reaches linkGeklickt, which chooses between the manual
    // and the outside browser.
    Anzeige->setOpenLinks(false);
    Anzeige->setOpenExternalLinks(false);
    connect(Anzeige, &QTextBrowser::anchorClicked, this, &Hilfefenster::linkGeklickt);
    connect(Anzeige, &QTextBrowser::sourceChanged, this, &Hilfefenster::inhaltFolgen);
    // The pictures of a page shrink to the window's width, as the text does.
    connect(Anzeige, &QTextBrowser::sourceChanged, this, &Hilfefenster::bilderEinpassen);
    // The filter catches resizes of the viewport, so the pictures are fitted again whenever the
    // width of the view changes.
    Anzeige->viewport()->installEventFilter(this);
    connect(Anzeige, &QTextBrowser::backwardAvailable, cmdZurueck, &QWidget::setEnabled);
    connect(Anzeige, &QTextBrowser::forwardAvailable, cmdVor, &QWidget::setEnabled);
    // Both start disabled. backwardAvailable and forwardAvailable enable them once there is
    // history.
    cmdZurueck->setEnabled(false);
    cmdVor->setEnabled(false);
    connect(cmdZurueck, &QToolButton::clicked, Anzeige, &QTextBrowser::backward);
    connect(cmdVor, &QToolButton::clicked, Anzeige, &QTextBrowser::forward);
    connect(cmdStart, &QToolButton::clicked, this, [this] { oeffne(Handbuch::startseite()); });

    // Shared by Enter, the button and the find-next and find-previous shortcuts. An empty field
    // searches nothing and leaves the marker as it is.
    const auto weiter = [this](bool rueckwaerts) {
        if (!txtSuche->text().isEmpty())
            suchen(txtSuche->text(), rueckwaerts);
    };
    connect(txtSuche, &QLineEdit::returnPressed, this, [weiter] { weiter(false); });
    connect(cmdWeiter, &QToolButton::clicked, this, [weiter] { weiter(false); });
    connect(txtSuche, &QLineEdit::textEdited, this, [this](const QString &text) {
        // Typing searches from the start of the current match, so the match grows with it.
        QTextCursor c = Anzeige->textCursor();
        // Example: after "Me" has matched, typing "Mes" searches again from the start of "Me" and
        // finds the same place, not the next occurrence. Emptying the field clears the red marker.
        c.setPosition(c.selectionStart());
        Anzeige->setTextCursor(c);
        if (text.isEmpty())
            suchfeldMarkieren(true);
        else
            suchen(text);
    });
    auto *suchTaste = new QShortcut(QKeySequence::Find, this);
    connect(suchTaste, &QShortcut::activated, this, [this] {
        txtSuche->setFocus();
        txtSuche->selectAll();
    });
    auto *naechster = new QShortcut(QKeySequence::FindNext, this);
    connect(naechster, &QShortcut::activated, this, [weiter] { weiter(false); });
    auto *voriger = new QShortcut(QKeySequence::FindPrevious, this);
    connect(voriger, &QShortcut::activated, this, [weiter] { weiter(true); });

    auto *teilung = new QSplitter(this);
    m_teilung = teilung;
    teilung->addWidget(Inhalt);
    teilung->addWidget(Anzeige);
    teilung->setStretchFactor(0, 0);
    teilung->setStretchFactor(1, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(leiste);
    layout->addWidget(teilung, 1);

    Anzeige->setSource(Handbuch::startseite());
    // Without a screen, the window is sized for a 1024 by 728 area.
    einpassen(screen() ? screen()->availableGeometry() : QRect(0, 0, 1024, 728));
}

void Hilfefenster::einpassen(const QRect &verfuegbar)
{
    // Room for the frame and title bar of the desktop around the window.
    const int breite = std::min(1040, verfuegbar.width() - 24);
    const int hoehe = std::min(720, verfuegbar.height() - 48);
    resize(breite, hoehe);
    // The widest entry, folded chapters included, with its indentation.
    int breitester = 0;
    for (QTreeWidgetItemIterator it(Inhalt); *it; ++it) {
        // Counts the item itself plus each ancestor, so a chapter is indented once and its
        // sections twice.
        int tiefe = 1;
        for (const QTreeWidgetItem *p = (*it)->parent(); p; p = p->parent())
            ++tiefe;
        breitester =
            std::max(breitester, tiefe * Inhalt->indentation() +
                                     Inhalt->fontMetrics().horizontalAdvance((*it)->text(0)));
    }
    // The vertical scroll bar, both frame edges and 12 pixels of slack.
    const int rand =
        Inhalt->verticalScrollBar()->sizeHint().width() + 2 * Inhalt->frameWidth() + 12;
    // Example: a widest entry of 260 plus a margin of 30 gives 290. That is below the cap of 520
    // in a window 1040 wide, so the contents column gets 290 and the page gets 750.
    const int inhalt = std::min(breitester + rand, breite / 2);
    m_teilung->setSizes({inhalt, breite - inhalt});
}

bool Hilfefenster::eventFilter(QObject *watched, QEvent *event)
{
    // The base result is returned, so the resize still reaches the viewport.
    if (watched == Anzeige->viewport() && event->type() == QEvent::Resize)
        bilderEinpassen();
    return QWidget::eventFilter(watched, event);
}

void Hilfefenster::bilderEinpassen()
{
    QTextDocument *doc = Anzeige->document();
    // The viewport width minus the document margin on both sides and 8 pixels more. At zero or
    // less, as before the first layout, nothing changes.
    const qreal platz = Anzeige->viewport()->width() - 2 * doc->documentMargin() - 8;
    if (platz <= 0)
        return;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment teil = it.fragment();
            if (!teil.charFormat().isImageFormat())
                continue;
            QTextImageFormat bild = teil.charFormat().toImageFormat();
            // The natural size is tried as a QImage, then as a QPixmap, then decoded from raw
            // bytes. A picture whose size stays unknown keeps its format.
            const QVariant daten = doc->resource(QTextDocument::ImageResource, QUrl(bild.name()));
            QSize gross;
            if (daten.canConvert<QImage>())
                gross = daten.value<QImage>().size();
            if (gross.isEmpty() && daten.canConvert<QPixmap>())
                gross = daten.value<QPixmap>().size();
            if (gross.isEmpty())
                gross = QImage::fromData(daten.toByteArray()).size();
            if (gross.isEmpty())
                continue;
            // Narrower pictures keep their own width and wider ones shrink to the room. Example:
            // 1200 by 800 in 600 pixels of room becomes 600 by 400.
            const qreal breite = qMin<qreal>(gross.width(), platz);
            // A change of less than one pixel is skipped, so formats are not rewritten, and the
            // page not laid out again, for nothing visible.
            if (qAbs(bild.width() - breite) < 1)
                continue;
            bild.setWidth(breite);
            bild.setHeight(gross.height() * breite / gross.width());
            // Applies the new format to exactly the fragment's characters.
            QTextCursor c(doc);
            c.setPosition(teil.position());
            c.setPosition(teil.position() + teil.length(), QTextCursor::KeepAnchor);
            c.setCharFormat(bild);
        }
    }
}

QUrl Hilfefenster::quelle() const
{
    return Anzeige->source();
}

void Hilfefenster::zeigeStartseite()
{
    oeffne(Handbuch::startseite());
    vorzeigen();
}

void Hilfefenster::zeigeThema(int thema)
{
    const QUrl url = Handbuch::thema(thema);
    // An unknown topic gives an empty address, which opens the start page instead.
    oeffne(url.isEmpty() ? Handbuch::startseite() : url);
    vorzeigen();
}

void Hilfefenster::oeffne(const QUrl &url)
{
    // Empty addresses are ignored.
    if (url.isEmpty())
        return;
    // Only the same page with an anchor scrolls in place. The same page without an anchor is
    // loaded again.
    if (Anzeige->source() == url && url.hasFragment())
        Anzeige->scrollToAnchor(url.fragment()); // scrolled away meanwhile
    else
        Anzeige->setSource(url);
}

void Hilfefenster::vorzeigen()
{
    // A minimized window is restored before it is raised, so a help request always brings it to
    // the front.
    if (isMinimized())
        showNormal();
    show();
    raise();
    activateWindow();
}

void Hilfefenster::linkGeklickt(const QUrl &url)
{
    if (internesZiel(url)) {
        // Resolved against the current page, so a relative link such as "seite.html#abschnitt"
        // lands in the manual's own folder.
        oeffne(Anzeige->source().resolved(url));
        return;
    }
    // When the desktop cannot open the address, the user is told that no web browser is set up.
    if (!m_desktop.openUrl(url))
        m_dialogs.message(QStringLiteral("Die Adresse %1 kann nicht geöffnet werden: Auf diesem "
                                         "Rechner ist kein Webbrowser eingerichtet.")
                              .arg(url.toString()),
                          QString(), DialogService::Icon::Exclamation);
}

void Hilfefenster::inhaltFolgen(const QUrl &url)
{
    // The section the page opened at, else the page itself.
    QUrl seite = url;
    // seite is the address without its anchor. It is the fallback when no entry has the full
    // address.
    seite.setFragment(QString());
    QTreeWidgetItem *treffer = nullptr;
    // An exact match ends the loop at once. The first entry for the bare page is kept only as a
    // fallback, so a later exact match still wins.
    for (QTreeWidgetItemIterator it(Inhalt); *it; ++it) {
        const QUrl ziel = (*it)->data(0, Qt::UserRole).toUrl();
        if (ziel == url) {
            treffer = *it;
            break;
        }
        if (!treffer && ziel == seite)
            treffer = *it;
    }
    if (treffer) {
        const QSignalBlocker still(Inhalt);
        Inhalt->setCurrentItem(treffer);
        Inhalt->scrollToItem(treffer);
    }
    // A new page clears the "Nicht gefunden" text and the red field, because they belonged to the
    // old page.
    lblSuche->clear();
    suchfeldMarkieren(true);
}

bool Hilfefenster::suchen(const QString &text, bool rueckwaerts)
{
    // Without FindCaseSensitively the search ignores case, in both directions.
    const QTextDocument::FindFlags flags =
        rueckwaerts ? QTextDocument::FindBackward : QTextDocument::FindFlags();
    bool gefunden = Anzeige->find(text, flags);
    if (!gefunden) {
        // Once more from the other end of the page.
        QTextCursor c = Anzeige->textCursor();
        // Example: searching forward past the last match fails, the cursor jumps to the start, and
        // the first match on the page is selected. If that fails too, the page does not hold the
        // text.
        c.movePosition(rueckwaerts ? QTextCursor::End : QTextCursor::Start);
        Anzeige->setTextCursor(c);
        gefunden = Anzeige->find(text, flags);
    }
    lblSuche->setText(gefunden ? QString() : QStringLiteral("Nicht gefunden"));
    suchfeldMarkieren(gefunden);
    return gefunden;
}

void Hilfefenster::suchfeldMarkieren(bool gefunden)
{
    // An empty style sheet restores the normal look. A miss turns the field light red.
    txtSuche->setStyleSheet(gefunden ? QString()
                                     : QStringLiteral("QLineEdit { background: #ffd8d8; }"));
}
