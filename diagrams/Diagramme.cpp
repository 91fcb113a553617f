/*
 * Drives the line and bar diagram from the shared program state. Zeichne_Linie runs once per
 * reading: on reading 1 it creates the measured and tolerance series, and on every reading it sets
 * ranges and titles and stores the value in DiagrammWerte, with drawing switched off so that each
 * setter skips its redraw. Zeichne_Toleranz ends a series: it adds the tolerance lines, samples
 * the stored values into the bars through Balken_Werte, and only then switches drawing on again
 * for one redraw. Reset_Diagramm empties both graphs and the series fields; both windows are made
 * on first use.
 */
#include "Diagramme.h"

#include "BarGraph.h"
#include "BarGraphSeries.h"
#include "DialogService.h"
#include "LineGraph.h"
#include "LineGraphSeries.h"
#include "Numbers.h"
#include "Programmzustand.h"
#include "Shell.h"
#include "frmBar.h"
#include "frmLine.h"

#include <QFileInfo>
#include <algorithm>

namespace {

// Colours use the byte order of Graph::fromWindowsColor, with red in the low byte and blue in the
// high one, so 0xFF0000 is blue and 0x0000FF is red.
constexpr quint32 kBlau = 0xFF0000;
constexpr quint32 kRot = 0x0000FF;
constexpr quint32 kMagenta = 0xFF00FF;

} // namespace

Diagramme::Diagramme(Programmzustand &state, DialogService &dialogs, Shell &shell, QObject *parent)
    : QObject(parent), m_state(state), m_dialogs(dialogs), m_shell(shell)
{
}

Diagramme::~Diagramme()
{
    // Windows the main window has not adopted are still ours.
    if (m_bar && !m_bar->parent())
        delete m_bar;
    if (m_line && !m_line->parent())
        delete m_line;
}

frmLine *Diagramme::lineWindow()
{
    if (!m_line) {
        m_line = new frmLine;
        m_line->hide();
        connect(m_line->LineGraph1, &LineGraph::drawStart, this,
                [this] { m_shell.DisplayMessage(QStringLiteral("Draw Start"), false); });
        connect(m_line->LineGraph1, &LineGraph::drawingDone, this,
                [this] { m_shell.DisplayMessage(QStringLiteral("Drawing Done"), true); });
        // Emitted once per window: m_line is a QPointer, so a destroyed window leaves it null and
        // the next call makes and announces a new one.
        Q_EMIT windowCreated(m_line);
    }
    return m_line;
}

frmBar *Diagramme::barWindow()
{
    if (!m_bar) {
        // The bar window is placed below the line window, so that one exists first.
        lineWindow();
        m_bar = new frmBar;
        m_bar->hide();
        Q_EMIT windowCreated(m_bar);
    }
    return m_bar;
}

bool Diagramme::Einheitentabelle(const QString &einheit, QString *reihe, QString *achse)
{
    struct Zeile {
        const char16_t *einheit;
        const char16_t *reihe;
        const char16_t *achse;
    };
    static constexpr Zeile kTabelle[] = {
        {u"µm", u"Schichtdicke", u"µm"},    {u"mils", u"Schichtdicke", u"mils"},
        {u"mm", u"Wanddicke", u"mm"},       {u"A/cm", u"Feldstärke", u"A/cm"},
        {u"Oe(G)", u"Feldstärke", u"Oe-G"}, {u"mT", u"Feldstärke", u"mT"},
        {u"kA/m", u"Feldstärke", u"kA/m"},
    };
    for (const Zeile &z : kTabelle) {
        // The match is exact and case-sensitive. For example, "Oe(G)" gives the series
        // "Feldstärke" and the axis "Oe-G". On no match, the outputs are left untouched.
        if (einheit == QStringView(z.einheit)) {
            *reihe = QString::fromUtf16(z.reihe);
            *achse = QString::fromUtf16(z.achse);
            return true;
        }
    }
    return false;
}

int Diagramme::Nachkommastellen(const QString &einheit, qint32 min, qint32 max)
{
    // Widened to 64 bits so that the extreme qint32 bounds cannot overflow. For example, kA/m from
    // 0 to 8 gives a span of 8 and 2 decimals, while µm from 0 to 100 gives 0.
    const qint64 spanne = qint64(max) - qint64(min);
    if (einheit == QLatin1String("kA/m") || einheit == QLatin1String("mT"))
        return spanne <= 10 ? 2 : 1;
    return spanne <= 20 ? 1 : 0;
}

const QString &Diagramme::titel()
{
    // The flag covers the first call: an empty lot number would equal the empty cache, and the
    // title would stay empty without its prefix.
    if (!m_titelGemacht || m_titelLos != m_state.txtEingabe3) {
        m_titelLos = m_state.txtEingabe3;
        m_titel = QStringLiteral("Los-Nr.:") + m_titelLos;
        m_titelGemacht = true;
    }
    return m_titel;
}

void Diagramme::Zeichne_Linie()
{
    Programmzustand &z = m_state;
    LineGraph *g = lineWindow()->LineGraph1;
    // Graph::redraw returns at once while drawing is off, so the setters below only store their
    // values; drawing comes back on in Zeichne_Toleranz or Reset_Diagramm.
    g->setDrawing(false);
    const int decimals = Nachkommastellen(z.Einheit, z.DiagrammMin, z.DiagrammMax);
    g->setDecimals(decimals);
    // For example, 100 readings give 100/50 + 1 = 3, so a step of 3 along the count axis.
    g->setXIncrement(double(Numbers::roundEven(z.DiagrammAnzahl / 50.0 + 1)));
    // Twenty intervals over the range, so 0..100 gives an increment of 5.
    g->setYIncrement((double(z.DiagrammMax) - double(z.DiagrammMin)) / 20.0);
    g->setXRange(1, z.DiagrammAnzahl);
    g->setYRange(z.DiagrammMin, z.DiagrammMax);
    g->setAutoScale(false);
    g->setTitle(titel());
    // Series and axis titles are made only on the first reading; later readings just add points
    // and adjust the scales.
    if (z.DiagrammNr == 1) {
        QString reihe, achse;
        if (Einheitentabelle(z.Einheit, &reihe, &achse)) {
            LinienReihe = g->addSeries(reihe, kBlau);
            g->setYTitle(achse);
        }
        g->setXTitle(QStringLiteral("Anzahl [ N ]"));
    }
    // Without a series (unknown unit, or the value after a reset at the count limit) the
    // point has nowhere to go and the graph stays empty.
    if (LinienReihe)
        LinienReihe->addPoint(z.DiagrammNr, z.DiagrammWert);
    // The bar graph gets the same decimals, so both diagrams label their values alike.
    Balken_Einstellungen(decimals);
    // Readings whose number lies outside DiagrammWerte are drawn but not stored for the bars.
    if (z.DiagrammNr >= 0 && z.DiagrammNr < qint32(z.DiagrammWerte.size()))
        z.DiagrammWerte[size_t(z.DiagrammNr)] = z.DiagrammWert;
}

void Diagramme::Balken_Einstellungen(int decimals)
{
    Programmzustand &z = m_state;
    BarGraph *b = barWindow()->BarGraph1;
    b->setDrawing(false);
    b->setDecimals(decimals);
    // Bars stand on zero: from the smallest value up the smallest reading had no bar at all.
    // The line diagram keeps its range around the values.
    const double unten = std::min(0.0, double(z.DiagrammMin));
    b->setYIncrement((double(z.DiagrammMax) - unten) / 20.0);
    b->setYRange(unten, z.DiagrammMax);
    b->setTitle(titel());
    // Only reading 1 builds the bar series. The measured-value series comes last, so BalkenReihe
    // ends on it whenever the unit is known.
    if (z.DiagrammNr != 1)
        return;
    if (Numbers::isNumeric(z.txtTolmin)) {
        BalkenReihe = b->addSeries(QStringLiteral("Min.Toleranz:"), kRot, 0);
        BalkenReihe->addValue(Numbers::read(z.txtTolmin));
    }
    if (Numbers::isNumeric(z.txtTolmax)) {
        BalkenReihe = b->addSeries(QStringLiteral("Max.Toleranz:"), kMagenta, 0);
        BalkenReihe->addValue(Numbers::read(z.txtTolmax));
    }
    QString reihe, achse;
    if (Einheitentabelle(z.Einheit, &reihe, &achse)) {
        BalkenReihe = b->addSeries(reihe, kBlau, 0);
        // Balken_Werte checks this pointer, so that sampled values never go into a tolerance bar.
        m_messwertBalken = BalkenReihe;
        b->setYTitle(achse);
    }
    b->setXTitle(QStringLiteral("Anzahl [ N ]"));
}

bool Diagramme::Balken_Werte()
{
    Programmzustand &z = m_state;
    BarGraph *b = barWindow()->BarGraph1;
    int n = 0;
    for (double w : z.DiagrammWerte)
        if (w > 0)
            ++n;
    // A scaling of zero or below counts as 1, which keeps the division and the step positive.
    const double skalierung = z.Skalierung > 0 ? z.Skalierung : 1.0;
    const qint64 c = Numbers::roundEven(n / 9.0 / skalierung);
    // For example, 90 positive values at scaling 1 give 90/9 = 10, so every 10th value. Five
    // values give about 0.56, which rounds to 1. The clamp keeps the step at least 1 even for 0
    // values.
    m_balkenschritt = int(std::clamp<qint64>(c, 1, 32767));
    // The step is already updated here, so Balkenschritt changes even when there is no data.
    if (z.MessNr <= 1) {
        m_dialogs.message(QStringLiteral(" Es sind keine Messdaten im Gerät gespeichert !"),
                          QString(), DialogService::Icon::Exclamation, DialogService::Buttons::Ok);
        return false;
    }
    // Only the measured-value series takes the sampled values: with an unknown unit the last
    // bar series is a tolerance bar, which must keep its single value.
    if (BalkenReihe && BalkenReihe == m_messwertBalken) {
        BalkenReihe->removeAllValues();
        // Takes indices step, 2·step and so on, up to the count of positive values and within the
        // array. For example, a step of 10 and 90 values give 9 bars from slots 10 to 90.
        for (int k = m_balkenschritt; k <= n && k < int(z.DiagrammWerte.size());
             k += m_balkenschritt)
            BalkenReihe->addValue(z.DiagrammWerte[size_t(k)]);
    }
    // labelCount follows the longest series, so a graph holding only one-value tolerance bars gets
    // a single label.
    const int labels = b->labelCount();
    for (int i = 1; i <= labels; ++i)
        b->setLabel(i, QString::number(qint64(i) * m_balkenschritt));
    // A long series shows a sample of its values: the chart says which.
    b->setXTitle(m_balkenschritt > 1
                     ? QStringLiteral("Anzahl [ N ] – jeder %1. Wert").arg(m_balkenschritt)
                     : QStringLiteral("Anzahl [ N ]"));
    return true;
}

void Diagramme::Zeichne_Toleranz()
{
    Programmzustand &z = m_state;
    LineGraph *g = lineWindow()->LineGraph1;
    // An online run calls this after every reading; tolerance lines wait for its end.
    if (!z.OnlineAktiv) {
        if (Numbers::isNumeric(z.txtTolmin)) {
            const double t = Numbers::read(z.txtTolmin);
            LinienReihe = g->addSeries(QStringLiteral("Min.Toleranz:"), kRot);
            LinienReihe->addPoint(1, t);
            LinienReihe->addPoint(z.DiagrammAnzahl, t);
        }
        if (Numbers::isNumeric(z.txtTolmax)) {
            const double t = Numbers::read(z.txtTolmax);
            LinienReihe = g->addSeries(QStringLiteral("Max.Toleranz:"), kMagenta);
            LinienReihe->addPoint(1, t);
            LinienReihe->addPoint(z.DiagrammAnzahl, t);
        }
    }
    // Without data, both graphs keep drawing switched off, as Zeichne_Linie left them.
    if (!Balken_Werte())
        return;
    // Switching drawing on performs the single redraw for everything set since the first reading.
    g->setDrawing(true);
    barWindow()->BarGraph1->setDrawing(true);
}

void Diagramme::Reset_Diagramm()
{
    Programmzustand &z = m_state;
    LineGraph *g = lineWindow()->LineGraph1;
    BarGraph *b = barWindow()->BarGraph1;
    g->setDrawing(false);
    b->setDrawing(false);
    z.DiagrammMin = 60000;
    z.DiagrammAnzahl = 0;
    z.DiagrammMax = 0;
    z.DiagrammWerte.fill(0);
    g->removeAllSeries();
    b->removeAllSeries();
    // Cleared so that the next reading 1 creates fresh series, and nothing is added to the removed
    // ones.
    LinienReihe = nullptr;
    BalkenReihe = nullptr;
    m_messwertBalken = nullptr;
    Q_EMIT lineSwitchChecked();
    m_shell.UpdateMenu();
    g->refresh();
    b->refresh();
    // Switching on redraws the now empty graphs.
    g->setDrawing(true);
    b->setDrawing(true);
}

void Diagramme::Form_Unload()
{
    // A window shown after closing is a fresh one, even when the last evaluation left the
    // drawing switched off.
    lineWindow()->LineGraph1->restoreDesignSettings();
    barWindow()->BarGraph1->restoreDesignSettings();
    LinienReihe = nullptr;
    BalkenReihe = nullptr;
    m_messwertBalken = nullptr;
}

void Diagramme::mnuColorSub_Click(int index)
{
    if (index < 0 || index > 5)
        return;
    // Indices 0–2 act on the line graph and 3–5 on the bar graph. The remainder picks background,
    // text or axis, so index 4 is the bar graph's text colour.
    Graph *g = index < 3 ? static_cast<Graph *>(lineWindow()->LineGraph1)
                         : static_cast<Graph *>(barWindow()->BarGraph1);
    const int setting = index % 3;
    const quint32 current = setting == 0   ? g->backColor()
                            : setting == 1 ? g->textColor()
                                           : g->axisColor();
    const std::optional<quint32> chosen = m_dialogs.chooseColor(current);
    // A cancelled dialog leaves the colour as it was.
    if (!chosen)
        return;
    if (setting == 0)
        g->setBackColor(*chosen);
    else if (setting == 1)
        g->setTextColor(*chosen);
    else
        g->setAxisColor(*chosen);
}

void Diagramme::mnuFileSavePictureLine_Click()
{
    SavePicture(lineWindow()->LineGraph1);
}

void Diagramme::mnuFileSavePictureBar_Click()
{
    SavePicture(barWindow()->BarGraph1);
}

void Diagramme::SavePicture(Graph *graph)
{
    DialogService::FileRequest request;
    request.title = QStringLiteral("Save Picture");
    request.filter = QStringLiteral("Bitmaps (*.bmp)");
    request.defaultSuffix = QStringLiteral("bmp");
    request.confirmOverwrite = true;
    // "Path must exist": the dialog refuses a folder that does not exist.
    QString name = m_dialogs.saveFileInExistingFolder(request);
    if (name.isEmpty())
        return;
    // "bild" becomes "bild.bmp". A name with another suffix keeps it, while saveBitmap still
    // writes BMP data.
    if (QFileInfo(name).suffix().isEmpty())
        name += QStringLiteral(".bmp");
    // The error's number and text are reported together with the menu handler's name as the
    // source.
    if (const std::optional<Graph::SaveError> error = graph->saveBitmap(name))
        m_dialogs.Fehlermeldung(error->number, error->text,
                                QStringLiteral("MDIMain.mnuFileSavePicture_Click"));
}
