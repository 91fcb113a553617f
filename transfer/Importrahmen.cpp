#include "Importrahmen.h"

#include "DialogService.h"
#include "EscState.h"
#include "MSComm.h"
#include "MesDatei.h"
#include "Messreihe.h"
#include "Programmzustand.h"
#include "Shell.h"
#include "TransferFenster.h"
#include "Verbindungsmodus.h"
#include "Warte.h"
#include "Win1252.h"

#include <QDeadlineTimer>
#include <QStringList>
#include <QThread>

static_assert(Importrahmen::kMaxZeichen == MesDatei::kMaxBytes);

namespace {
constexpr unsigned char kMikro = 0xB5;
const QString kEnde = QStringLiteral("End");
constexpr char kEndeBytes[] = "End";
} // namespace

Importrahmen::Importrahmen(Programmzustand &zustand, Messreihe &reihe, Shell &shell,
                           DialogService &dialoge, MSComm &link, TransferFenster &fenster)
    : m_z(zustand), m_reihe(reihe), m_shell(shell), m_dialoge(dialoge), m_link(link),
      m_fenster(fenster)
{
}

bool Importrahmen::behalten(const QByteArray &stueck)
{
    if (stueck.isEmpty())
        return true;
    // Noise at the start of a piece drops the piece. How the bytes are cut into reads
    // differs between machines and adapters, so a piece may begin with the unit of a
    // reading in "µm": that one is kept.
    const auto erstes = static_cast<unsigned char>(stueck.at(0));
    return erstes < 127 || erstes == kMikro;
}

// ---- start ----

bool Importrahmen::Startsequenz(const QString &einstellungen, bool einheitMM)
{
    m_ende = Ende::Laeuft;
    m_voll = false;
    // The import replaces the series: an unsaved one is offered for saving first.
    if (!m_reihe.Reihe_sichern()) {
        m_shell.MenueFrei();
        return false;
    }
    Verbindungsmodus::ComPort_Textmodus(m_link, m_z);
    if (!m_link.PortOpen() && !m_link.setPortOpen(true)) {
        QString grund = m_link.Fehlertext();
        if (grund.isEmpty())
            grund = QStringLiteral("Die Schnittstelle COM%1 (%2) kann nicht geöffnet werden.")
                        .arg(m_link.CommPort())
                        .arg(m_link.deviceName());
        nichtGestartet(grund);
        return false;
    }
    if (!einstellen(einstellungen))
        return false;
    // Only now: until here the old series stands, and a save of it must keep its unit.
    m_z.EinheitMM = einheitMM;
    m_shell.Close_Form();
    m_shell.MenueGesperrt();
    m_reihe.Reset_Statistic();
    m_z.Datenpuffer.clear();
    m_link.setRThreshold(kSchwelle);
    // An Esc pressed before the import (to close a message) does not stop it.
    EscState::instance().pressedSinceLastQuery();
    return true;
}

bool Importrahmen::einstellen(const QString &einstellungen)
{
    const QString grund = Verbindungsmodus::Einstellungen_setzen(m_link, einstellungen);
    if (grund.isEmpty())
        return true;
    m_link.setPortOpen(false);
    nichtGestartet(grund);
    return false;
}

void Importrahmen::nichtGestartet(const QString &grund)
{
    m_dialoge.message(grund + QStringLiteral("\nDie Datenübertragung wird nicht gestartet."),
                      QString(), DialogService::Icon::Exclamation, DialogService::Buttons::Ok);
    m_fenster.verbergen();
    m_shell.MenueFrei();
}

// ---- during the exchange ----

bool Importrahmen::gestoppt()
{
    if (m_ende != Ende::Laeuft)
        return true;
    if (m_link.Verbindung_verloren())
        m_ende = Ende::Verloren;
    else if (!m_link.PortOpen())
        m_ende = Ende::Geschlossen;
    else if (EscState::instance().query())
        m_ende = Ende::Esc;
    return m_ende != Ende::Laeuft;
}

void Importrahmen::anhalten()
{
    if (m_ende == Ende::Laeuft)
        m_ende = Ende::Esc;
}

bool Importrahmen::warten(int ms, bool bisDaten)
{
    const QDeadlineTimer frist(ms, Qt::PreciseTimer);
    for (;;) {
        if (gestoppt())
            return false;
        if (bisDaten && m_link.InBufferCount() > 0)
            return true;
        if (frist.hasExpired())
            return true;
        const int schritt = int(qBound(qint64(1), frist.remainingTime(), qint64(kWarteMs)));
        // Waiting on the link returns at once while something waits there.
        if (m_link.InBufferCount() > 0)
            QThread::msleep(static_cast<unsigned long>(schritt));
        else
            m_link.WarteAufEmpfang(schritt);
        m_shell.yield();
    }
}

void Importrahmen::senden(const QByteArray &bytes)
{
    m_link.OutputBytes(bytes);
    m_link.setOutBufferCount(0);
}

void Importrahmen::hinweisZeigen(const QString &text, int hilfethema)
{
    m_fenster.setHinweis(QString());
    m_fenster.setHinweis(text);
    m_fenster.setHilfethema(hilfethema);
    m_fenster.setHinweisSichtbar(true);
    m_fenster.zeigen();
}

void Importrahmen::fortschrittBeginnen(int maximum)
{
    m_fenster.setFortschrittSichtbar(true);
    m_fenster.setBildSichtbar(true);
    m_shell.yield();
    m_fortschritt = 0;
    m_maximum = maximum;
    m_fenster.setFortschrittMaximum(maximum);
    m_fenster.setFortschritt(0);
}

// ---- receiving ----

bool Importrahmen::endeImNeuenText(const QString &puffer, qsizetype gesucht)
{
    return puffer.indexOf(kEnde, qMax<qsizetype>(0, gesucht - 2)) >= 0;
}

void Importrahmen::aufnehmen(const QByteArray &stueck)
{
    if (!behalten(stueck) || m_voll)
        return;
    m_fenster.datenEmpfangen(stueck);
    QString &puffer = m_z.Datenpuffer;
    const qsizetype vorher = puffer.size();
    // No more than a measurement file may hold: an instrument that never sends "End" (or a
    // disturbed line) must not fill the memory. What came up to there is kept.
    const qsizetype platz = kMaxZeichen - vorher;
    if (stueck.size() >= platz) {
        puffer += Win1252::decode(stueck.left(qMax<qsizetype>(platz, 0)));
        m_voll = true;
    } else {
        puffer += Win1252::decode(stueck);
    }
    // "End" anywhere, also across two reads.
    if (endeImNeuenText(puffer, qMin(vorher, m_gesucht)))
        m_endeEmpfangen = true;
    m_gesucht = puffer.size();
    if (stueck.contains('\r'))
        ++m_fortschritt;
    if (m_fortschritt > m_maximum - 1)
        m_fortschritt = 0;
    m_fenster.setFortschritt(m_fortschritt);
}

void Importrahmen::Empfange_Daten(int nachlaufMs)
{
    m_fenster.setFortschrittSichtbar(true);
    m_gesucht = 0;
    m_endeEmpfangen = false;
    m_voll = false;
    m_nachlauf = QDeadlineTimer(0);
    while (!gestoppt()) {
        m_shell.yield();
        // Read only after the receive event: once kSchwelle characters have gathered, every
        // pass reads; after a write or a line error, again once kSchwelle have gathered.
        if (m_link.CommEvent() != MSComm::Event::Receive) {
            // Waiting on the link would return at once for characters below the threshold.
            if (m_link.InBufferCount() > 0)
                QThread::msleep(kWarteMs);
            else
                m_link.WarteAufEmpfang(kWarteMs);
            continue;
        }
        const QByteArray stueck = m_link.InputBytes();
        if (stueck.isEmpty()) {
            m_link.WarteAufEmpfang(kWarteMs);
            continue;
        }
        aufnehmen(stueck);
        if (m_endeEmpfangen || m_voll)
            break;
        // "End" waiting is taken at once, without a yield first.
        if (sammeln(kSammelMs) && m_link.CommEvent() == MSComm::Event::Receive) {
            aufnehmen(m_link.InputBytes());
            if (m_endeEmpfangen || m_voll)
                break;
        }
    }
    // What has arrived is taken, however the loop ended: after Esc, after the adapter went,
    // and also when the last event was no receive event (a modem line changed, a line
    // error) and fewer characters than the threshold came after it.
    if (m_ende != Ende::Geschlossen)
        aufnehmen(m_link.InputBytes());
    // The trailing time runs from here; the line stays up for it. Datenpuffer takes nothing
    // more, so the end step evaluates meanwhile and closes the port once it is over.
    if (m_ende == Ende::Laeuft || m_ende == Ende::Esc)
        m_nachlauf = QDeadlineTimer(nachlaufMs, Qt::PreciseTimer);
}

bool Importrahmen::sammeln(int ms)
{
    // "End" may begin in what was taken last.
    const QByteArray davor = Win1252::encode(m_z.Datenpuffer.right(2));
    // A look every few milliseconds, not at every byte: some adapters hand on a few
    // characters every millisecond.
    const QDeadlineTimer frist(ms, Qt::PreciseTimer);
    while (!frist.hasExpired()) {
        QThread::msleep(static_cast<unsigned long>(
            qBound(qint64(1), frist.remainingTime(), qint64(kSammelBlickMs))));
        if (!m_link.PortOpen())
            return false;
        // The end is not kept waiting.
        const QByteArrayView wartend = m_link.Wartend();
        if (wartend.contains(kEndeBytes) ||
            QByteArray(davor)
                .append(wartend.first(qMin<qsizetype>(wartend.size(), 2)))
                .contains(kEndeBytes))
            return true;
    }
    return false;
}

// ---- the end ----

void Importrahmen::Transfer_Ende()
{
    if (m_ende == Ende::Geschlossen) {
        // The program ends: it has closed the port and asked what there was to ask.
        m_fenster.setFortschrittSichtbar(false);
        m_fenster.setBildSichtbar(false);
        m_fenster.verbergen();
        return;
    }
    m_shell.MenueFrei();
    // With the trailing time still running the port closes after the evaluation; an
    // unplugged adapter or a stop without it closes at once, as before any message.
    const bool nachlauf = m_nachlauf.remainingTimeNSecs() > 0;
    if (!nachlauf)
        leitungAus();
    m_fenster.setHinweis(QString());
    m_fenster.setHilfethema(1);
    m_fenster.setFortschrittSichtbar(false);
    m_fenster.setBildSichtbar(false);
    m_shell.yield();
    if (m_ende == Ende::Verloren)
        m_dialoge.message(m_link.Fehlertext() +
                              QStringLiteral("\nDie Datenübertragung wurde beendet."),
                          QString(), DialogService::Icon::Exclamation, DialogService::Buttons::Ok);
    if (m_voll)
        m_dialoge.message(QStringLiteral("Das Gerät hat mehr als %1 MB gesendet, ohne die "
                                         "Übertragung mit „End“ abzuschließen. Die "
                                         "Datenübertragung wurde beendet; die bis dahin "
                                         "empfangenen Daten werden ausgewertet.")
                              .arg(kMaxZeichen / (1024 * 1024)),
                          QString(), DialogService::Icon::Exclamation, DialogService::Buttons::Ok);
    m_reihe.Auswerten();
    m_z.Einheit.clear();
    // An import that brought no value leaves nothing to save.
    if (!m_z.stat1Mess.isEmpty())
        m_z.Ungespeichert = true;
    // The evaluation took its part of the trailing time: the end comes that much sooner.
    if (nachlauf) {
        Warte(double(m_nachlauf.remainingTimeNSecs()) / 1e6);
        leitungAus();
    }
}

void Importrahmen::leitungAus()
{
    m_nachlauf = QDeadlineTimer(0);
    m_link.setRTSEnable(false);
    m_link.setDTREnable(false);
    m_link.setPortOpen(false);
}
