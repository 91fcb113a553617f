#include "Messreihe.h"

#include "Clipboard.h"
#include "DiagrammZeichner.h"
#include "DialogService.h"
#include "Einheiten.h"
#include "MesDatei.h"
#include "Numbers.h"
#include "ProgramFolder.h"
#include "Programmzustand.h"
#include "RegularFile.h"
#include "Shell.h"
#include "Warte.h"
#include "Win1252.h"
#include "Zeilensuche.h"

#include <QBuffer>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
const QString kCrLf = QStringLiteral("\r\n");
const QString kFilter = QStringLiteral("Messdatenfiles (*.mes)");

bool hatEinheit(const QString &entry)
{
    static const QString units[] = {QStringLiteral("µm"),    QStringLiteral("mils"),
                                    QStringLiteral("mm"),    QStringLiteral("A/cm"),
                                    QStringLiteral("Oe(G)"), QStringLiteral("mT"),
                                    QStringLiteral("kA/m")};
    for (const QString &u : units)
        if (entry.contains(u))
            return true;
    return false;
}

// Equality of short texts without the general comparison's call: this runs several times
// for every line.
bool gleich(QStringView a, QStringView b)
{
    return a.size() == b.size() && std::equal(a.utf16(), a.utf16() + a.size(), b.utf16());
}

bool dickeEinheit(const QString &einheit)
{
    return Einheiten::istSchichtdicke(einheit);
}

// The leading number as instruments write it, with a decimal point.
double leadingPointNumber(const QString &text)
{
    const qsizetype comma = text.indexOf(QLatin1Char(','));
    return Numbers::read(comma < 0 ? QStringView(text) : QStringView(text).left(comma));
}

// R(x) for the diagram range. A value beyond the 32-bit range (the "K" factor on a large
// reading) would wrap round to a nonsense axis; it is held at the edge, one short so "+ 1"
// still fits.
qint32 ganzzahl(double x)
{
    constexpr double kGrenze = std::numeric_limits<qint32>::max() - 1;
    const double r = std::nearbyint(x);
    if (!(r < kGrenze))
        return static_cast<qint32>(kGrenze);
    if (!(r > -kGrenze))
        return static_cast<qint32>(-kGrenze);
    return static_cast<qint32>(r);
}

// Rule F: one decimal from 100 on, else two; at most 8 characters.
QString formatF(double x)
{
    return Numbers::format(x, x >= 100 ? 1 : 2).left(8);
}

// "12.5" -> "12,5", "1.234" -> "1,23".
QString pointToComma(const QString &text)
{
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    if (dot < 0)
        return text;
    return text.left(dot) + QLatin1Char(',') + text.mid(dot + 1, 2);
}

// The part of an entry from its colon on as the series text holds it: at most 20 characters,
// as files have always had it, where that cuts only (into) the tolerance mark. An entry that
// is longer without its mark keeps value, unit and tag whole and drops the mark, which the
// next evaluation sets again; cutting it would lose the unit, and with it the value.
QStringView abDoppelpunkt(QStringView teil)
{
    QStringView ohneMarke = teil;
    if (teil.endsWith(u"     <") || teil.endsWith(u"     >"))
        ohneMarke.chop(6);
    return ohneMarke.size() > 20 ? ohneMarke : teil.left(20);
}

// Whether the line holds the decimal number n directly followed by ":".
bool enthaeltNummer(const QString &line, qint64 n)
{
    char16_t buf[24];
    int len = 0;
    char16_t digits[20];
    int d = 0;
    quint64 u = n < 0 ? 0 - static_cast<quint64>(n) : static_cast<quint64>(n);
    do {
        digits[d++] = static_cast<char16_t>(u'0' + u % 10);
        u /= 10;
    } while (u);
    if (n < 0)
        buf[len++] = u'-';
    while (d)
        buf[len++] = digits[--d];
    buf[len++] = u':';
    return Zeilensuche::contains(line, QStringView(buf, len));
}

DialogService::FileRequest mesRequest(const QString &title)
{
    DialogService::FileRequest req;
    req.title = title;
    const QString folder = ProgramFolder::file(QStringLiteral("mes"));
    QDir().mkpath(folder);
    req.directory = folder;
    req.filter = kFilter;
    req.defaultSuffix = QStringLiteral("mes");
    return req;
}
} // namespace

Messreihe::Messreihe(Programmzustand &zustand, Shell &shell, DialogService &dialoge,
                     Clipboard &clipboard, DiagrammZeichner *zeichner, QObject *parent)
    : QObject(parent), m_z(zustand), m_shell(shell), m_dialoge(dialoge), m_clipboard(clipboard),
      m_zeichner(zeichner)
{
}

// ---- line parser ----

void Messreihe::Zeile_auswerten()
{
    bool numbered = false;
    if (enthaeltNummer(m_z.Rohzeile, m_z.MessNr + 1)) {
        ++m_z.MessNr;
        numbered = true;
    }
    m_z.Einheit_erkennen();
    m_lastRefused = false;
    m_nummerGefunden = numbered;
    Messwert_lesen();
    m_nummerGefunden = false;
    if (m_lastRefused && numbered)
        --m_z.MessNr;
    if (!m_z.MesswertText.isEmpty() && numbered)
        m_z.ListenEintrag = Programmzustand::entryLine(m_z.MessNr, m_z.MesswertText, m_z.Einheit,
                                                       m_z.Rohzeile, m_z.Toleranzmarke);
    // Emptied, not freed: the next line of an evaluation is written into the same buffer.
    m_z.Rohzeile.truncate(0);
}

void Messreihe::Messwert_lesen()
{
    Programmzustand &z = m_z;
    // The value texts below are written into the buffers of the last line's.
    z.MesswertText.truncate(0);

    // All three header labels hold a blank before the colon; value lines do not.
    if (Zeilensuche::contains(z.Rohzeile, u" :")) {
        if (z.Rohzeile.contains(QLatin1String("Date :"))) {
            z.txtEingabe5 = z.Rohzeile.mid(8, 12).trimmed();
            z.Formular_Texteingabe();
        }
        const auto tolerance = [&z](QString &field) {
            const double v = leadingPointNumber(z.Rohzeile.mid(8, 20));
            field = Numbers::shortest(v);
            if (field == QLatin1String("0"))
                field.clear();
            // Sent with the series: they are in its unit, known with its first value.
            z.ToleranzEinheit = z.ReihenEinheit;
            z.Formular_Texteingabe();
        };
        if (z.Rohzeile.contains(QLatin1String("Low  :")))
            tolerance(z.txtTolmin);
        if (z.Rohzeile.contains(QLatin1String("High :")))
            tolerance(z.txtTolmax);
    }

    if (Zeilensuche::contains(z.Rohzeile, u"HOLVAN-SENSIQ"))
        z.EinheitPos = 0;

    // Zeile_auswerten has just found the number in this line.
    if (!(m_nummerGefunden || enthaeltNummer(z.Rohzeile, z.MessNr)) || z.EinheitPos <= 5)
        return;

    const qsizetype colon = z.Rohzeile.indexOf(QLatin1Char(':'));
    // 20 characters, but a number running on beyond them is taken whole: a long value the
    // parser wrote itself (plain digits, no exponent) must read back as the same value.
    const QStringView rest = QStringView(z.Rohzeile).mid(colon + 1);
    qsizetype laenge = qMin<qsizetype>(rest.size(), 20);
    if (laenge < rest.size()) {
        qsizetype anfang = 0;
        while (anfang < laenge && (rest[anfang] == u' ' || rest[anfang] == u'\t'))
            ++anfang;
        qsizetype ende = 0;
        if (anfang < laenge)
            Numbers::read(rest.mid(anfang), &ende);
        laenge = qMax(laenge, anfang + ende);
    }
    z.MesswertText.append(rest.left(laenge));
    if (gleich(z.MesswertText, u"0"))
        z.MesswertText.clear();

    if (dickeEinheit(z.Einheit) && z.MesswertText.contains(QLatin1Char('-')))
        z.MesswertText = QStringLiteral("0.0");

    const double gelesen = std::fabs(Numbers::read(z.MesswertText));
    // Digits beyond the range of any number are no value (they would count as infinity).
    if (!std::isfinite(gelesen)) {
        z.MesswertText.clear();
        return;
    }
    // text: what MesswertText reads as, kept along with it rather than read back each time.
    double text = Numbers::shortest(gelesen, z.MesswertText);
    if (gleich(z.MesswertText, u"0"))
        z.MesswertText = QStringLiteral("0.0");

    double v = text;
    // Millimetres become micrometres on the number as read, before the value is formatted
    // for its unit: formatted first, 0.842 mm would lose its digits (0,8 mm = 800 µm).
    if (!z.EinheitMM && gleich(z.Einheit, u"mm") && Numbers::roundEven(v) <= 660) {
        text = Numbers::shortest(v * 1000, z.MesswertText);
        v = text;
        z.Einheit = QStringLiteral("µm");
    }
    // One series, one unit: a thickness in another unit is converted to the series' unit,
    // anything else would be counted in the wrong unit and is refused.
    const QString reihenEinheit = z.ReihenEinheit.isEmpty() ? z.Einheit : z.ReihenEinheit;
    if (z.Einheit != reihenEinheit) {
        if (!dickeEinheit(z.Einheit) || !dickeEinheit(reihenEinheit)) {
            refuseOtherUnit(z.Einheit, reihenEinheit);
            z.Einheit = reihenEinheit;
            return;
        }
        const double umgerechnet = *Einheiten::umrechnen(v, z.Einheit, reihenEinheit);
        z.Einheit = reihenEinheit;
        if (!std::isfinite(umgerechnet)) {
            z.MesswertText.clear();
            return;
        }
        text = Numbers::shortest(umgerechnet, z.MesswertText);
        v = text;
    }
    const QString &unit = z.Einheit;
    if (gleich(unit, u"mT") || gleich(unit, u"kA/m")) {
        if (v < 1000) {
            text = Numbers::format(v, 2, z.MesswertText);
            v = text;
            if (v >= 100 && v < 1000)
                text = Numbers::format(v, 1, z.MesswertText);
        }
    } else if (gleich(unit, u"mils") || gleich(unit, u"mm")) {
        // A tenth of a mil is 2.54 µm and a tenth of a millimetre 100 µm: the gauge's second
        // decimal is kept, a trailing zero of it dropped (2,10 -> 2,1; 13,00 -> 13,0), so a
        // file's "2,2 mils" reads back as itself.
        if (v < 100) {
            text = Numbers::format(v, 2, z.MesswertText);
            if (z.MesswertText.endsWith(QLatin1Char('0')))
                z.MesswertText.chop(1);
        }
    } else if (gleich(unit, u"µm") || gleich(unit, u"A/cm")) {
        if (v < 100)
            text = Numbers::format(v, 1, z.MesswertText);
    }

    if (z.Rohzeile.contains(QLatin1Char('K'))) {
        const double mal1000 = text * 1000;
        if (!std::isfinite(mal1000)) {
            z.MesswertText.clear();
            return;
        }
        text = Numbers::shortest(mal1000, z.MesswertText);
    }

    if (z.lblmicron.constData() != z.Einheit.constData() || z.lblmicron.size() != z.Einheit.size())
        z.lblmicron = z.Einheit;

    if (gleich(z.MesswertText, u"0")) {
        z.MesswertText = QStringLiteral("0.0");
        text = 0;
    }
    z.MesswertZahl = text;

    if (z.StatAnzahl >= kMaxWerte) {
        refuseBeyondLimit();
        return;
    }
    if (z.ReihenEinheit.isEmpty()) {
        z.ReihenEinheit = z.Einheit;
        toleranzenZurReihe();
    }
    ++z.StatAnzahl;

    z.Toleranzmarke.clear();
    double tol = 0;
    if (toleranz(z.txtTolmin, 0, tol) && tol > z.MesswertZahl)
        z.Toleranzmarke = QStringLiteral("     <");
    if (toleranz(z.txtTolmax, 1, tol) && tol < z.MesswertZahl)
        z.Toleranzmarke = QStringLiteral("     >");

    Statistik_Text();
    Linien_diagramm();
}

void Messreihe::refuseBeyondLimit()
{
    // A full series takes no further value: no entry, no statistics, no drawing.
    m_z.MesswertText.clear();
    m_lastRefused = true;
    if (m_limitReached)
        return;
    m_limitReached = true;
    m_dialoge.message(QStringLiteral("Die Messreihe kann höchstens %1 Messwerte aufnehmen. "
                                     "Es wurden nur die ersten %1 Messwerte übernommen.")
                          .arg(kMaxWerte),
                      QString(), DialogService::Icon::Exclamation, DialogService::Buttons::Ok);
}

void Messreihe::refuseOtherUnit(const QString &einheit, const QString &reihenEinheit)
{
    // The value number stays used: the lines after it carry their own numbers. The next
    // evaluation of the list numbers the values without the gap.
    m_z.MesswertText.clear();
    if (m_otherUnitRefused)
        return;
    m_otherUnitRefused = true;
    hinweisen(QStringLiteral("Messwerte in %1 werden nicht übernommen: die Messreihe ist in %2 "
                             "gemessen.\nSchichtdicken in µm, mils und mm werden in die Einheit "
                             "der Messreihe umgerechnet; Messwerte einer anderen Größe oder "
                             "Einheit gehören in eine eigene Messreihe.")
                  .arg(einheit, reihenEinheit));
}

void Messreihe::hinweisen(const QString &text)
{
    if (m_laufhinweise) {
        m_laufhinweise(text);
        return;
    }
    m_dialoge.message(text, QString(), DialogService::Icon::Exclamation,
                      DialogService::Buttons::Ok);
}

void Messreihe::toleranzenZurReihe()
{
    Programmzustand &z = m_z;
    double wert = 0;
    const bool untere = toleranz(z.txtTolmin, 0, wert);
    const bool obere = toleranz(z.txtTolmax, 1, wert);
    if (!untere && !obere) {
        z.ToleranzEinheit.clear();
        return;
    }
    if (z.ToleranzEinheit.isEmpty() || z.ToleranzEinheit == z.ReihenEinheit) {
        z.ToleranzEinheit = z.ReihenEinheit;
        return;
    }
    QStringList grenzen;
    if (untere)
        grenzen << QStringLiteral("Min. %1").arg(z.txtTolmin);
    if (obere)
        grenzen << QStringLiteral("Max. %1").arg(z.txtTolmax);
    const DialogService::Answer antwort = m_dialoge.message(
        QStringLiteral("Die Toleranzen (%1) wurden für Messwerte in %2 eingegeben, die neue "
                       "Messreihe ist in %3 gemessen.\nSollen die Toleranzen beibehalten "
                       "werden?")
            .arg(grenzen.join(QStringLiteral(", ")), z.ToleranzEinheit, z.ReihenEinheit),
        QStringLiteral("TOLERANZEN"), DialogService::Icon::Question, DialogService::Buttons::YesNo);
    z.ToleranzEinheit = z.ReihenEinheit;
    if (antwort != DialogService::Answer::No)
        return;
    // This is the series' first value: every mark from here on is judged without them.
    z.txtTolmin.clear();
    z.txtTolmax.clear();
    if (!z.Kopftext.isEmpty())
        z.Formular_Texteingabe();
    Q_EMIT headerChanged();
}

// ---- evaluation ----

void Messreihe::Auswerten()
{
    // The same series evaluated again stays the file it came from or was saved as: closing
    // the windows forgets the file, so it is taken across.
    const QString datei = m_z.stat1MessToolTip;
    const QString dateiStatistik = m_z.zeige_statToolTip;
    m_shell.Close_Form();
    m_z.stat1MessToolTip = datei;
    m_z.zeige_statToolTip = dateiStatistik;
    m_shell.MenueGesperrt();
    stat1_Delete();
    stat1_Write();
    if (m_zeichner)
        m_zeichner->Zeichne_Toleranz();
    if (m_z.txtEingabe5.isEmpty()) {
        m_z.txtEingabe5 = QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
    }
    aktualisiereAnzeigen();

    const bool twoValues = m_z.stat1Mess.size() > 1 && !m_z.stat1Mess.at(1).isEmpty();
    if (m_z.OnlineAktiv) {
        m_shell.Open_Form();
    } else {
        if (!twoValues)
            m_dialoge.message(QStringLiteral("Die Einlesedaten sind ungültig!"),
                              QStringLiteral("Daten-Konvertierungsfehler!"),
                              DialogService::Icon::Exclamation, DialogService::Buttons::Ok);
        if (twoValues) {
            m_shell.Open_Form();
        } else {
            m_shell.Close_Form();
            m_z.stat1MessToolTip = datei;
            m_z.zeige_statToolTip = dateiStatistik;
        }
    }
    m_shell.MenueFrei();
    m_shell.yield();
}

void Messreihe::stat1_Delete()
{
    m_z.stat1Mess.clear();
}

void Messreihe::stat1_Write()
{
    Programmzustand &z = m_z;
    z.ListenPos = 0;

    // "dummy.mes" gets the series text for outside programs that read it, whole and in one
    // step. The evaluation takes the text from memory: another process using the same
    // program folder may replace the file at any moment. A name that leads to anything but
    // a regular file (a pipe, a device, a folder) is left alone.
    QByteArray bytes = Win1252::encode(z.Datenpuffer);
    bytes.append("\r\n");
    z.Datenpuffer.clear();
    const QString dummyPfad = ProgramFolder::file(QStringLiteral("dummy.mes"));
    if (RegularFile::replaceAtomically(dummyPfad, bytes))
        Q_EMIT temporaerdateiGeschrieben(dummyPfad);

    const QString eintraege = zeilenAuswerten(bytes);
    bytes.clear();
    berichtSetzen(bericht(eintraege));
    z.Datenpuffer.clear();
}

void Messreihe::berichtSetzen(const QString &text)
{
    m_z.Berichtstext = text;
    m_clipboard.clear();
    m_clipboard.setText(text);
}

QString Messreihe::zeilenAuswerten(const QStringList &lines)
{
    QString eintraege;
    eintraegePlatz(eintraege, lines.size());
    beginneStapel();
    for (const QString &line : lines)
        eineZeileAuswerten(line, eintraege);
    beendeStapel();
    return eintraege;
}

QString Messreihe::zeilenAuswerten(const QByteArray &text)
{
    // Line by line straight from the bytes: a file of millions of short lines never stands
    // in memory as a list of strings. A line ends at CR or CR LF; a lone LF stays in it.
    QString eintraege;
    const char *p = text.constData();
    const qsizetype n = text.size();
    eintraegePlatz(eintraege, text.count('\r') + 1);
    beginneStapel();
    qsizetype start = 0;
    // Each line is decoded into the same buffer.
    QString puffer;
    const auto zeile = [&](qsizetype ende) {
        puffer.resize(ende - start);
        QChar *ziel = puffer.data();
        for (qsizetype i = start; i < ende; ++i)
            *ziel++ = Win1252::decodeByte(static_cast<unsigned char>(p[i]));
        eineZeileAuswerten(puffer, eintraege);
    };
    for (qsizetype i = 0; i < n; ++i) {
        if (p[i] == '\r') {
            zeile(i);
            if (i + 1 < n && p[i + 1] == '\n')
                ++i;
            start = i + 1;
        }
    }
    if (start < n)
        zeile(n);
    beendeStapel();
    return eintraege;
}

void Messreihe::eintraegePlatz(QString &eintraege, qsizetype zeilen)
{
    // Room for the usual entry ("123: 45,6 µm FE" and a mark) at once: grown piece by
    // piece, the text and the list of 10000 entries are copied over and over into fresh
    // pages.
    constexpr qsizetype kZeichenJeEintrag = 28;
    const qsizetype eintraegeHoechstens = qMin<qsizetype>(zeilen, kMaxWerte);
    eintraege.reserve(eintraegeHoechstens * kZeichenJeEintrag);
    m_z.stat1Mess.reserve(eintraegeHoechstens);
}

void Messreihe::beginneStapel()
{
    m_stapel = true;
    m_stapelOffen = false;
}

void Messreihe::beendeStapel()
{
    m_stapel = false;
    if (m_stapelOffen) {
        mittelUndStreuung(m_stapelAnzahl, m_stapelSumme, m_stapelQuadratsumme);
        schreibeStatistikText(m_stapelEinheit, m_stapelTolmin, m_stapelTolmax);
    }
}

void Messreihe::eineZeileAuswerten(const QString &line, QString &eintraege)
{
    Programmzustand &z = m_z;
    z.Rohzeile.truncate(0);
    z.Rohzeile.append(line).append(QLatin1Char(' '));
    z.ListenEintrag.clear();
    Zeile_auswerten();
    if (!z.ListenEintrag.isEmpty()) {
        setListEntry(z.ListenPos, z.ListenEintrag);
        ++z.ListenPos;
        eintraege.append(z.ListenEintrag).append(kCrLf);
    }
}

QString Messreihe::berichtText() const
{
    QString eintraege;
    for (const QString &e : m_z.stat1Mess) {
        if (e.isEmpty())
            break;
        eintraege += e + kCrLf;
    }
    return bericht(eintraege);
}

QString Messreihe::bericht(const QString &eintraege) const
{
    // Written once into a buffer of its final size: an online run writes it at every
    // reading, and a chain of sums would copy the growing text several times over.
    QString text;
    text.reserve(m_z.Kopftext.size() + m_z.zeige_stat.size() + eintraege.size() + 5 * kCrLf.size());
    text.append(m_z.Kopftext).append(kCrLf).append(kCrLf).append(m_z.zeige_stat).append(kCrLf);
    text.append(eintraege).append(kCrLf).append(kCrLf);
    return text;
}

void Messreihe::setListEntry(qsizetype index, const QString &entry)
{
    if (index < 0)
        return;
    while (m_z.stat1Mess.size() < index)
        m_z.stat1Mess.append(QString());
    if (index < m_z.stat1Mess.size())
        m_z.stat1Mess[index] = entry;
    else
        m_z.stat1Mess.append(entry);
}

void Messreihe::listenEintragSetzen(qsizetype index, const QString &entry, bool auswaehlen)
{
    if (index < 0)
        return;
    setListEntry(index, entry);
    Q_EMIT listEntrySet(index, auswaehlen);
}

void Messreihe::Reset_Statistic()
{
    Programmzustand &z = m_z;
    stat1_Delete();
    resetDiagramState();
    if (m_zeichner)
        m_zeichner->Reset_Diagramm();
    z.zeige_stat.clear();
    z.MessNr = 0;
    z.StatQuadratsumme = 0;
    z.StatSumme = 0;
    z.StatMin = 65000;
    z.StatMax = 0;
    z.StatMittel = 0;
    z.StatStdAbw = 0;
    z.StatAnzahl = 0;
    z.EinheitPos = 0;
    z.ListenPos = 0;
    // Texts of an earlier series must not show in the next one.
    z.MinText.clear();
    z.MaxText.clear();
    z.MittelText.clear();
    z.StdAbwText.clear();
    m_limitReached = false;
    m_otherUnitRefused = false;
    z.ReihenEinheit.clear();
    Q_EMIT listChanged();
    Q_EMIT statisticsChanged();
}

void Messreihe::resetDiagramState()
{
    m_z.DiagrammMin = 60000;
    m_z.DiagrammAnzahl = 0;
    m_z.DiagrammMax = 0;
    m_z.DiagrammWerte.fill(0);
}

void Messreihe::Statistik_Text()
{
    Programmzustand &z = m_z;
    const double x = z.MesswertZahl;
    const qint64 n = z.StatAnzahl;
    if (!m_stapel)
        z.zeige_stat.clear();
    z.StatSumme += x;
    z.StatQuadratsumme += x * x;
    // The extremes start from the first value: the reset values 65000 and 0 would leave
    // the minimum of a series at 65000 and more, or the maximum of one of zeros, blank.
    if (n == 1 || x < z.StatMin) {
        z.StatMin = x;
        z.MinText = formatF(x);
    }
    if (n == 1 || x > z.StatMax) {
        z.StatMax = x;
        z.MaxText = formatF(x);
    }
    if (n < 2)
        return;
    if (m_stapel) {
        // Within an evaluation only the last value's figures and text are ever seen:
        // remember what they depend on and work them out once at the end.
        m_stapelOffen = true;
        m_stapelAnzahl = n;
        m_stapelSumme = z.StatSumme;
        m_stapelQuadratsumme = z.StatQuadratsumme;
        // Mostly the very texts of the last value: no copy (and no count of references
        // raised and lowered) then.
        const auto merken = [](QString &ziel, const QString &text) {
            if (ziel.constData() != text.constData() || ziel.size() != text.size())
                ziel = text;
        };
        merken(m_stapelEinheit, z.Einheit);
        merken(m_stapelTolmin, z.txtTolmin);
        merken(m_stapelTolmax, z.txtTolmax);
        return;
    }
    mittelUndStreuung(n, z.StatSumme, z.StatQuadratsumme);
    schreibeStatistikText(z.Einheit, z.txtTolmin, z.txtTolmax);
}

void Messreihe::mittelUndStreuung(qint64 n, double summe, double quadratsumme)
{
    const double anzahl = static_cast<double>(n);
    m_z.StatMittel = summe / anzahl;
    double var = (quadratsumme - summe * summe / anzahl) / (anzahl - 1);
    if (var < 0)
        var = 0;
    m_z.StatStdAbw = std::sqrt(var);
}

void Messreihe::schreibeStatistikText(const QString &einheit, const QString &tolmin,
                                      const QString &tolmax)
{
    Programmzustand &z = m_z;
    z.MittelText = formatF(z.StatMittel);
    if (z.StatStdAbw > 100)
        z.StdAbwText = Numbers::format(std::trunc(z.StatStdAbw), 1);
    else
        z.StdAbwText = Numbers::format(z.StatStdAbw, 2).left(8);

    QString &t = z.zeige_stat;
    t.clear();
    t.reserve(200);
    const auto zeile = [&t, &einheit](QLatin1String label, const QString &wert) {
        t.append(label).append(wert).append(QLatin1Char(' ')).append(einheit).append(kCrLf);
    };
    t.append(QLatin1String("No:        ")).append(QString::number(z.StatAnzahl)).append(kCrLf);
    zeile(QLatin1String("Min:       "), z.MinText);
    zeile(QLatin1String("Max:      "), z.MaxText);
    zeile(QLatin1String("Mean:    "), z.MittelText);
    zeile(QLatin1String("Std.Dev:"), z.StdAbwText);
    double wert = 0;
    if (toleranz(tolmin, 0, wert))
        zeile(QLatin1String("Tol.<:  "), tolmin);
    if (toleranz(tolmax, 1, wert))
        zeile(QLatin1String("Tol.>:  "), tolmax);
}

bool Messreihe::toleranz(const QString &text, int slot, double &wert) const
{
    Toleranz &c = m_tolCache[slot];
    // Mostly the very field of last time, sharing its characters.
    const bool derselbe =
        c.gueltig && c.text.constData() == text.constData() && c.text.size() == text.size();
    if (!derselbe && (!c.gueltig || c.text != text)) {
        c.text = text;
        c.numerisch = Numbers::isNumeric(text);
        c.wert = c.numerisch ? Numbers::read(text) : 0;
        c.gueltig = true;
    }
    wert = c.wert;
    return c.numerisch;
}

void Messreihe::Berechne_MinMax()
{
    Programmzustand &z = m_z;
    const double w = z.DiagrammWert;
    if (z.DiagrammNr > z.DiagrammAnzahl)
        z.DiagrammAnzahl = z.DiagrammNr;
    if (w < z.DiagrammMin) {
        z.DiagrammMin = ganzzahl(w);
        if (z.DiagrammMin > 5)
            z.DiagrammMin = ganzzahl(w - 1);
        if (z.DiagrammMin < 1)
            z.DiagrammMin = 0;
    }
    if (w > z.DiagrammMax)
        z.DiagrammMax = w < 1 ? 1 : ganzzahl(w + 1);
    if (z.DiagrammMax == z.DiagrammMin)
        z.DiagrammMax += 1;
    double tol = 0;
    if (toleranz(z.txtTolmin, 0, tol)) {
        if (tol < z.DiagrammMin)
            z.DiagrammMin = ganzzahl(tol - 2);
    }
    if (toleranz(z.txtTolmax, 1, tol)) {
        if (tol > z.DiagrammMax)
            z.DiagrammMax = ganzzahl(tol + 2);
    }
}

void Messreihe::Linien_diagramm()
{
    // StatAnzahl stops at kMaxWerte.
    m_z.DiagrammNr = static_cast<qint32>(m_z.StatAnzahl);
    m_z.DiagrammWert = m_z.MesswertZahl;
    Berechne_MinMax();
    if (m_zeichner)
        m_zeichner->Zeichne_Linie();
    if (m_z.DiagrammNr >= 0 && m_z.DiagrammNr < static_cast<qint32>(m_z.DiagrammWerte.size()))
        m_z.DiagrammWerte[static_cast<size_t>(m_z.DiagrammNr)] = m_z.DiagrammWert;
}

// ---- value list ----

void Messreihe::stat1_Refresh()
{
    Programmzustand &z = m_z;
    z.Datenpuffer.clear();
    z.ListenPos = 0;
    z.MessNr = 1;
    while (z.ListenPos < z.stat1Mess.size()) {
        const QString &entry = z.stat1Mess.at(z.ListenPos);
        if (entry.isEmpty())
            break;
        if (hatEinheit(entry)) {
            const qsizetype colon = entry.indexOf(QLatin1Char(':'));
            z.Datenpuffer.append(QString::number(z.MessNr))
                .append(abDoppelpunkt(QStringView(entry).mid(qMax<qsizetype>(colon, 0))))
                .append(kCrLf);
            ++z.MessNr;
        }
        ++z.ListenPos;
    }
}

void Messreihe::mnuCopy_Click(int selected)
{
    setInsertEnabled(true);
    m_z.KopieWert =
        selected >= 0 && selected < m_z.stat1Mess.size() ? m_z.stat1Mess.at(selected) : QString();
    m_dialoge.message(QStringLiteral("Messwert wurde kopiert !"), QStringLiteral("KOPIEREN"),
                      DialogService::Icon::None, DialogService::Buttons::Ok);
    m_z.Ungespeichert = true;
}

void Messreihe::mnuDelete_Click(int selected)
{
    // Without a selected entry there is nothing to delete and nothing to ask.
    if (selected < 0 || selected >= m_z.stat1Mess.size())
        return;
    if (m_dialoge.message(QStringLiteral("Möchten Sie diesen Messwert wirklich löschen?"),
                          QStringLiteral("LÖSCHEN"), DialogService::Icon::Question,
                          DialogService::Buttons::YesNo) != DialogService::Answer::Yes)
        return;
    setInsertEnabled(true);
    m_z.OnlineAktiv = false;
    m_z.KopieWert = m_z.stat1Mess.at(selected);
    m_z.stat1Mess[selected] = QStringLiteral("DEL");
    Q_EMIT listChanged();
    Warte(500);
    stat1_Refresh();
    Reset_Statistic();
    Auswerten();
    m_z.Ungespeichert = true;
}

void Messreihe::mnuInsert_Click()
{
    m_z.OnlineAktiv = false;
    m_z.stat1Mess.append(m_z.KopieWert);
    stat1_Refresh();
    Reset_Statistic();
    Auswerten();
    m_z.Ungespeichert = true;
}

bool Messreihe::Reihe_sichern()
{
    if (!m_z.Ungespeichert)
        return true;
    if (m_dialoge.message(QStringLiteral("Möchten Sie Ihre Messwerte speichern ?"),
                          QStringLiteral("SPEICHERN"), DialogService::Icon::Question,
                          DialogService::Buttons::YesNo) == DialogService::Answer::Yes)
        return mnuSpeichern_Click();
    // The user gives the series up; what replaces it is not unsaved work of theirs.
    m_z.Ungespeichert = false;
    return true;
}

bool Messreihe::beforeCloseValueList()
{
    if (!Reihe_sichern())
        return false;
    // Unloading the windows discards the list and the statistics text.
    m_z.stat1Mess.clear();
    m_z.zeige_stat.clear();
    m_z.stat1MessToolTip.clear();
    m_z.zeige_statToolTip.clear();
    setInsertEnabled(false);
    aktualisiereAnzeigen();
    return true;
}

void Messreihe::setInsertEnabled(bool enabled)
{
    if (m_insertEnabled == enabled)
        return;
    m_insertEnabled = enabled;
    Q_EMIT insertEnabledChanged(enabled);
}

void Messreihe::aktualisiereAnzeigen()
{
    Q_EMIT listChanged();
    Q_EMIT statisticsChanged();
    Q_EMIT headerChanged();
}

// ---- header dialog ----

void Messreihe::cmdOK_Click()
{
    Programmzustand &z = m_z;
    if (!z.txtEingabe1.isEmpty())
        z.LoginSucceeded = true;
    if (z.LoginSucceeded)
        z.Formular_Texteingabe();
    // The tolerances are in the unit shown beside them: the series', or the last one's.
    z.ToleranzEinheit = z.ReihenEinheit.isEmpty() ? z.lblmicron : z.ReihenEinheit;
    if (!z.stat1Mess.isEmpty() && !z.stat1Mess.first().isEmpty()) {
        z.txtTolmin = pointToComma(z.txtTolmin);
        z.txtTolmax = pointToComma(z.txtTolmax);
        z.OnlineAktiv = false;
        stat1_Refresh();
        Reset_Statistic();
        Auswerten();
        z.Ungespeichert = true;
    }
    Q_EMIT headerChanged();
}

void Messreihe::cmdCancel_Click()
{
    m_z.LoginSucceeded = false;
}

// ---- files ----

void Messreihe::mnuOpen_Click()
{
    Programmzustand &z = m_z;
    // The file first: cancelling the dialog, or a file that cannot be read, leaves the series
    // as it is. The save question comes only once a file is to replace it.
    const QString path = m_dialoge.openFile(mesRequest(QStringLiteral("Öffnen")));
    if (path.isEmpty())
        return;
    {
        QByteArray bytes;
        if (!lesen(path, bytes))
            return;
    }
    if (!Reihe_sichern())
        return;
    m_shell.Close_Form();
    m_shell.MenueGesperrt();
    Reset_Statistic();
    z.Kopftext.clear();
    z.Rohzeile.clear();
    z.Datenpuffer.clear();
    z.EinheitMM = false;
    // Read again: the save may just have written the series into this very file.
    oeffnen(path);
    m_shell.MenueFrei();
}

bool Messreihe::lesen(const QString &path, QByteArray &bytes)
{
    // Only a regular file, and no more of it than a series can fill: a device such as
    // /dev/zero would otherwise be read until the memory runs out, a pipe wait for ever.
    const RegularFile::Status status = RegularFile::readAll(path, MesDatei::kMaxBytes, bytes);
    if (status == RegularFile::Status::Ok)
        return true;
    const QString name = QDir::toNativeSeparators(path);
    QString text;
    if (status == RegularFile::Status::TooLarge)
        text = QStringLiteral("Die Datei \"%1\" ist zu groß für eine Messdatei (mehr als "
                              "%2 MB) und wird nicht geöffnet.")
                   .arg(name)
                   .arg(MesDatei::kMaxBytes / (1024 * 1024));
    else
        text = QStringLiteral("Die Datei \"%1\" kann nicht geöffnet werden: %2.")
                   .arg(name, RegularFile::grund(path, status, MesDatei::kMaxBytes));
    m_dialoge.message(text, QString(), DialogService::Icon::Exclamation,
                      DialogService::Buttons::Ok);
    return false;
}

bool Messreihe::oeffnen(const QString &path)
{
    Programmzustand &z = m_z;
    QByteArray bytes;
    if (!lesen(path, bytes))
        return false;
    z.Kopftext.clear();
    z.Rohzeile.clear();
    z.Datenpuffer.clear();
    z.EinheitMM = false;
    z.txtEingabe1.clear();
    z.txtEingabe2.clear();
    z.txtEingabe3.clear();
    z.txtEingabe4.clear();
    z.txtEingabe5.clear();
    z.txtEingabe6.clear();
    z.txtTolmin.clear();
    z.txtTolmax.clear();

    {
        // The file's content only until it is in the state: its value lines would otherwise
        // stand in memory through the whole evaluation.
        QBuffer file(&bytes);
        file.open(QIODevice::ReadOnly);
        dateiinhaltSetzen(MesDatei::lesen(&file));
    }

    Auswerten();
    const QString full = QFileInfo(path).absoluteFilePath();
    z.stat1MessToolTip = full;
    z.zeige_statToolTip = full;
    aktualisiereAnzeigen();
    Q_EMIT geoeffnet(full, bytes);
    bytes.clear();
    m_shell.yield();
    return true;
}

void Messreihe::dateiinhaltSetzen(const MesDatei::Inhalt &in)
{
    Programmzustand &z = m_z;
    z.EinheitMM = in.einheitMM;
    z.Kopftext = in.kopftext;
    z.txtEingabe1 = in.felder[0];
    z.txtEingabe2 = in.felder[1];
    z.txtEingabe3 = in.felder[2];
    z.txtEingabe4 = in.felder[3];
    z.txtEingabe5 = in.felder[4];
    z.txtEingabe6 = in.felder[5];
    z.txtTolmin = in.tolmin;
    z.txtTolmax = in.tolmax;
    z.ToleranzEinheit.clear();
    z.Datenpuffer = in.datenpuffer;
}

bool Messreihe::mnuSpeichern_Click()
{
    m_shell.MenueGesperrt();
    stat1_Refresh();
    const QString path = m_dialoge.saveFile(mesRequest(QStringLiteral("Speichern unter")));
    if (path.isEmpty()) {
        m_z.Datenpuffer.clear();
        m_shell.MenueFrei();
        return false;
    }
    if (!speichern(path)) {
        m_z.Datenpuffer.clear();
        m_shell.MenueFrei();
        return false;
    }
    m_shell.MenueFrei();
    return true;
}

bool Messreihe::speichern(const QString &path)
{
    Programmzustand &z = m_z;
    // The old file is replaced only once the new one is complete.
    QSaveFile file(path);
    const QByteArray data = MesDatei::bytes(z.EinheitMM, z.Kopftext, z.Datenpuffer);
    const bool ok = !QFileInfo(path).isDir() && file.open(QIODevice::WriteOnly) &&
                    file.write(data) == data.size() && file.commit();
    if (!ok) {
        // The series stays as it was, and so does its report text on the clipboard, which
        // printing and the Word export still take.
        file.cancelWriting();
        m_dialoge.message(QStringLiteral("Die Datei \"%1\" konnte nicht gespeichert werden. "
                                         "Die Messwerte sind nicht gesichert.")
                              .arg(QDir::toNativeSeparators(path)),
                          QString(), DialogService::Icon::Exclamation, DialogService::Buttons::Ok);
        return false;
    }
    m_clipboard.clear();
    Reset_Statistic();
    Auswerten();
    z.Ungespeichert = false;
    // From now on the series is this file: the report and table proposals take its name.
    const QString full = QFileInfo(path).absoluteFilePath();
    z.stat1MessToolTip = full;
    z.zeige_statToolTip = full;
    aktualisiereAnzeigen();
    Q_EMIT gespeichert(full, data);
    return true;
}
