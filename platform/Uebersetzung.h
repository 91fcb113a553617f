#pragma once

#include <QString>

// Qt's own texts in German — the standard buttons ("Ja", "Nein", "Abbrechen"), the file,
// colour and print dialogs — whatever language the desktop runs in.
class Uebersetzung {
public:
    // Installs Qt's German catalogue into the running application, makes German the default
    // locale and keeps the dialogs Qt's own (a desktop's native dialogs speak the desktop's
    // language). Call before the first window is built. False, with a warning, when the
    // catalogue is missing: Qt's texts then stay English.
    static bool installieren(const QString &ordner = katalogOrdner());

    // Folder of Qt's catalogues (Debian: qt6-translations-l10n).
    static QString katalogOrdner();
};
