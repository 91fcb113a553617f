#include "frmSysInfo.h"

#include "Clipboard.h"
#include "DialogService.h"
#include "Systemquelle.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

frmSysInfo::frmSysInfo(Systemquelle &quelle, DialogService &dialogs, Clipboard &clipboard,
                       QWidget *parent)
    : QWidget(parent, Qt::Window), m_quelle(&quelle), m_dialogs(dialogs), m_clipboard(clipboard)
{
    setObjectName(QStringLiteral("frmSysInfo"));
    setWindowTitle(QStringLiteral("Quira - 8 - System-Informationen"));
    setProperty("helpTopic", 16);

    txtInfo = new QPlainTextEdit(this);
    txtInfo->setObjectName(QStringLiteral("txtInfo"));
    txtInfo->setReadOnly(true);
    txtInfo->setLineWrapMode(QPlainTextEdit::NoWrap);
    txtInfo->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));

    cmdAktualisieren = new QPushButton(QStringLiteral("&Aktualisieren"), this);
    cmdAktualisieren->setObjectName(QStringLiteral("cmdAktualisieren"));
    cmdKopieren = new QPushButton(QStringLiteral("In die &Zwischenablage kopieren"), this);
    cmdKopieren->setObjectName(QStringLiteral("cmdKopieren"));
    cmdSchliessen = new QPushButton(QStringLiteral("&Schließen"), this);
    cmdSchliessen->setObjectName(QStringLiteral("cmdSchliessen"));
    cmdSchliessen->setDefault(true);
    for (QPushButton *b : {cmdAktualisieren, cmdKopieren, cmdSchliessen})
        b->setAutoDefault(false);

    connect(cmdAktualisieren, &QPushButton::clicked, this, [this] { aktualisieren(); });
    connect(cmdKopieren, &QPushButton::clicked, this, &frmSysInfo::cmdKopieren_Click);
    connect(cmdSchliessen, &QPushButton::clicked, this, &QWidget::close);

    auto *knoepfe = new QHBoxLayout;
    knoepfe->addWidget(cmdAktualisieren);
    knoepfe->addStretch(1);
    knoepfe->addWidget(cmdKopieren);
    knoepfe->addWidget(cmdSchliessen);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(txtInfo, 1);
    layout->addLayout(knoepfe);

    // Room for a typical report: about 90 columns and 24 lines.
    const QFontMetrics fm(txtInfo->font());
    resize(fm.horizontalAdvance(QLatin1Char('0')) * 92 + 40, fm.lineSpacing() * 24 + 80);
}

void frmSysInfo::anzeigen(const Systemangaben &angaben)
{
    txtInfo->setPlainText(angaben.text());
}

bool frmSysInfo::aktualisieren()
{
    const std::optional<Systemangaben> a = m_quelle->sammeln();
    if (!a) {
        m_dialogs.message(QStringLiteral("System-Informationen sind augenblicklich nicht "
                                         "verfügbar."),
                          QString(), DialogService::Icon::None, DialogService::Buttons::Ok);
        return false;
    }
    anzeigen(*a);
    return true;
}

QString frmSysInfo::text() const
{
    return txtInfo->toPlainText();
}

void frmSysInfo::cmdKopieren_Click()
{
    m_clipboard.clear();
    m_clipboard.setText(text());
}
