#include "PdfBericht.h"

#include "Graph.h"

#include <QFileDevice>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <cmath>

namespace {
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
        const QRect flaeche = writer.pageLayout().paintRectPixels(kAufloesung);
        breite = flaeche.width();
        // The bottom of the printable area is the footer's.
        m_unten = flaeche.height();
        hoehe = m_unten - mm(10);
    }

    double mm(double x) const { return x * kAufloesung / 25.4; }

    // Starts a new page; the footer of the finished one is drawn first.
    void neueSeite()
    {
        fusszeile();
        if (p && !m_writer.newPage())
            ok = false;
        ++seite;
        y = 0;
    }
    // Room for a block of the given height, on a new page when this one is too full.
    void platz(double h)
    {
        if (y > 0 && y + h > hoehe)
            neueSeite();
    }
    // One line of text at x, from the current y on; y moves down by the line's spacing.
    void zeile(const QString &text, const QFont &font, double x = 0, const QColor &farbe = kSchwarz)
    {
        const QFontMetricsF fm(font, &m_writer);
        platz(fm.lineSpacing());
        if (p && !text.isEmpty()) {
            p->setFont(font);
            p->setPen(farbe);
            p->drawText(QPointF(x, y + fm.ascent()), text);
        }
        y += fm.lineSpacing();
    }
    void abschluss() { fusszeile(); }
    QFontMetricsF metrik(const QFont &font) const { return QFontMetricsF(font, &m_writer); }

    // Null while counting the pages.
    QPainter *p;
    double breite = 0;
    double hoehe = 0;
    double y = 0;
    int seite = 1;
    bool ok = true;

private:
    void fusszeile()
    {
        if (!p)
            return;
        const QFont font = PdfBericht::schrift(8);
        const QFontMetricsF fm(font, &m_writer);
        const double oben = m_unten - fm.lineSpacing() - mm(1);
        p->setPen(QPen(kGrau, mm(0.2)));
        p->drawLine(QPointF(0, oben - mm(1.5)), QPointF(breite, oben - mm(1.5)));
        p->setFont(font);
        const QRectF zeile(0, oben, breite, fm.lineSpacing());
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
    writer.setPageMargins(QMarginsF(20, 15, 15, 12), QPageLayout::Millimeter);
    writer.setTitle(name.isEmpty() ? QStringLiteral("Messbericht")
                                   : QStringLiteral("Messbericht ") + name);
    writer.setCreator(QStringLiteral("QUIRA-8 17.2.0"));
    const QString mitte =
        QStringLiteral("Gedruckt am ") + datum.toString(QStringLiteral("dd.MM.yyyy"));

    Setzer zaehlen(writer, nullptr, 0, name, mitte);
    lauf(zaehlen);
    m_seiten = zaehlen.seite;

    QPainter painter;
    if (!painter.begin(&writer))
        return false;
    Setzer s(writer, &painter, m_seiten, name, mitte);
    lauf(s);
    s.abschluss();
    const bool ok = painter.end() && s.ok;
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
    abschnitt(QStringLiteral("Statistik"));
    tabelle(m_inhalt.statistik);
    for (const Abschnitt &a : std::as_const(m_zusatz)) {
        abschnitt(a.titel);
        for (const QString &z : a.zeilen)
            s.zeile(z, a.festbreit ? festschrift(8) : text);
    }

    const auto diagramm = [&](const QString &name, Graph *graph) {
        if (!graph)
            return;
        const double h = s.breite * 0.55;
        // Heading and graph stay together on one page.
        s.platz(s.mm(4) + s.metrik(ueberschrift).lineSpacing() + h);
        s.y += s.mm(3);
        s.zeile(name, ueberschrift);
        s.y += s.mm(1);
        if (s.p) {
            // Laid out as on a screen 700 pixels wide, so its labels read as they do there.
            const double k = s.breite / 700.0;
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

void PdfBericht::werteSetzen(Setzer &s)
{
    const QFont ueberschrift = schrift(12, true);
    const QFont kopf = schrift(8, true);
    const QFont wertSchrift = schrift(9);
    const QFontMetricsF fm = s.metrik(wertSchrift);
    const double zeilenhoehe = fm.lineSpacing() * 1.08;
    const double spaltenbreite = s.breite / kSpalten;
    // Right edges of number and value, left edges of unit, substrate and mark.
    const double nrRechts = s.mm(10), wertRechts = s.mm(25), einheitX = s.mm(27.5),
                 substratX = s.mm(40), markeX = s.mm(52.5);

    const qsizetype n = m_inhalt.werte.size();
    if (s.y > 0)
        s.neueSeite();
    s.zeile(QStringLiteral("Messwerte (%1)").arg(n), ueberschrift);
    s.y += s.mm(1);
    qsizetype i = 0;
    while (i < n) {
        const double kopfY = s.y;
        const double oben = kopfY + s.metrik(kopf).lineSpacing() + s.mm(1);
        const int zeilen = int(std::floor((s.hoehe - oben) / zeilenhoehe));
        if (zeilen < 1) {
            s.neueSeite();
            continue;
        }
        for (int spalte = 0; spalte < kSpalten && i < n; ++spalte) {
            const double x0 = spalte * spaltenbreite;
            if (s.p) {
                QPainter &p = *s.p;
                const QFontMetricsF km = s.metrik(kopf);
                p.setFont(kopf);
                p.setPen(kSchwarz);
                const double grund = kopfY + km.ascent();
                p.drawText(
                    QPointF(x0 + nrRechts - km.horizontalAdvance(QStringLiteral("Nr")), grund),
                    QStringLiteral("Nr"));
                p.drawText(
                    QPointF(x0 + wertRechts - km.horizontalAdvance(QStringLiteral("Wert")), grund),
                    QStringLiteral("Wert"));
                p.drawText(QPointF(x0 + einheitX, grund), QStringLiteral("Einheit"));
                p.drawText(QPointF(x0 + substratX, grund), QStringLiteral("Subst."));
                p.drawText(QPointF(x0 + markeX, grund), QStringLiteral("Tol."));
                p.setPen(QPen(kGrau, s.mm(0.15)));
                p.drawLine(QPointF(x0, oben - s.mm(0.6)),
                           QPointF(x0 + spaltenbreite - s.mm(4), oben - s.mm(0.6)));
                p.setFont(wertSchrift);
            }
            for (int r = 0; r < zeilen && i < n; ++r, ++i) {
                if (!s.p)
                    continue;
                const Exportinhalt::Messwert &w = m_inhalt.werte.at(i);
                QPainter &p = *s.p;
                p.setPen(w.marke.isEmpty() ? kSchwarz : kRot);
                const double grund = oben + r * zeilenhoehe + fm.ascent();
                p.drawText(QPointF(x0 + nrRechts - fm.horizontalAdvance(w.nr), grund), w.nr);
                p.drawText(QPointF(x0 + wertRechts - fm.horizontalAdvance(w.wert), grund), w.wert);
                p.drawText(QPointF(x0 + einheitX, grund), w.einheit);
                if (!w.substrat.isEmpty())
                    p.drawText(QPointF(x0 + substratX, grund), w.substrat);
                if (!w.marke.isEmpty())
                    p.drawText(QPointF(x0 + markeX, grund), w.marke);
            }
        }
        s.y = oben + zeilen * zeilenhoehe;
        if (i < n)
            s.neueSeite();
    }
}
