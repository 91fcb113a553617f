#include "STMessung.h"

#include "Byteverbindung.h"
#include "DialogService.h"
#include "MSComm.h"
#include "Messreihe.h"
#include "Numbers.h"
#include "OnlineAnzeige.h"
#include "OnlineMessung.h"
#include "Programmzustand.h"
#include "STAnwesenheit.h"
#include "Shell.h"
#include "Verbindungsmodus.h"
#include "Warte.h"

#include <QDeadlineTimer>

#include <cmath>

namespace {
bool ziffer(char c)
{
    return c >= '0' && c <= '9';
}
} // namespace

STMessung::STMessung(Programmzustand &zustand, Messreihe &reihe, Shell &shell,
                     DialogService &dialoge, MSComm &link, OnlineAnzeige &anzeige,
                     OnlineMessung &online)
    : m_z(zustand), m_reihe(reihe), m_shell(shell), m_dialoge(dialoge), m_link(link),
      m_anzeige(anzeige), m_online(online)
{
}

QString STMessung::Satzwert(const QByteArray &satz)
{
    return Numbers::shortest(std::fabs(Numbers::read(QString::fromLatin1(satz.mid(30, 7)))));
}

double STMessung::skaliert(const QString &wert, bool mm)
{
    const double zahl = Numbers::read(wert);
    const qint64 gerundet = Numbers::roundEven(zahl);
    if (mm)
        return static_cast<double>(gerundet) / 100.0;
    if (gerundet < 1000)
        return static_cast<double>(gerundet) / 10.0;
    return static_cast<double>(Numbers::roundEven(zahl / 10.0));
}

QString STMessung::Anzeigetext(double wert)
{
    const QString text = Numbers::shortest(wert);
    const qsizetype komma = text.indexOf(QLatin1Char(','));
    if (komma < 0)
        return text;
    return text.left(komma) + QLatin1Char('.') + text.mid(komma + 1, 2);
}

void STMessung::mnuDisplay_Click()
{
    if (m_laeuft || m_online.laeuft())
        return;
    // The display replaces the series: an unsaved one is offered for saving first.
    if (!m_reihe.Reihe_sichern()) {
        m_shell.MenueFrei();
        return;
    }
    Programmzustand &z = m_z;
    m_shell.MenueGesperrt();
    if (!Verbindungsmodus::ComPort_Binaermodus(m_link)) {
        m_online.portFehlerMelden();
        m_shell.MenueFrei();
        return;
    }
    // The gauge's records at other settings would be garbage.
    if (const QString grund =
            Verbindungsmodus::Einstellungen_setzen(m_link, QStringLiteral("9600,n,8,1"));
        !grund.isEmpty()) {
        m_link.setPortOpen(false);
        Verbindungsmodus::ComPort_Textmodus(m_link, z);
        m_online.portFehlerMelden(grund);
        m_shell.MenueFrei();
        return;
    }
    m_laeuft = true;
    m_gestoppt = false;
    m_link.setDTREnable(true);
    m_link.setRThreshold(25);
    m_anzeige.setHilfethema(kHilfethema);
    z.EinheitMM = false;

    Ende ende = Ende::Stop;
    // Command 41 starts the gauge's records; whatever came within 500 ms means a gauge.
    const bool da = STAnwesenheit::antwortet(m_link, z, m_shell);
    m_shell.MenueGesperrt();
    if (!da) {
        STAnwesenheit::meldeFehlend(m_dialoge);
        Warte(kFehlendMs);
    } else {
        const bool mm =
            m_dialoge.message(
                QStringLiteral("Ist am ZENTRA-GAUGE Gerät die P-22 Sonde angeschlossen?"),
                QStringLiteral("MESSONDE"), DialogService::Icon::Question,
                DialogService::Buttons::YesNo) == DialogService::Answer::Yes;
        z.EinheitMM = mm;
        z.Einheit = mm ? QStringLiteral("mm") : QStringLiteral("µm");
        m_shell.Open_Form();
        // A count left from the last run (it ended with the probe on a surface) would take
        // the first placement too early, or not at all.
        ST_Gleich = 0;
        m_online.laufBeginnen(kHilfethema);
        m_link.setInputLen(1);
        ende = lauf();
    }
    beenden(ende);
    m_laeuft = false;
}

bool STMessung::gestoppt()
{
    // Once seen, a stop holds: the Esc query forgets a key press it has reported.
    if (!m_gestoppt && m_online.stopp())
        m_gestoppt = true;
    return m_gestoppt;
}

bool STMessung::wartenBeendet()
{
    return gestoppt() || m_link.Verbindung_verloren() || !m_link.PortOpen();
}

STMessung::Ende STMessung::lauf()
{
    for (;;) {
        if (gestoppt())
            return Ende::Stop;
        if (m_link.Verbindung_verloren())
            return Ende::Verloren;
        if (!m_link.PortOpen())
            return Ende::Geschlossen; // the program ends and has closed the link
        m_shell.yield();
        m_online.laufZustandHalten();
        m_link.setInputLen(1);
        const QByteArray zeichen = m_link.InputBytes();
        if (zeichen.isEmpty()) {
            m_link.WarteAufEmpfang(OnlineMessung::kWarteMs);
            continue;
        }
        if (zeichen.at(0) == '\n')
            ST_Satz_lesen();
    }
}

void STMessung::ST_Satz_lesen()
{
    const QDeadlineTimer grenze(m_satzMs);
    while (m_link.InBufferCount() < kSatzLaenge) {
        // What came of a record that does not complete stays waiting: the next line feed
        // among it starts the next record.
        if (grenze.hasExpired())
            return;
        m_link.WarteAufEmpfang(5);
        m_shell.yield();
        m_online.laufZustandHalten();
        if (wartenBeendet())
            return;
    }
    m_link.setInputLen(kSatzLaenge);
    const QByteArray satz = m_link.InputBytes();
    m_link.setInputLen(1);
    satzVerarbeiten(satz);
}

void STMessung::satzVerarbeiten(const QByteArray &satz)
{
    Programmzustand &z = m_z;
    const QString wert = Satzwert(satz);
    const bool wiederholt = wert == ST_Vorwert;
    // The count stops at 255 rather than starting over, which would take the same placement
    // again.
    if (wiederholt && ST_Gleich < 255)
        ++ST_Gleich;
    m_anzeige.zeigen();
    QString anzeige;
    if (Numbers::isNumeric(ST_Vorwert)) {
        ST_Wert = skaliert(ST_Vorwert, z.EinheitMM);
        anzeige = Anzeigetext(ST_Wert);
    }
    const char a = satz.size() > 0 ? satz.at(0) : ' ';
    const char b = satz.size() > 1 ? satz.at(1) : ' ';
    if (ziffer(a) && ziffer(b)) {
        // Once per placement: only the record that makes the fifth repetition. The count
        // stays at 5 while the value then drifts; that takes nothing more.
        const bool nehmen = wiederholt && ST_Gleich == kWiederholungen;
        if (a == '1') {
            if (nehmen)
                m_online.messwertEintragen(anzeige + QLatin1Char(' ') + z.Einheit, anzeige);
        } else if (b == '1') {
            if (nehmen)
                m_online.messwertEintragen(
                    Numbers::shortest(ST_Wert) + QLatin1Char(' ') + z.Einheit, anzeige);
        } else if (a == '0' && b == '0') {
            ST_Gleich = 0; // the probe lifted
        }
    }
    m_shell.yield();
    m_anzeige.zeigen();
    m_shell.yield();
    ST_Vorwert = wert;
}

void STMessung::beenden(Ende ende)
{
    Programmzustand &z = m_z;
    m_online.escLoslassenAbwarten();
    m_online.laufHinweiseEnden();
    m_shell.yield();
    // Command 42 stops the gauge's records. A port that has gone, or that the program's end
    // has closed, is not opened again for it.
    if (m_link.PortOpen() && Verbindungsmodus::ComPort_Binaermodus(m_link)) {
        Byteverbindung::Sende_Befehl(m_link, kStopp);
        Warte(kBefehlMs);
    }
    m_link.setRTSEnable(false);
    m_link.setDTREnable(false);
    m_link.setPortOpen(false);
    m_link.setInputMode(MSComm::InputModeKind::Text);
    Verbindungsmodus::ComPort_Textmodus(m_link, z);
    m_shell.Sperre_halten(false);
    m_shell.MenueFrei();
    m_anzeige.verbergen();
    ST_Vorwert.clear();
    z.OnlineAktiv = false;
    z.Einheit.clear();
    m_anzeige.setHilfethema(OnlineMessung::kHilfethema);
    m_shell.yield();
    if (ende == Ende::Verloren)
        m_online.verbindungVerlorenMelden();
    // When the program ends it has asked already.
    if (ende != Ende::Geschlossen)
        m_online.speichernAnbieten();
}
