#include "WordForm1.h"

#include "Clipboard.h"
#include "Desktop.h"
#include "DialogService.h"
#include "MehrzeilenButton.h"
#include "Messreihe.h"
#include "ProgramFolder.h"
#include "Programmzustand.h"

#include <QCloseEvent>
#include <QDir>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QUrl>

WordForm1::WordForm1(Messreihe &reihe, DialogService &dialoge, Clipboard &clipboard,
                     Desktop &desktop, QWidget *parent)
    : QWidget(parent, Qt::Window), m_reihe(reihe), m_dialoge(dialoge), m_clipboard(clipboard),
      m_desktop(desktop), m_dokument(ProgramFolder::file(QStringLiteral("dokumente")))
{
    setObjectName(QStringLiteral("WordForm1"));
    setWindowTitle(QStringLiteral("Textdokument öffnen+Messdaten einfügen"));
    Vorschau1 = new QPlainTextEdit(this);
    Vorschau1->setObjectName(QStringLiteral("Vorschau1"));
    // The report's columns are aligned with blanks.
    Vorschau1->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    Vorschau1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Command1 = new MehrzeilenButton(
        QStringLiteral("Messdaten+Statistik in Textdokument (.odt) einfügen "), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command2 = new MehrzeilenButton(QStringLiteral("Ende"), this);
    Command2->setObjectName(QStringLiteral("Command2"));
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    resize(px(7000, true), px(4000, false));
}

int WordForm1::px(int twips, bool waagrecht) const
{
    return qRound(twips * (waagrecht ? logicalDpiX() : logicalDpiY()) / 1440.0);
}

void WordForm1::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // In twips: the text box keeps 50 to the left and 600 above, and leaves 2500 of the width
    // and 1000 of the height to the margins and the buttons beside it. A window too small for
    // that leaves the box where it was.
    const int b = qRound(width() * 1440.0 / logicalDpiX());
    const int h = qRound(height() * 1440.0 / logicalDpiY());
    if (b - 2500 >= 0 && h - 1000 >= 0)
        Vorschau1->setGeometry(px(50, true), px(600, false), px(b - 2500, true),
                               px(h - 1000, false));
    // The buttons stand in the column right of the box, the first at its top, "Ende" at its
    // foot.
    const int links = qMax(0, b - 2350);
    Command1->setGeometry(px(links, true), px(600, false), px(2250, true), px(1000, false));
    Command2->setGeometry(px(links, true), px(qMax(1700, h - 400 - 450), false), px(2250, true),
                          px(450, false));
}

void WordForm1::closeEvent(QCloseEvent *event)
{
    // Closing the window ends its document; "Ende" only hides it.
    m_dokument.schliessen();
    QWidget::closeEvent(event);
}

void WordForm1::mnuWord_Click()
{
    Programmzustand &z = m_reihe.zustand();
    if (z.stat1Mess.isEmpty() || z.stat1Mess.first().isEmpty()) {
        m_dialoge.message(QStringLiteral("Kein Daten-File geöffnet!"), QString(),
                          DialogService::Icon::Information, DialogService::Buttons::Ok);
        Vorschau1->clear();
        return;
    }
    // Evaluated again, the series is the one saved unless the evaluation changed its list.
    const QStringList vorher = z.stat1Mess;
    m_reihe.stat1_Refresh();
    m_reihe.Reset_Statistic();
    m_reihe.Auswerten();
    if (z.stat1Mess != vorher)
        z.Ungespeichert = true;
    Vorschau1->clear();
    // The text the evaluation has just put on the clipboard.
    Vorschau1->setPlainText(z.Berichtstext);
    show();
    raise();
    activateWindow();
}

void WordForm1::Command1_Click()
{
    QString text = Vorschau1->toPlainText();
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    m_clipboard.clear();
    m_clipboard.setText(text);
    if (!m_dokument.anhaengen(text)) {
        m_dialoge.message(m_dokument.fehler(), QString(), DialogService::Icon::Exclamation,
                          DialogService::Buttons::Ok);
        return;
    }
    const QString pfad = m_dokument.pfad();
    if (!m_desktop.openUrl(QUrl::fromLocalFile(pfad)))
        m_dialoge.message(QStringLiteral("Für das Dokument ist kein Programm eingerichtet, das es "
                                         "öffnet. Es wurde unter \"%1\" gespeichert.")
                              .arg(QDir::toNativeSeparators(pfad)),
                          QString(), DialogService::Icon::Information, DialogService::Buttons::Ok);
}

void WordForm1::Command2_Click()
{
    hide();
}
