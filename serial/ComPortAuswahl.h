#pragma once

#include <QString>
#include <functional>
#include <optional>

class DialogService;
class MSComm;
class PortMap;
class Programmzustand;
class QIODevice;

// The port number of the program: read from and written to "Port.txt" in the program
// folder, shown in the main window's caption. (The port dialog finds ports with Portsuche,
// without opening them.)
class ComPortAuswahl {
public:
    using CaptionSetter = std::function<void(const QString &)>;
    enum class Probe { Opens, Missing, NoPermission, Busy };

    ComPortAuswahl(Programmzustand &zustand, MSComm &link, DialogService &dialogs,
                   CaptionSetter setCaption);

    // Full path of the port file; after the fallback dialog of Lese_ComPort the chosen file.
    QString PortFilePath;

    void GetPortFile();
    // Start-up: port file → ComPortNr, the link's port, the caption. A missing or unusable
    // file leads to the open dialog "Port File (*.txt)"; if that fails too, the port stays
    // and the user is told.
    void Lese_ComPort();
    // Writes ComPortNr into the port file and sets the caption.
    void Speichere_ComPort();
    // Opens and closes port n (the link keeps n as its port number); true when it opened.
    bool Teste_ComPort(int n);
    // The same probe, telling why a port did not open.
    Probe probe(int n);

    // " QUIRA-8 Version 17.2.0 / Gerät angeschlossen an COMn".
    static QString caption(int n);
    // Port number from the first line: leading blanks skipped, anything after the number
    // ignored, a fraction rounded half to even; none when there is no line or the number
    // is outside 0..255.
    static std::optional<int> readPortNumber(QIODevice &dev);
    // First port 1..16 whose device exists, else 1.
    static int firstPresentPort(const PortMap &map);
    // A new program folder gets a port file holding firstPresentPort(), so the first start
    // does not meet the fallback dialog. Does nothing when the file exists; true when it
    // was written.
    static bool createPortFileIfMissing(const PortMap &map);
    // The same, but only for a program folder that holds nothing yet besides the empty
    // folders mes/ and cal/ and a port map (ports.conf); a port file missing from a used
    // folder still leads to the fallback dialog of Lese_ComPort. Call it before anything
    // else writes into the folder (the library's files would make it a used one).
    static bool createPortFileForNewFolder(const PortMap &map);

private:
    bool readPortFile(const QString &path);
    static bool writePortFile(const QString &path, int n);

    Programmzustand &m_z;
    MSComm &m_link;
    DialogService &m_dialogs;
    CaptionSetter m_setCaption;
};
