/*
 * Keeps the notes of a run in a separate window, each stamped with the time it came, both as a
 * string list and in a read-only text view. hinzufuegen adds a note to both, leeren empties both,
 * and zeigen brings the window to the front at its newest note.
 */
#include "Laufprotokoll.h"

#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTime>
#include <QVBoxLayout>

Laufprotokoll::Laufprotokoll(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("Laufprotokoll"));
    setWindowTitle(QStringLiteral("Meldungen der Online-Messung"));
    m_text = new QPlainTextEdit(this);
    m_text->setReadOnly(true);
    m_text->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_text->setPlaceholderText(QStringLiteral("Keine Meldungen."));
    auto *knoepfe = new QDialogButtonBox(this);
    m_schliessen = knoepfe->addButton(QStringLiteral("Schließen"), QDialogButtonBox::RejectRole);
    connect(knoepfe, &QDialogButtonBox::rejected, this, &QWidget::close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_text);
    layout->addWidget(knoepfe);
    // About 70 characters by a dozen lines.
    const QFontMetrics fm = m_text->fontMetrics();
    // With an average character width of 7 px the window is 7 * 72 + 40 = 544 px wide.
    resize(fm.averageCharWidth() * 72 + 40, fm.lineSpacing() * 14 + 60);
}

void Laufprotokoll::hinzufuegen(const QString &text)
{
    const QString eintrag =
        QTime::currentTime().toString(QStringLiteral("HH:mm:ss")) + QStringLiteral("  ") + text;
    // A blank line between notes of several lines.
    if (!m_eintraege.isEmpty())
        m_text->appendPlainText(QString());
    m_eintraege.append(eintrag);
    m_text->appendPlainText(eintrag);
}

void Laufprotokoll::leeren()
{
    m_eintraege.clear();
    m_text->clear();
}

void Laufprotokoll::zeigen()
{
    show();
    raise();
    activateWindow();
    // Scrolls to the end so that the newest note is in view.
    m_text->verticalScrollBar()->setValue(m_text->verticalScrollBar()->maximum());
}
