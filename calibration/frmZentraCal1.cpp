#include "frmZentraCal1.h"

#include "Kalibriertransfer.h"
#include "TwipsLayout.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

frmZentraCal1::frmZentraCal1(Kalibriertransfer &transfer, QWidget *parent)
    : QDialog(parent), m_transfer(transfer)
{
    setObjectName(QStringLiteral("frmZentraCal1"));
    setWindowTitle(QStringLiteral("ZENTRA-GAUGE ST Kalibrierung"));
    setModal(false);

    // Design positions in twips; where the desktop's font needs more room, controls grow.
    TwipsLayout layout;
    const auto edit = [this, &layout](const QString &name, QRect r, const QString &sample,
                                      bool readOnly) {
        auto *e = new QLineEdit(this);
        e->setObjectName(name);
        e->setReadOnly(readOnly);
        if (readOnly)
            e->setFocusPolicy(Qt::NoFocus);
        layout.add(e, r, sample);
        return e;
    };
    const auto label = [this, &layout](const QString &name, const QString &text, QRect r) {
        auto *l = new QLabel(text, this);
        l->setObjectName(name);
        layout.add(l, r);
        return l;
    };
    const auto button = [this, &layout](const QString &name, const QString &text, QRect r) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(name);
        b->setAutoDefault(false);
        layout.add(b, r);
        return b;
    };

    CalText1 = edit(QStringLiteral("CalText1"), QRect(120, 120, 5775, 375),
                    Kalibriertransfer::ueberschrift(), true);
    QFont fett = CalText1->font();
    fett.setBold(true);
    CalText1->setFont(fett);
    CalLabel2 = label(QStringLiteral("CalLabel2"), QStringLiteral("Kalibrier-Master:"),
                      QRect(240, 720, 1695, 285));
    CalText2 = edit(QStringLiteral("CalText2"), QRect(2040, 660, 3855, 345), QString(), false);
    CalLabel3 = label(QStringLiteral("CalLabel3"), QStringLiteral("Master - Nr.:"),
                      QRect(240, 1200, 1695, 285));
    CalText3 = edit(QStringLiteral("CalText3"), QRect(2040, 1140, 3855, 345), QString(), false);
    CalLabel4 =
        label(QStringLiteral("CalLabel4"), QStringLiteral("Datum:"), QRect(240, 1680, 1695, 285));
    CalText4 = edit(QStringLiteral("CalText4"), QRect(2040, 1620, 1695, 345),
                    QStringLiteral("31.12.2099"), false);
    Tip =
        edit(QStringLiteral("Tip"), QRect(120, 2220, 5775, 345),
             QStringLiteral("Bitte Warten, danach zu übertragende Sonden-Datei auswählen !"), true);
    OKButton1 =
        button(QStringLiteral("OKButton1"), QStringLiteral("&OK"), QRect(840, 2820, 1335, 420));
    OKButton2 =
        button(QStringLiteral("OKButton2"), QStringLiteral("&OK"), QRect(2340, 2820, 1335, 420));
    CancelButton = button(QStringLiteral("CancelButton"), QStringLiteral("&Abbrechen"),
                          QRect(3840, 2820, 1335, 420));
    CalLabel2->setBuddy(CalText2);
    CalLabel3->setBuddy(CalText3);
    CalLabel4->setBuddy(CalText4);
    const QSize size = layout.apply(QSize(6015, 3480));
    // The heading and the progress line share their width, as in the design.
    const int breit = std::max(CalText1->width(), Tip->width());
    CalText1->resize(breit, CalText1->height());
    Tip->resize(breit, Tip->height());
    setFixedSize(std::max(size.width(), TwipsLayout::captionWidth(this)), size.height());

    connect(OKButton1, &QPushButton::clicked, this, [this] { m_transfer.OKButton1_Click(); });
    connect(OKButton2, &QPushButton::clicked, this, [this] { m_transfer.OKButton2_Click(); });
    connect(CancelButton, &QPushButton::clicked, this, [this] { m_transfer.CancelButton_Click(); });
    setTabOrder(CalText2, CalText3);
    setTabOrder(CalText3, CalText4);
    setTabOrder(CalText4, OKButton1);
    setTabOrder(OKButton1, CancelButton);
}

void frmZentraCal1::zeigen(Variante variante)
{
    m_variante = variante;
    const bool speichern = variante == Variante::Speichern;
    OKButton1->setVisible(speichern);
    CancelButton->setVisible(speichern);
    OKButton2->setVisible(!speichern);
    OKButton1->setDefault(speichern);
    OKButton2->setDefault(!speichern);
    // F1 opens the manual at the command that shows the dialog.
    setProperty("helpTopic", speichern ? 18 : 17);
    show();
    raise();
    activateWindow();
    if (speichern)
        CalText2->setFocus();
    else
        OKButton2->setFocus();
}

void frmZentraCal1::schliessen()
{
    hide();
    if (QWidget *haupt = parentWidget()) {
        haupt->raise();
        haupt->activateWindow();
    }
}

QLineEdit *frmZentraCal1::feld(Feld feld) const
{
    switch (feld) {
    case Feld::CalText1:
        return CalText1;
    case Feld::CalText2:
        return CalText2;
    case Feld::CalText3:
        return CalText3;
    case Feld::CalText4:
        return CalText4;
    case Feld::Tip:
        return Tip;
    }
    return Tip;
}

QString frmZentraCal1::text(Feld f) const
{
    return feld(f)->text();
}

void frmZentraCal1::setText(Feld f, const QString &text)
{
    QLineEdit *e = feld(f);
    e->setText(text);
    e->setCursorPosition(0);
}

void frmZentraCal1::setUebertragungLaeuft(bool laeuft)
{
    m_laeuft = laeuft;
    for (QPushButton *b : {OKButton1, OKButton2, CancelButton})
        b->setEnabled(!laeuft);
}

void frmZentraCal1::reject()
{
    // Esc during a transfer ends the transfer; the dialog stays.
    if (m_laeuft)
        return;
    if (m_variante == Variante::Speichern)
        m_transfer.CancelButton_Click();
    else
        m_transfer.OKButton2_Click();
}

void frmZentraCal1::closeEvent(QCloseEvent *event)
{
    if (m_laeuft) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}
