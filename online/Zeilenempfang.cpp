#include "Zeilenempfang.h"

#include "Win1252.h"

#include <utility>

namespace {
constexpr char kCr = '\r';
constexpr unsigned char kMikro = 0xB5;
const QByteArray kStart("$s$\r");
} // namespace

void Zeilenempfang::beginnen(bool ardaGauge)
{
    m_puffer.clear();
    m_ardaGauge = ardaGauge;
    m_crUmschalter = false;
}

bool Zeilenempfang::verworfen(const QByteArray &chunk)
{
    if (chunk.isEmpty())
        return false;
    const auto erstes = static_cast<unsigned char>(chunk.at(0));
    return erstes >= '{' && erstes != kMikro;
}

QStringList Zeilenempfang::aufnehmen(const QByteArray &chunk)
{
    QStringList zeilen;
    if (m_ardaGauge && chunk.size() == 1 && chunk.at(0) == kCr) {
        m_crUmschalter = !m_crUmschalter;
        if (!m_crUmschalter)
            return zeilen;
    }
    if (verworfen(chunk)) {
        // The carriage return of a dropped chunk still ends the line received so far.
        if (chunk.contains(kCr) && !m_puffer.isEmpty())
            zeilen.append(Win1252::decode(std::exchange(m_puffer, {})));
        return zeilen;
    }
    m_puffer.append(chunk);
    qsizetype anfang = 0;
    for (qsizetype cr = m_puffer.indexOf(kCr); cr >= 0; cr = m_puffer.indexOf(kCr, anfang)) {
        const QByteArray zeile = m_puffer.mid(anfang, cr + 1 - anfang);
        anfang = cr + 1;
        if (!zeile.endsWith(kStart))
            zeilen.append(Win1252::decode(zeile));
    }
    m_puffer.remove(0, anfang);
    return zeilen;
}
