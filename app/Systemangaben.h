#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// What the system-information window shows and copies: what support asks first about a
// program that cannot reach its instrument.
struct Systemangaben {
    struct Schnittstelle {
        int com = 0;          // the COM port that names the device, 0: none does
        QString geraet;       // the device as the port map or /dev names it
        QStringList aliase;   // other names of the same device (/dev/serial/by-id/...)
        bool zugriff = false; // the user may open it for reading and writing
        QString gruppe;       // the group owning the device
        // Whether the user belongs to that group: not at all, entered in the account but
        // not yet in this session (which began before), or in this session too.
        enum class Mitglied { Nein, Eingetragen, Ja };
        Mitglied mitglied = Mitglied::Nein;
    };

    QString programm; // "Quira - 8"
    QString version;  // "17.2.0"
    QString programmordner;
    QString betriebssystem;
    QString kernel;
    QString architektur;
    QString qtLaufzeit;
    QString qtErstellt;
    QString benutzer;
    QStringList gruppen; // groups of this session
    int gewaehlterPort = 0;
    QString gewaehltesGeraet;
    QList<Schnittstelle> schnittstellen;

    // The whole as text, one fact a line; the window shows it and the copy button copies it.
    QString text() const;
};
