#include "Reihendaten.h"

#include "HeadlessDialogService.h"
#include "HeadlessShell.h"
#include "MemoryClipboard.h"
#include "MesDatei.h"
#include "Messreihe.h"
#include "Programmzustand.h"

#include <QBuffer>
#include <QDate>
#include <QRegularExpression>

namespace {
Reihendaten auswerten(Programmzustand &z, const QByteArray &mes)
{
    HeadlessShell shell(false); // no yield: the library evaluates inside whatever runs
    HeadlessDialogService dialoge;
    MemoryClipboard clipboard;
    Messreihe reihe(z, shell, dialoge, clipboard, nullptr);

    QByteArray kopie = mes;
    QBuffer datei(&kopie);
    datei.open(QIODevice::ReadOnly);
    const MesDatei::Inhalt in = MesDatei::lesen(&datei);
    reihe.dateiinhaltSetzen(in);
    reihe.Reset_Statistic();
    reihe.Auswerten();

    Reihendaten d;
    d.mes = mes;
    for (int i = 0; i < 6; ++i)
        d.felder[i] = in.felder[i];
    d.tolmin = in.tolmin;
    d.tolmax = in.tolmax;
    d.kopftext = in.kopftext;
    d.einheitMM = in.einheitMM;
    d.einheit = z.Einheit;
    d.anzahl = z.StatAnzahl;
    d.mittel = z.StatAnzahl >= 2 ? z.StatMittel : (z.StatAnzahl == 1 ? z.StatMin : 0);
    d.minimum = z.StatAnzahl > 0 ? z.StatMin : 0;
    d.maximum = z.StatAnzahl > 0 ? z.StatMax : 0;
    d.stdabw = z.StatStdAbw;
    d.mittelText = z.StatAnzahl == 1 ? z.MinText : z.MittelText;
    d.minText = z.MinText;
    d.maxText = z.MaxText;
    d.stdabwText = z.StdAbwText;
    d.messdatum = Reihendaten::messdatumAus(d.felder[4]);
    d.meldungen = dialoge.messages;
    return d;
}
} // namespace

QString Reihendaten::messdatumAus(const QString &datum)
{
    static const QRegularExpression muster(
        QStringLiteral("^(\\d{1,2})\\.(\\d{1,2})\\.(\\d{2}|\\d{4})$"));
    const QRegularExpressionMatch m = muster.match(datum.trimmed());
    if (!m.hasMatch())
        return QString();
    int jahr = m.captured(3).toInt();
    if (m.captured(3).size() == 2) {
        jahr += 2000;
        if (jahr > QDate::currentDate().year() + 1)
            jahr -= 100;
    }
    const QDate d(jahr, m.captured(2).toInt(), m.captured(1).toInt());
    return d.isValid() ? d.toString(Qt::ISODate) : QString();
}

Reihendaten Reihendaten::ausMes(const QByteArray &mes)
{
    Programmzustand z;
    return auswerten(z, mes);
}

Reihendaten Reihendaten::ausZustand(const Programmzustand &zustand)
{
    Programmzustand kopie = zustand;
    HeadlessShell shell(false); // no yield: the library evaluates inside whatever runs
    HeadlessDialogService dialoge;
    MemoryClipboard clipboard;
    QByteArray mes;
    {
        Messreihe reihe(kopie, shell, dialoge, clipboard, nullptr);
        reihe.stat1_Refresh();
        mes = MesDatei::bytes(kopie.EinheitMM, kopie.Kopftext, kopie.Datenpuffer);
    }
    Programmzustand frisch;
    return auswerten(frisch, mes);
}

Reihendaten Reihendaten::ausEintraegen(const QString &kopftext, bool einheitMM,
                                       const QStringList &eintraege)
{
    Programmzustand z;
    z.Kopftext = kopftext;
    z.EinheitMM = einheitMM;
    z.stat1Mess = eintraege;
    return ausZustand(z);
}
