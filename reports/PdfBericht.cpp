/*
 * Renders an evaluated series as an A4 PDF at 300 pixels per inch. schreiben runs the layout twice
 * through a Setzer: the first pass has no painter and only moves y and counts page breaks, the
 * second draws and knows the total for the footer. lauf lays out title, header fields, inspection
 * records, statistics, further sections, both diagrams and last the value table. Page breaks
 * depend only on font metrics taken from the writer and on y, never on the painter, so both passes
 * break at the same places. Coordinates are device pixels, y measured from the top of the
 * printable area.
 */
#include "PdfBericht.h"

#include "Achse.h"
#include "Glyphensatz.h"
#include "Graph.h"

#include <QFileDevice>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <cmath>

namespace {
// Device pixels per inch; mm() converts with it, so 10 mm is 10 * 300 / 25.4 ≈ 118 pixels.
constexpr int kAufloesung = 300;
constexpr int kSpalten = 3;
const QColor kSchwarz(0, 0, 0);
const QColor kGrau(90, 90, 90);
const QColor kRot(200, 0, 0);
} // namespace

// Lays the document out page by page. Run once without a painter to count the pages, then
// again with one to draw them: both runs take the same decisions, so "von m" is right.
class PdfBericht::Setzer {
public:
    Setzer(QPdfWriter &writer, QPainter *painter, int seitenGesamt, QString fussLinks,
           QString fussMitte)
        : p(painter), m_writer(writer), m_gesamt(seitenGesamt), m_links(std::move(fussLinks)),
          m_mitte(std::move(fussMitte))
    {
        // The paint rectangle is the page minus its margins, in pixels at this resolution.
        const QRect flaeche = writer.pageLayout().paintRectPixels(kAufloesung);
        breite = flaeche.width();
        // The bottom of the printable area is the footer's.
        m_unten = flaeche.height();
        // Content stops 10 mm above the bottom, leaving that strip to the footer.
        hoehe = m_unten - mm(10);
    }

    double mm(double x) const { return x * kAufloesung / 25.4; }

    // Starts a new page; the footer of the finished one is drawn first.
    void neueSeite()
    {
        // The footer goes on the finished page before the break; in the counting pass no footer is
        // drawn and no page added, only the counter moves.
        fusszeile();
        if (p && !m_writer.newPage())
            ok = false;
        ++seite;
        y = 0;
    }
    // Room for a block of the given height, on a new page when this one is too full.
    void platz(double h)
    {
        // A block at the top of a page (y is 0) stays there even when taller than the page, so an
        // oversized block cannot cause endless breaks.
        if (y > 0 && y + h > hoehe)
            neueSeite();
    }
    // One line of text at x, from the current y on; y moves down by the line's spacing.
    void zeile(const QString &text, const QFont &font, double x = 0, const QColor &farbe = kSchwarz)
    {
        // Metrics of the writer, not of the painter, so both passes measure alike.
        const QFontMetricsF fm(font, &m_writer);
        platz(fm.lineSpacing());
        // Empty text still takes a full line's height.
        if (p && !text.isEmpty()) {
            p->setFont(font);
            p->setPen(farbe);
            p->drawText(QPointF(x, y + fm.ascent()), text);
        }
        y += fm.lineSpacing();
    }
    void abschluss() { fusszeile(); }
    QFontMetricsF metrik(const QFont &font) const { return QFontMetricsF(font, &m_writer); }
    const QPaintDevice *geraet() const { return &m_writer; }

    // Null while counting the pages.
    QPainter *p;
    double breite = 0;
    double hoehe = 0;
    double y = 0;
    // Starts at 1; after the counting pass it holds the number of pages.
    int seite = 1;
    bool ok = true;

private:
    void fusszeile()
    {
        if (!p)
            return;
        const QFont font = PdfBericht::schrift(8);
        const QFontMetricsF fm(font, &m_writer);
        // The footer line sits 1 mm above the bottom of the printable area, its rule 1.5 mm above
        // that.
        const double oben = m_unten - fm.lineSpacing() - mm(1);
        p->setPen(QPen(kGrau, mm(0.2)));
        p->drawLine(QPointF(0, oben - mm(1.5)), QPointF(breite, oben - mm(1.5)));
        p->setFont(font);
        const QRectF zeile(0, oben, breite, fm.lineSpacing());
        // Three texts in one rectangle with different alignments give left, centre and right
        // parts.
        p->drawText(zeile, Qt::AlignLeft | Qt::AlignTop, m_links);
        p->drawText(zeile, Qt::AlignHCenter | Qt::AlignTop, m_mitte);
        p->drawText(zeile, Qt::AlignRight | Qt::AlignTop,
                    QStringLiteral("Seite %1 von %2").arg(seite).arg(m_gesamt));
    }

    QPdfWriter &m_writer;
    int m_gesamt;
    QString m_links, m_mitte;
    double m_unten = 0;
};

PdfBericht::PdfBericht(const Exportinhalt &inhalt) : m_inhalt(inhalt) {}

void PdfBericht::setDiagramme(Graph *linie, Graph *balken)
{
    m_linie = linie;
    m_balken = balken;
}

// The family is looked up once; the first call fixes it for the rest of the program.
QFont PdfBericht::schrift(double punkte, bool fett)
{
    static const QString familie =
        QFontDatabase::families().contains(QStringLiteral("DejaVu Sans"))
            ? QStringLiteral("DejaVu Sans")
            : QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    QFont font(familie);
    font.setPointSizeF(punkte);
    font.setStyleHint(QFont::SansSerif);
    font.setBold(fett);
    return font;
}

QFont PdfBericht::festschrift(double punkte)
{
    static const QString familie =
        QFontDatabase::families().contains(QStringLiteral("DejaVu Sans Mono"))
            ? QStringLiteral("DejaVu Sans Mono")
            : QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
    QFont font(familie);
    font.setPointSizeF(punkte);
    font.setStyleHint(QFont::Monospace);
    return font;
}

bool PdfBericht::schreiben(QIODevice *out)
{
    const QDate datum = m_datum.isValid() ? m_datum : QDate::currentDate();
    const QString name = m_inhalt.dateiname;
    QPdfWriter writer(out);
    writer.setResolution(kAufloesung);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageOrientation(QPageLayout::Portrait);
    // Margins left 20, top 15, right 15, bottom 12 mm.
    writer.setPageMargins(QMarginsF(20, 15, 15, 12), QPageLayout::Millimeter);
    writer.setTitle(name.isEmpty() ? QStringLiteral("Messbericht")
                                   : QStringLiteral("Messbericht ") + name);
    writer.setCreator(QStringLiteral("QUIRA-8 17.2.0"));
    const QString mitte =
        QStringLiteral("Gedruckt am ") + datum.toString(QStringLiteral("dd.MM.yyyy"));

    // A total of 0 does no harm here: without a painter the footer is never drawn.
    Setzer zaehlen(writer, nullptr, 0, name, mitte);
    lauf(zaehlen);
    m_seiten = zaehlen.seite;

    QPainter painter;
    // If painting cannot start, the page count of the counting pass is still kept.
    if (!painter.begin(&writer))
        return false;
    Setzer s(writer, &painter, m_seiten, name, mitte);
    lauf(s);
    // The last page has no following break, so its footer is drawn here.
    s.abschluss();
    const bool ok = painter.end() && s.ok;
    // For a file device its error state is checked too; any other device is judged by the painter
    // alone.
    const auto *datei = qobject_cast<QFileDevice *>(out);
    return ok && (!datei || datei->error() == QFileDevice::NoError);
}

void PdfBericht::lauf(Setzer &s)
{
    const QFont titel = schrift(18, true);
    const QFont unterzeile = schrift(9);
    const QFont ueberschrift = schrift(12, true);
    const QFont text = schrift(10);
    const QFont textFett = schrift(10, true);

    s.zeile(QStringLiteral("QUIRA-8 – Messbericht"), titel);
    s.zeile(QStringLiteral("Statistik-Programm QUIRA- 8, Version 17.2.0"), unterzeile, 0, kGrau);
    s.y += s.mm(6);

    const auto abschnitt = [&](const QString &name) {
        // A heading is moved to the next page when less than 16 mm remain, so it does not end a
        // page alone.
        s.platz(s.mm(16));
        s.y += s.mm(3);
        s.zeile(name, ueberschrift);
        s.y += s.mm(1);
    };
    const auto tabelle = [&](const QList<Exportinhalt::Feld> &felder) {
        for (const Exportinhalt::Feld &f : felder) {
            const double zeileY = s.y;
            s.zeile(f.name + QLatin1Char(':'), textFett);
            const double danach = s.y;
            // The value beside its name, on the same line (or the new page the name went to).
            s.y = danach < zeileY ? 0 : zeileY;
            QString wert = f.wert;
            if (!f.einheit.isEmpty())
                wert += QLatin1Char(' ') + f.einheit;
            s.zeile(wert, text, s.mm(50));
            s.y = danach;
        }
    };

    abschnitt(QStringLiteral("Kopfdaten"));
    tabelle(m_inhalt.kopf);
    // An inspection record belongs on the first page, where the customer looks.
    for (const Abschnitt &a : std::as_const(m_zusatz))
        if (a.blatt)
            blattSetzen(s, a.titel, *a.blatt);
    abschnitt(QStringLiteral("Statistik"));
    tabelle(m_inhalt.statistik);
    for (const Abschnitt &a : std::as_const(m_zusatz)) {
        QStringList zeilen = a.zeilen;
        // With a record only the lines after the first empty line remain, and the first of them
        // becomes the heading; ["a", "", "Kopf", "x"] gives heading "Kopf" and line "x". Without
        // an empty line, or with nothing after it, the section is skipped.
        if (a.blatt) {
            const qsizetype leer = zeilen.indexOf(QString());
            zeilen = leer < 0 ? QStringList() : zeilen.mid(leer + 1);
            if (zeilen.isEmpty())
                continue;
        }
        abschnitt(a.blatt ? zeilen.takeFirst() : a.titel);
        for (const QString &z : std::as_const(zeilen))
            s.zeile(z, a.festbreit ? festschrift(8) : text);
    }

    const auto diagramm = [&](const QString &name, Graph *graph) {
        if (!graph)
            return;
        // Height is 55% of the width.
        const double h = s.breite * 0.55;
        // Heading and graph stay together on one page.
        s.platz(s.mm(4) + s.metrik(ueberschrift).lineSpacing() + h);
        s.y += s.mm(3);
        s.zeile(name, ueberschrift);
        s.y += s.mm(1);
        if (s.p) {
            // Laid out as on a screen 700 pixels wide, so its labels read as they do there.
            const double k = s.breite / 700.0;
            // save and restore keep the transform from reaching later text.
            s.p->save();
            s.p->translate(0, s.y);
            s.p->scale(k, k);
            graph->renderTo(*s.p, QRectF(0, 0, s.breite / k, h / k));
            s.p->restore();
        }
        s.y += h + s.mm(2);
    };
    diagramm(QStringLiteral("Liniendiagramm"), m_linie);
    diagramm(QStringLiteral("Balkendiagramm"), m_balken);

    werteSetzen(s);
}

void PdfBericht::blattSetzen(Setzer &s, const QString &titel, const Pruefblatt &b)
{
    const QFont ueberschrift = schrift(12, true);
    const QFont text = schrift(9);
    const QFont fett = schrift(9, true);
    s.y += s.mm(3);
    s.zeile(titel, ueberschrift);
    s.y += s.mm(1);
    s.zeile(b.titel, fett);
    // Long lines broken to the width at the separator: notes and the verdict at blanks, the
    // inputs between their items.
    const auto absatz = [&](const QString &t, const QFont &font, const QColor &farbe,
                            const QString &trenner = QStringLiteral(" ")) {
        // Greedy wrapping: words join the line while it fits the width; the first word of a line
        // is always taken, so a word wider than the page stands alone on its line.
        const QFontMetricsF fm = s.metrik(font);
        QString zeile;
        for (const QString &wort : t.split(trenner)) {
            const QString laenger = zeile.isEmpty() ? wort : zeile + trenner + wort;
            if (!zeile.isEmpty() && fm.horizontalAdvance(laenger) > s.breite) {
                s.zeile(zeile, font, 0, farbe);
                zeile = wort;
            } else {
                zeile = laenger;
            }
        }
        s.zeile(zeile, font, 0, farbe);
    };
    for (const QString &a : b.angaben)
        absatz(a, text, kSchwarz, QStringLiteral("   "));
    s.y += s.mm(1.5);

    // Tables with a ruled header; the last column, the result, coloured (grey: not judged).
    const auto tabelle = [&](const QList<double> &spalten, const QStringList &kopf,
                             const QList<QStringList> &zeilen,
                             const QList<std::optional<bool>> &erfuellt) {
        // Cells beyond the number of column positions are dropped.
        const qsizetype letzte = spalten.size() - 1;
        const auto tabellenzeile = [&](const QStringList &zellen, const QFont &font, bool ergebnis,
                                       std::optional<bool> ok) {
            // A row never split by a page break; the cells all on the page of the first.
            s.platz(s.metrik(font).lineSpacing());
            const double zeileY = s.y;
            for (qsizetype c = 0; c < zellen.size() && c <= letzte; ++c) {
                s.y = zeileY;
                const bool farbig = ergebnis && c == letzte;
                // Black outside the result column; in it grey for not judged, green for met, red
                // for not met.
                const QColor farbe = !farbig ? kSchwarz
                                     : !ok   ? kGrau
                                     : *ok   ? QColor(0, 120, 0)
                                             : kRot;
                // A judged result is set bold.
                s.zeile(zellen.at(c), farbig && ok ? fett : font, spalten.at(c), farbe);
            }
        };
        // The header row is bold and never coloured.
        tabellenzeile(kopf, fett, false, std::nullopt);
        if (s.p) {
            s.p->setPen(QPen(kGrau, s.mm(0.2)));
            s.p->drawLine(QPointF(0, s.y), QPointF(s.breite, s.y));
        }
        s.y += s.mm(0.8);
        for (qsizetype r = 0; r < zeilen.size(); ++r)
            tabellenzeile(zeilen.at(r), text, true,
                          r < erfuellt.size() ? erfuellt.at(r) : std::nullopt);
        s.y += s.mm(1);
    };
    QList<std::optional<bool>> kriterienOk;
    for (bool ok : b.erfuellt)
        kriterienOk.append(ok);
    // Left edges of the four columns as fractions of the width.
    tabelle({0, s.breite * 0.44, s.breite * 0.68, s.breite * 0.85},
            {QStringLiteral("Kriterium"), QStringLiteral("Wert"), QStringLiteral("Grenze"),
             QStringLiteral("Ergebnis")},
            b.tabelle, kriterienOk);
    for (const QString &e : b.einzelne)
        absatz(e, text, kSchwarz);
    for (const QString &h : b.hinweise)
        absatz(h, text, kGrau);
    if (!b.ergebnis.isEmpty())
        absatz(b.ergebnis, schrift(11, true), b.ergebnisOk ? QColor(0, 120, 0) : kRot);
    // A histogram only when there are judged values.
    if (!b.werte.isEmpty())
        histogrammSetzen(s, b);
    if (!b.punkte.isEmpty()) {
        s.y += s.mm(1);
        tabelle({0, s.breite * 0.27, s.breite * 0.46, s.breite * 0.62, s.breite * 0.85},
                b.punkteKopf, b.punkte, b.punkteErfuellt);
    }
}

void PdfBericht::histogrammSetzen(Setzer &s, const Pruefblatt &b)
{
    // The histogram of the judged values, the limits across it.
    const double h = s.breite * 0.36;
    // Room for the whole histogram and its gap, so it is not split across pages.
    s.platz(h + s.mm(4));
    s.y += s.mm(3);
    const QFont klein = schrift(8);
    const QFontMetricsF fm = s.metrik(klein);
    // The plot area starts 12 mm in for the count labels and leaves 2.5 line spacings below for
    // tick labels and legend.
    const QRectF feld(s.mm(12), s.y, s.breite - s.mm(12), h - 2.5 * fm.lineSpacing());
    if (s.p) {
        QPainter &p = *s.p;
        const auto [lo, hi] = std::minmax_element(b.werte.cbegin(), b.werte.cend());
        double von = *lo, bis = *hi;
        // Equal values get a range around them: 5% of their size, at least 0.001, so 20 gives 19
        // to 21.
        if (bis - von < 1e-9) {
            const double rand = std::max(std::fabs(von) * 0.05, 1e-3);
            von -= rand;
            bis += rand;
        }
        // ceil(log2 n) + 1 classes kept between 5 and 30: 100 values give 7 + 1 = 8.
        const int klassen =
            std::clamp(int(std::ceil(std::log2(double(b.werte.size())))) + 1, 5, 30);
        const double klasse = (bis - von) / klassen;
        QList<int> anzahl(klassen, 0);
        for (double x : b.werte)
            ++anzahl[std::clamp(int((x - von) / klasse), 0, klassen - 1)];
        // The axis also spans every limit line, so lines outside the data stay in the plot.
        double xMin = von, xMax = bis;
        for (const auto &[name, x] : b.linien) {
            xMin = std::min(xMin, x);
            xMax = std::max(xMax, x);
        }
        const auto [achseVon, achseBis, schritt] = Achse::runde(xMin, xMax, *lo >= 0);
        const int stellen = Achse::stellen(schritt);
        // The tallest bar reaches 1/1.1 of the height, leaving a tenth free above it.
        const int nMax = std::max(1, *std::max_element(anzahl.cbegin(), anzahl.cend()));
        const auto px = [&](double x) {
            return feld.left() + (x - achseVon) / (achseBis - achseVon) * feld.width();
        };
        const auto py = [&](double n) { return feld.bottom() - n / (nMax * 1.1) * feld.height(); };
        p.setPen(QPen(QColor(40, 70, 130), s.mm(0.15)));
        p.setBrush(QColor(120, 160, 220));
        // Empty classes draw nothing.
        for (int i = 0; i < klassen; ++i)
            if (anzahl.at(i) > 0)
                p.drawRect(QRectF(QPointF(px(von + i * klasse), py(anzahl.at(i))),
                                  QPointF(px(von + (i + 1) * klasse), feld.bottom())));
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(kSchwarz, s.mm(0.2)));
        p.drawLine(feld.bottomLeft(), feld.bottomRight());
        p.drawLine(feld.bottomLeft(), feld.topLeft());
        p.setFont(klein);
        // The small allowance keeps the last tick when adding the step accumulates rounding error.
        for (double x = achseVon; x <= achseBis + schritt * 1e-6; x += schritt) {
            // Decimal comma for the tick labels.
            const QString t =
                QString::number(x, 'f', stellen).replace(QLatin1Char('.'), QLatin1Char(','));
            p.drawLine(QPointF(px(x), feld.bottom()), QPointF(px(x), feld.bottom() + s.mm(1)));
            p.drawText(
                QPointF(px(x) - fm.horizontalAdvance(t) / 2, feld.bottom() + s.mm(1) + fm.ascent()),
                t);
        }
        p.drawText(QPointF(0, feld.top() + fm.ascent()), QString::number(nMax));
        p.drawText(QPointF(0, feld.bottom()), QStringLiteral("0"));
        const QList<QColor> farben{QColor(0, 128, 0), QColor(120, 0, 160), kRot,
                                   QColor(200, 100, 0)};
        const QString legende = b.werteName + QStringLiteral(" (Anzahl je Klasse) in ") + b.einheit;
        for (qsizetype i = 0; i < b.linien.size(); ++i) {
            // Colours repeat after four limit lines, the fifth taking the first colour again.
            p.setPen(QPen(farben.at(i % farben.size()), s.mm(0.4), Qt::DashLine));
            const double x = px(b.linien.at(i).second);
            p.drawLine(QPointF(x, feld.top()), QPointF(x, feld.bottom()));
        }
        p.setPen(kSchwarz);
        // The legend sits one line below the tick labels.
        p.drawText(QPointF(feld.left(), feld.bottom() + s.mm(1) + fm.lineSpacing() + fm.ascent()),
                   legende);
        // The names of the lines in their colours, after the series name.
        double lx = feld.left() + fm.horizontalAdvance(legende);
        for (qsizetype i = 0; i < b.linien.size(); ++i) {
            lx += fm.horizontalAdvance(QStringLiteral("   "));
            p.setPen(farben.at(i % farben.size()));
            p.drawText(QPointF(lx, feld.bottom() + s.mm(1) + fm.lineSpacing() + fm.ascent()),
                       b.linien.at(i).first);
            lx += fm.horizontalAdvance(b.linien.at(i).first);
        }
    }
    s.y += h + s.mm(2);
}

void PdfBericht::werteSetzen(Setzer &s)
{
    const QFont ueberschrift = schrift(12, true);
    const QFont kopf = schrift(8, true);
    const QFont wertSchrift = schrift(9);
    const QFontMetricsF fm = s.metrik(wertSchrift);
    // Rows are 8% taller than the font's line spacing.
    const double zeilenhoehe = fm.lineSpacing() * 1.08;
    const double spaltenbreite = s.breite / kSpalten;
    // Right edges of number and value, left edges of unit, substrate and mark.
    const double nrRechts = s.mm(10), wertRechts = s.mm(25), einheitX = s.mm(27.5),
                 substratX = s.mm(40), markeX = s.mm(52.5);

    const qsizetype n = m_inhalt.werte.size();
    // Thousands of short texts of a few characters: each is laid out once, and the texts of
    // one colour in a row go out as one piece of text, not one each.
    Glyphensatz kopfSatz(kopf, s.geraet());
    Glyphensatz wertSatz(wertSchrift, s.geraet());
    // The values start on a page of their own unless already at its top.
    if (s.y > 0)
        s.neueSeite();
    s.zeile(QStringLiteral("Messwerte (%1)").arg(n), ueberschrift);
    s.y += s.mm(1);
    qsizetype i = 0;
    while (i < n) {
        const double kopfY = s.y;
        const double oben = kopfY + s.metrik(kopf).lineSpacing() + s.mm(1);
        // As many rows as fit below the header: 3000 pixels of room and rows of 45 give 66.
        const int zeilen = int(std::floor((s.hoehe - oben) / zeilenhoehe));
        // No row fits: break and try again on the new page.
        if (zeilen < 1) {
            s.neueSeite();
            continue;
        }
        // Each column is filled top to bottom before the next, all with the same number of rows on
        // this page.
        for (int spalte = 0; spalte < kSpalten && i < n; ++spalte) {
            const double x0 = spalte * spaltenbreite;
            // Drawing only in the painting pass; the counting pass still advances i through the
            // row loop below.
            if (s.p) {
                QPainter &p = *s.p;
                p.setPen(kSchwarz);
                const double grund = kopfY + s.metrik(kopf).ascent();
                const auto links = [&](double x, const QString &t) {
                    kopfSatz.zeichnen(p, QPointF(x, grund), t);
                };
                const auto rechts = [&](double x, const QString &t) {
                    kopfSatz.zeichnenBis(p, QPointF(x, grund), t);
                };
                rechts(x0 + nrRechts, QStringLiteral("Nr"));
                rechts(x0 + wertRechts, QStringLiteral("Wert"));
                links(x0 + einheitX, QStringLiteral("Einheit"));
                links(x0 + substratX, QStringLiteral("Subst."));
                links(x0 + markeX, QStringLiteral("Tol."));
                // Glyphensatz draws with the pen current at ausgeben, so the header goes out
                // before the pen turns grey for the rule.
                kopfSatz.ausgeben(p);
                p.setPen(QPen(kGrau, s.mm(0.15)));
                p.drawLine(QPointF(x0, oben - s.mm(0.6)),
                           QPointF(x0 + spaltenbreite - s.mm(4), oben - s.mm(0.6)));
            }
            // In the counting pass the loop still advances i, so the same values land on each page
            // in both passes.
            for (int r = 0; r < zeilen && i < n; ++r, ++i) {
                if (!s.p)
                    continue;
                const Exportinhalt::Messwert &w = m_inhalt.werte.at(i);
                QPainter &p = *s.p;
                const QColor &farbe = w.marke.isEmpty() ? kSchwarz : kRot;
                // Pending values go out before the pen changes colour; at the start of a column
                // the pen is still the grey rule pen and must be reset.
                if (r == 0 || p.pen().color() != farbe) {
                    wertSatz.ausgeben(p);
                    p.setPen(farbe);
                }
                const double grund = oben + r * zeilenhoehe + fm.ascent();
                const auto links = [&](double x, const QString &t) {
                    wertSatz.zeichnen(p, QPointF(x, grund), t);
                };
                // Number and value are right-aligned at their edges.
                wertSatz.zeichnenBis(p, QPointF(x0 + nrRechts, grund), w.nr);
                wertSatz.zeichnenBis(p, QPointF(x0 + wertRechts, grund), w.wert);
                links(x0 + einheitX, w.einheit);
                links(x0 + substratX, w.substrat);
                links(x0 + markeX, w.marke);
            }
            // What is left of the column goes out before the next column's rule changes the pen.
            if (s.p)
                wertSatz.ausgeben(*s.p);
        }
        // y moves below the full block of rows; a new page follows only if values remain.
        s.y = oben + zeilen * zeilenhoehe;
        if (i < n)
            s.neueSeite();
    }
}
