#pragma once

#include <QString>

// The folder the program keeps its files in: Port.txt, ports.conf, dummy.mes, mes/ and cal/.
// An installed program cannot write next to its executable, so this is --home DIR,
// else $QUIRA8_HOME, else a per-user data folder.
class ProgramFolder {
public:
    // Resolves and creates the folder (with mes/ and cal/). Call once at start-up;
    // an empty override falls back to the environment and then to the user folder.
    static QString init(const QString &overrideDir = QString());
    static QString path();
    // Absolute path of a file or folder inside the program folder.
    static QString file(const QString &name);
    // Folder of the read-only files shipped with the program (help, pictures).
    static QString dataPath();
};
