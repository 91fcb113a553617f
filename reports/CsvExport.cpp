#include "CsvExport.h"

#include "Exportinhalt.h"

#include <QIODevice>

namespace {
const QLatin1String kZeilenende("\r\n");

void zeile(QString &out, std::initializer_list<QString> felder)
{
    bool erstes = true;
    for (const QString &f : felder) {
        if (!erstes)
            out.append(QLatin1Char(';'));
        out.append(CsvExport::feld(f));
        erstes = false;
    }
    out.append(kZeilenende);
}
} // namespace

QString CsvExport::feld(const QString &text)
{
    bool quoten = false;
    for (QChar c : text) {
        if (c == u';' || c == u'"' || c == u'\r' || c == u'\n') {
            quoten = true;
            break;
        }
    }
    if (!quoten)
        return text;
    QString q = text;
    q.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

bool CsvExport::schreiben(QIODevice *out, const Exportinhalt &inhalt)
{
    QString text;
    text.reserve(200 + inhalt.werte.size() * 24);
    for (const Exportinhalt::Feld &f : inhalt.kopf)
        zeile(text, {f.name, f.wert, f.einheit});
    for (const Exportinhalt::Feld &f : inhalt.statistik)
        zeile(text, {f.name, f.wert, f.einheit});
    text.append(kZeilenende);
    zeile(text, {QStringLiteral("Nr"), QStringLiteral("Wert"), QStringLiteral("Einheit"),
                 QStringLiteral("Substrat"), QStringLiteral("Toleranz")});
    for (const Exportinhalt::Messwert &w : inhalt.werte)
        zeile(text, {w.nr, w.wert, w.einheit, w.substrat, w.marke});
    const QByteArray bytes = QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    return out->write(bytes) == bytes.size();
}
