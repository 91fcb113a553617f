#include "Wegweiser.h"

#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>

Wegweiser::Wegweiser(QMdiArea *bereich, std::function<void(const QString &)> ausfuehren)
    : QLabel(bereich->viewport()), m_bereich(bereich)
{
    setObjectName(QStringLiteral("Wegweiser"));
    setTextFormat(Qt::RichText);
    setWordWrap(true);
    setText(QStringLiteral(
        "<h3>Noch ist keine Messreihe geladen.</h3>"
        "<p><b>Eine Beispielreihe ansehen:</b> <a href=\"mnuOpen\">Datei → Öffnen</a> "
        "(Strg+O), im Ordner <i>Beispiele</i> eine Messdatei wählen.</p>"
        "<p><b>Messwerte vom Gerät:</b> erst Schnittstelle → Schnittstelle wählen, dann "
        "<i>Daten-Transfer von..</i> für gespeicherte Werte oder <i>Online-Messung</i> für "
        "Wert um Wert.</p>"
        "<p><b>Ohne Gerät:</b> der Simulator <i>quira8-sim</i> spielt jedes Gerät an einer "
        "Schnittstelle im Rechner.</p>"
        "<p><b>Hilfe:</b> <a href=\"mnuHelp1\">F1 – Bedienungsanleitung</a> mit den ersten "
        "Schritten und dem Simulator.</p>"));
    setStyleSheet(QStringLiteral("QLabel#Wegweiser { background: #fbfbf8; color: #202830; "
                                 "border: 1px solid #b0bccc; border-radius: 6px; "
                                 "padding: 10px 16px; }"));
    connect(this, &QLabel::linkActivated, this, [ausfuehren](const QString &name) {
        if (ausfuehren)
            ausfuehren(name);
    });
    bereich->viewport()->installEventFilter(this);
    platzieren();
}

void Wegweiser::aktualisieren()
{
    bool frei = true;
    for (const QMdiSubWindow *w : m_bereich->subWindowList())
        frei = frei && !w->isVisible();
    if (frei != isVisible()) {
        setVisible(frei);
        if (frei) {
            platzieren();
            lower();
        }
    }
}

bool Wegweiser::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_bereich->viewport() && event->type() == QEvent::Resize)
        platzieren();
    return QLabel::eventFilter(watched, event);
}

void Wegweiser::platzieren()
{
    // About 60 characters wide, in the middle of the area; a small area gets all of it.
    const QRect bereich = m_bereich->viewport()->rect();
    const int breite = qMin(bereich.width() - 16, fontMetrics().averageCharWidth() * 64 + 40);
    const int hoehe = qMin(bereich.height() - 16, heightForWidth(breite));
    setGeometry(QRect(QPoint(0, 0), QSize(qMax(0, breite), qMax(0, hoehe))));
    move(bereich.center() - rect().center());
}
