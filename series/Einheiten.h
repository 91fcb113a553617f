#pragma once

#include <QString>
#include <QStringView>

#include <algorithm>
#include <optional>

// The thickness units and their exact conversion (1 mil = 25.4 µm, 1 mm = 1000 µm). A field
// strength unit converts to nothing: readings and series of another field unit stay apart.
class Einheiten {
public:
    static bool istSchichtdicke(QStringView einheit)
    {
        return gleich(einheit, u"µm") || gleich(einheit, u"mils") || gleich(einheit, u"mm");
    }
    // Micrometres in one of a thickness unit; 1 for any other.
    static double mikrometer(QStringView einheit)
    {
        if (gleich(einheit, u"mm"))
            return 1000;
        if (gleich(einheit, u"mils"))
            return 25.4;
        return 1;
    }
    // wert in the unit nach; none unless both are the same unit or both thickness units.
    static std::optional<double> umrechnen(double wert, QStringView von, QStringView nach)
    {
        if (gleich(von, nach))
            return wert;
        if (!istSchichtdicke(von) || !istSchichtdicke(nach))
            return std::nullopt;
        return wert * mikrometer(von) / mikrometer(nach);
    }

private:
    // Without the general comparison's call: the parser asks this for every line.
    static bool gleich(QStringView a, QStringView b)
    {
        return a.size() == b.size() && std::equal(a.utf16(), a.utf16() + a.size(), b.utf16());
    }
};
