#pragma once

#include "Bibliothek.h"

#include <QString>
#include <QStringList>

#include <memory>

class Clipboard;
class Desktop;
class DialogService;
class Quira;

// The program as it starts with its windows, in this order: the program folder (a new one
// gets its port file and the sample series before anything else writes into it, so that
// the first start of a new user meets no dialog), the series library, the composition and
// the start-up sequence.
class Programmstart {
public:
    // home and library as the options --home and --library give them (empty: the defaults).
    // Tests pass their own dialog service, clipboard and desktop.
    Programmstart(const QString &home, const QString &library, DialogService *dialoge = nullptr,
                  Clipboard *clipboard = nullptr, Desktop *desktop = nullptr);
    ~Programmstart();

    // Begin; once the windows are there, why the library is missing or what a crash left.
    void starten(double startDisplayMs = 2500);

    Quira &quira() { return *m_quira; }
    Bibliothek &bibliothek() { return m_bibliothek; }
    bool mitBibliothek() const { return m_mitBibliothek; }
    // The folder was new: it got a port file and the samples.
    bool neuerOrdner() const { return m_neu; }

    // The sample series shipped with the program, written into mes/Beispiele of a new
    // program folder (names of their resources, ":/beispiele/...").
    static QStringList beispiele();
    // Writes them into the folder; a file already there stays. False when one could not be
    // written.
    static bool beispieleSchreiben(const QString &ordner);

private:
    bool m_neu = false;
    // Declared before the program: it outlives everything that writes to it.
    Bibliothek m_bibliothek;
    bool m_mitBibliothek = false;
    std::unique_ptr<Quira> m_quira;
};
