#include "Online1.h"

#include "Laufprotokoll.h"
#include "Programmzustand.h"

#include <QCloseEvent>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

namespace {
constexpr double kTwipsPerPx = 15.0; // design size at 96 dpi

// The first family of the list that is installed; Windows names fonts without regard to
// case, so neither does this.
QString installiert(const QStringList &namen)
{
    const QStringList familien = QFontDatabase::families();
    for (const QString &name : namen)
        for (const QString &familie : familien)
            if (familie.compare(name, Qt::CaseInsensitive) == 0)
                return familie;
    return QString();
}

QFont schrift(const QStringList &namen, QFont::StyleHint ersatz)
{
    const QString familie = installiert(namen);
    QFont f;
    if (familie.isEmpty()) {
        f.setFamily(ersatz == QFont::Monospace ? QStringLiteral("monospace")
                                               : QStringLiteral("sans-serif"));
        f.setStyleHint(ersatz);
        f.setBold(true);
    } else {
        f.setFamily(familie);
    }
    return f;
}

// Metrics of a font that stays loaded: loading a font asks fontconfig, which costs many times
// more than measuring a text, and the display measures a few sizes at every reading. Kept
// for the program's life (a font outliving the application would be unloaded too late).
QFontMetrics metrik(const QFont &f)
{
    static auto *geladen = new QHash<QString, QFont>;
    const QString schluessel = f.key();
    auto it = geladen->constFind(schluessel);
    if (it == geladen->cend()) {
        if (geladen->size() >= 64)
            geladen->clear();
        it = geladen->insert(schluessel, f);
    }
    return QFontMetrics(*it);
}

// The largest pixel size up to hoehe at which text fits the box's inner width.
void einpassen(QLineEdit *box, int hoehe)
{
    QFont f = box->font();
    const QString text = box->text().isEmpty() ? QStringLiteral("0") : box->text();
    const QMargins rand = box->textMargins();
    // The frame and QLineEdit's own margin of 2 px a side.
    const int frame = box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, box);
    const int breite = box->width() - 2 * frame - 4 - rand.left() - rand.right() - 2;
    const int hoechstens = qMax(6, hoehe);
    const auto passt = [&](int groesse, int *textBreite = nullptr) {
        f.setPixelSize(groesse);
        const QFontMetrics fm = metrik(f);
        const int b = fm.horizontalAdvance(text);
        if (textBreite)
            *textBreite = b;
        return b <= breite && fm.height() <= box->height() - 2 * frame;
    };
    // Width and height grow with the size: from the size the width at the largest one
    // points to, a step or two up or down finds it, where counting down from the largest
    // looked at some thirty sizes, and the display fits its font at every reading.
    int gross = 0;
    int px = hoechstens;
    if (!passt(px, &gross)) {
        px = gross > 0
                 ? qBound(6, int(qint64(hoechstens) * qMax(breite, 0) / gross), hoechstens - 1)
                 : hoechstens - 1;
        if (passt(px)) {
            while (px + 1 < hoechstens && passt(px + 1))
                ++px;
        } else {
            while (px > 6 && !passt(px - 1))
                --px;
            px = qMax(6, px - 1);
        }
    }
    f.setPixelSize(px);
    if (box->font() != f)
        box->setFont(f);
}
} // namespace

const QStringList &Online1::wertSchriften()
{
    static const QStringList namen = {
        QStringLiteral("7 segment font"), QStringLiteral("7 Segment Font"),
        QStringLiteral("7 SEGMENT FONT"), QStringLiteral("DSEG7 Classic")};
    return namen;
}

const QStringList &Online1::einheitSchriften()
{
    static const QStringList namen = {QStringLiteral("ARIAL BLACK"), QStringLiteral("arial black"),
                                      QStringLiteral("Arial Black")};
    return namen;
}

Online1::Online1(Programmzustand &zustand, QWidget *parent)
    : QWidget(parent, Qt::Tool), m_z(zustand)
{
    setObjectName(QStringLiteral("Online1"));
    setWindowTitle(QStringLiteral("Anzeige:"));

    OnlineText1 = new QLabel(QStringLiteral("ONLINE MESSUNG"), this);
    OnlineText1->setObjectName(QStringLiteral("OnlineText1"));
    OnlineText1->setAlignment(Qt::AlignCenter);
    QFont kopf = OnlineText1->font();
    kopf.setBold(true);
    OnlineText1->setFont(kopf);

    const auto kasten = [this](const char *name, const char *text) {
        auto *box = new QLineEdit(QString::fromLatin1(text), this);
        box->setObjectName(QString::fromLatin1(name));
        box->setReadOnly(true);
        box->setFocusPolicy(Qt::NoFocus);
        box->setAlignment(Qt::AlignCenter);
        // The boxes take the room the heading and the button leave.
        box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        return box;
    };
    AdwText1 = kasten("AdwText1", "Instrument value");
    AdwText1->setFont(schrift(wertSchriften(), QFont::Monospace));
    AdwText1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Dark digits on the pale green of a gauge's display.
    AdwText1->setStyleSheet(
        QStringLiteral("QLineEdit { background: #c9dcc0; color: #0b1a0b; border: 2px inset "
                       "#8a9a84; }"));
    AdwText_Unit = kasten("AdwText_Unit", "Instrument unit");
    AdwText_Unit->setFont(schrift(einheitSchriften(), QFont::SansSerif));
    // The boxes get their size from the layout; their fonts follow it.
    AdwText1->installEventFilter(this);
    AdwText_Unit->installEventFilter(this);

    Ende1 = new QPushButton(QStringLiteral("ENDE "), this);
    Ende1->setObjectName(QStringLiteral("Ende1"));
    Ende1->setToolTip(QStringLiteral("Stop Online Measurement"));
    connect(Ende1, &QPushButton::clicked, this, &Online1::Ende1_Click);

    m_protokoll = new Laufprotokoll(this);
    m_protokoll->hide();
    lblHinweis = new QLabel(this);
    lblHinweis->setObjectName(QStringLiteral("lblHinweis"));
    lblHinweis->setTextFormat(Qt::PlainText);
    // The note is cut to the line's width; it must not widen the window.
    lblHinweis->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    lblHinweis->setStyleSheet(QStringLiteral("QLabel { color: #8a3a00; }"));
    lblHinweis->installEventFilter(this);
    cmdMeldungen = new QPushButton(this);
    cmdMeldungen->setObjectName(QStringLiteral("cmdMeldungen"));
    cmdMeldungen->setToolTip(QStringLiteral("Alle Meldungen dieser Messung; die Messung läuft "
                                            "weiter."));
    cmdMeldungen->setFocusPolicy(Qt::NoFocus);
    cmdMeldungen->hide();
    connect(cmdMeldungen, &QPushButton::clicked, m_protokoll, &Laufprotokoll::zeigen);
    lblHinweis->hide();
    auto *statuszeile = new QHBoxLayout;
    statuszeile->setSpacing(6);
    statuszeile->addWidget(lblHinweis, 1);
    statuszeile->addWidget(cmdMeldungen);

    auto *raster = new QGridLayout(this);
    raster->setContentsMargins(8, 6, 8, 8);
    raster->setSpacing(6);
    raster->addWidget(OnlineText1, 0, 0, 1, 2);
    raster->addWidget(AdwText1, 1, 0);
    raster->addWidget(AdwText_Unit, 1, 1);
    raster->addWidget(Ende1, 2, 1);
    // Below it the status line, the whole width, once a note has come.
    raster->addLayout(statuszeile, 3, 0, 1, 2);
    raster->setColumnStretch(0, 3);
    raster->setColumnStretch(1, 1);
    raster->setRowStretch(1, 1);

    setHilfethema(230);
    resize(qRound(5000 / kTwipsPerPx), qRound(3000 / kTwipsPerPx));
}

void Online1::zeigen()
{
    if (!isVisible())
        show();
}

void Online1::verbergen()
{
    hide();
}

void Online1::setWert(const QString &wert)
{
    if (AdwText1->text() == wert)
        return;
    AdwText1->setText(wert);
    schriftenAnpassen();
}

void Online1::setEinheit(const QString &einheit)
{
    if (AdwText_Unit->text() == einheit)
        return;
    AdwText_Unit->setText(einheit);
    schriftenAnpassen();
}

void Online1::setHilfethema(int thema)
{
    for (QWidget *w : {static_cast<QWidget *>(this), static_cast<QWidget *>(AdwText1),
                       static_cast<QWidget *>(AdwText_Unit)})
        w->setProperty("helpTopic", thema);
}

void Online1::hinweis(const QString &text)
{
    m_protokoll->hinzufuegen(text);
    m_hinweis = text;
    cmdMeldungen->setText(QStringLiteral("Meldungen (%1)...").arg(m_protokoll->eintraege().size()));
    lblHinweis->show();
    cmdMeldungen->show();
    hinweisZeigen();
}

void Online1::hinweiseLeeren()
{
    m_protokoll->leeren();
    m_hinweis.clear();
    lblHinweis->hide();
    cmdMeldungen->hide();
    hinweisZeigen();
}

void Online1::hinweisZeigen()
{
    // Its first line, as far as the line has room; all of it in the tooltip and the log.
    const QString zeile = m_hinweis.section(QLatin1Char('\n'), 0, 0);
    lblHinweis->setText(
        lblHinweis->fontMetrics().elidedText(zeile, Qt::ElideRight, qMax(0, lblHinweis->width())));
    lblHinweis->setToolTip(m_hinweis);
}

void Online1::Ende1_Click()
{
    m_z.OnlineStop = true;
}

void Online1::closeEvent(QCloseEvent *event)
{
    m_z.OnlineStop = true;
    event->accept();
}

void Online1::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    schriftenAnpassen();
}

void Online1::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    schriftenAnpassen();
}

bool Online1::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize && (watched == AdwText1 || watched == AdwText_Unit))
        schriftenAnpassen();
    if (event->type() == QEvent::Resize && watched == lblHinweis)
        hinweisZeigen();
    return QWidget::eventFilter(watched, event);
}

void Online1::schriftenAnpassen()
{
    // The digits take most of their box's height, the unit a little less.
    einpassen(AdwText1, AdwText1->height() * 7 / 10);
    einpassen(AdwText_Unit, AdwText_Unit->height() * 4 / 10);
}
