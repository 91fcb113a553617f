#include "Systemangaben.h"

#include <algorithm>

namespace {
// The values in one column, one blank at least after the longest label.
QString zeile(const QString &name, const QString &wert)
{
    return (name + QLatin1Char(':')).leftJustified(21) + wert + QLatin1Char('\n');
}

QString comName(int com)
{
    return com > 0 ? QStringLiteral("COM%1").arg(com) : QStringLiteral("–");
}
} // namespace

QString Systemangaben::text() const
{
    QString t;
    t += QStringLiteral("%1 – System-Informationen\n\n").arg(programm);
    t += zeile(QStringLiteral("Programm"), QStringLiteral("%1, Version %2").arg(programm, version));
    t += zeile(QStringLiteral("Programmordner"), programmordner);
    t += zeile(QStringLiteral("Betriebssystem"), betriebssystem);
    t += zeile(QStringLiteral("Kernel"),
               architektur.isEmpty() ? kernel : QStringLiteral("%1 (%2)").arg(kernel, architektur));
    t += zeile(QStringLiteral("Qt"),
               qtLaufzeit == qtErstellt
                   ? qtLaufzeit
                   : QStringLiteral("%1 (erstellt mit %2)").arg(qtLaufzeit, qtErstellt));
    t += zeile(QStringLiteral("Benutzer"), benutzer);
    t += zeile(QStringLiteral("Gruppen"), gruppen.join(QStringLiteral(", ")));
    t += zeile(QStringLiteral("Gewählter Anschluss"),
               gewaehlterPort > 0
                   ? QStringLiteral("%1 (%2)").arg(comName(gewaehlterPort), gewaehltesGeraet)
                   : QStringLiteral("noch keiner"));

    t += QStringLiteral("\nSerielle Schnittstellen\n");
    if (schnittstellen.isEmpty()) {
        t += QStringLiteral("Keine gefunden. Ist das Gerät oder der USB-Seriell-Adapter "
                            "eingesteckt?\n");
        return t;
    }
    int breite = 0;
    for (const Schnittstelle &s : schnittstellen)
        breite = std::max(breite, int(s.geraet.size()));
    QStringList ohneCom;
    for (const Schnittstelle &s : schnittstellen) {
        t += comName(s.com).leftJustified(6) + s.geraet.leftJustified(breite + 2);
        if (s.zugriff) {
            t += QStringLiteral("Zugriff: ja\n");
        } else if (s.mitglied == Schnittstelle::Mitglied::Eingetragen) {
            t += QStringLiteral("Zugriff: nein – in der Gruppe „%1“ eingetragen, wirksam erst "
                                "nach neuer Anmeldung\n")
                     .arg(s.gruppe);
        } else if (s.mitglied == Schnittstelle::Mitglied::Ja) {
            t += QStringLiteral("Zugriff: nein – trotz der Gruppe „%1“; die Rechte des Geräts "
                                "erlauben kein Lesen und Schreiben\n")
                     .arg(s.gruppe);
        } else {
            t += QStringLiteral("Zugriff: nein – Gruppe „%1“ fehlt: sudo usermod -aG %1 %2, "
                                "danach neu anmelden\n")
                     .arg(s.gruppe, benutzer);
        }
        for (const QString &a : s.aliase)
            t += QString(6, QLatin1Char(' ')) + QStringLiteral("auch: ") + a + QLatin1Char('\n');
        if (s.com == 0)
            ohneCom << s.geraet;
    }
    if (!ohneCom.isEmpty())
        t += QStringLiteral("\nGeräte ohne COM-Namen lassen sich in ports.conf im Programmordner "
                            "einem freien COM-Port zuordnen, z. B. COM3=%1\n")
                 .arg(ohneCom.first());
    return t;
}
