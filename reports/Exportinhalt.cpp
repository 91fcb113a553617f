#include "Exportinhalt.h"

#include "Numbers.h"
#include "Programmzustand.h"

#include <QFileInfo>

bool Exportinhalt::eintragLesen(const QString &eintrag, Messwert &wert)
{
    const qsizetype doppelpunkt = eintrag.indexOf(QLatin1Char(':'));
    if (doppelpunkt <= 0)
        return false;
    bool zahl = false;
    eintrag.left(doppelpunkt).toLongLong(&zahl);
    if (!zahl)
        return false;
    QStringView rest = QStringView(eintrag).mid(doppelpunkt + 1).trimmed();
    Messwert w;
    w.nr = eintrag.left(doppelpunkt).trimmed();
    if (rest.endsWith(u'<') || rest.endsWith(u'>')) {
        w.marke = rest.right(1).toString();
        rest.chop(1);
    }
    const QList<QStringView> teile = rest.split(u' ', Qt::SkipEmptyParts);
    if (teile.isEmpty())
        return false;
    w.wert = teile.at(0).toString();
    if (teile.size() > 1)
        w.einheit = teile.at(1).toString();
    if (teile.size() > 2)
        w.substrat = teile.at(2).toString();
    wert = w;
    return true;
}

bool Exportinhalt::reiheGeladen(const Programmzustand &z)
{
    Messwert w;
    return !z.stat1Mess.isEmpty() && eintragLesen(z.stat1Mess.first(), w);
}

Exportinhalt Exportinhalt::aus(const Programmzustand &z)
{
    Exportinhalt e;
    e.einheit = z.Einheit.isEmpty() ? z.lblmicron : z.Einheit;
    const QString tolEinheit = z.lblmicron.isEmpty() ? e.einheit : z.lblmicron;
    // A tolerance from a file may hold a decimal point; it is the number the evaluation
    // compares with, written as the program writes numbers.
    const auto toleranz = [](const QString &text) {
        return Numbers::isNumeric(text) ? Numbers::shortest(Numbers::read(text)) : text;
    };
    e.kopf = {
        {QStringLiteral("Kunde"), z.txtEingabe1, {}},
        {QStringLiteral("Titel"), z.txtEingabe2, {}},
        {QStringLiteral("Los-Nr."), z.txtEingabe3, {}},
        {QStringLiteral("Prüfer"), z.txtEingabe4, {}},
        {QStringLiteral("Datum"), z.txtEingabe5, {}},
        {QStringLiteral("Firma"), z.txtEingabe6, {}},
        {QStringLiteral("Min.Toleranz"), toleranz(z.txtTolmin),
         z.txtTolmin.isEmpty() ? QString() : tolEinheit},
        {QStringLiteral("Max.Toleranz"), toleranz(z.txtTolmax),
         z.txtTolmax.isEmpty() ? QString() : tolEinheit},
    };
    const auto mitEinheit = [&e](const QString &text) {
        return text.isEmpty() ? QString() : e.einheit;
    };
    e.statistik = {
        {QStringLiteral("Anzahl"), QString::number(z.StatAnzahl), {}},
        {QStringLiteral("Minimum"), z.MinText, mitEinheit(z.MinText)},
        {QStringLiteral("Maximum"), z.MaxText, mitEinheit(z.MaxText)},
        {QStringLiteral("Mittelwert"), z.MittelText, mitEinheit(z.MittelText)},
        {QStringLiteral("Standardabweichung"), z.StdAbwText, mitEinheit(z.StdAbwText)},
    };
    e.werte.reserve(z.stat1Mess.size());
    for (const QString &eintrag : z.stat1Mess) {
        // The list ends at its first empty entry, as the report text does.
        if (eintrag.isEmpty())
            break;
        Messwert w;
        if (eintragLesen(eintrag, w))
            e.werte.append(w);
    }
    if (!z.stat1MessToolTip.isEmpty())
        e.dateiname = QFileInfo(z.stat1MessToolTip).fileName();
    return e;
}
