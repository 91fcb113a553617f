#include "ComPortAuswahl.h"

#include "DialogService.h"
#include "MSComm.h"
#include "Numbers.h"
#include "PortMap.h"
#include "ProgramFolder.h"
#include "Programmzustand.h"
#include "RegularFile.h"
#include "Win1252.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

ComPortAuswahl::ComPortAuswahl(Programmzustand &zustand, MSComm &link, DialogService &dialogs,
                               CaptionSetter setCaption)
    : m_z(zustand), m_link(link), m_dialogs(dialogs), m_setCaption(std::move(setCaption))
{
}

void ComPortAuswahl::GetPortFile()
{
    QDir::setCurrent(ProgramFolder::path());
    PortFilePath = ProgramFolder::file(QStringLiteral("Port.txt"));
}

QString ComPortAuswahl::caption(int n)
{
    return QStringLiteral(" QUIRA-8 Version 17.2.0 / Gerät angeschlossen an COM%1").arg(n);
}

std::optional<int> ComPortAuswahl::readPortNumber(QIODevice &dev)
{
    QString line;
    if (!Win1252::readLine(dev, line))
        return std::nullopt;
    const double v = Numbers::read(line);
    if (!(v >= -0.5 && v <= 255.5))
        return std::nullopt;
    const qint64 n = Numbers::roundEven(v);
    if (n < 0 || n > 255)
        return std::nullopt;
    return static_cast<int>(n);
}

bool ComPortAuswahl::readPortFile(const QString &path)
{
    // Only the first line counts. A pipe or a device in the file's place is no port file:
    // it would block the start or be read without end.
    QByteArray bytes;
    if (RegularFile::readHead(path, 4096, bytes) != RegularFile::Status::Ok)
        return false;
    QBuffer f(&bytes);
    f.open(QIODevice::ReadOnly);
    const auto n = readPortNumber(f);
    // The number becomes the program's port only when the link takes it (1..16), so that a
    // bad file never leaves an unusable port behind.
    if (!n || !m_link.setCommPort(*n))
        return false;
    m_z.ComPortNr = static_cast<qint16>(*n);
    return true;
}

void ComPortAuswahl::Lese_ComPort()
{
    GetPortFile();
    if (readPortFile(PortFilePath)) {
        if (m_setCaption)
            m_setCaption(caption(m_z.ComPortNr));
        return;
    }
    DialogService::FileRequest req;
    req.directory = ProgramFolder::path();
    req.filter = QStringLiteral("Port File (*.txt)");
    const QString chosen = m_dialogs.openFile(req);
    if (!chosen.isEmpty()) {
        PortFilePath = chosen;
        if (readPortFile(chosen))
            return;
    }
    if (m_z.ComPortNr >= PortMap::kFirst && m_z.ComPortNr <= PortMap::kLast) {
        m_link.setCommPort(m_z.ComPortNr);
        m_dialogs.message(QStringLiteral("Die Portdatei konnte nicht gelesen werden. Die "
                                         "Schnittstelle bleibt COM%1.")
                              .arg(m_z.ComPortNr));
    } else {
        m_dialogs.message(QStringLiteral("Die Portdatei konnte nicht gelesen werden. Bitte die "
                                         "Schnittstelle im Menü „Schnittstelle“ unter "
                                         "„Schnittstelle wählen“ einstellen."));
    }
}

bool ComPortAuswahl::writePortFile(const QString &path, int n)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(QByteArray::number(n) + "\r\n");
    return f.commit();
}

void ComPortAuswahl::Speichere_ComPort()
{
    GetPortFile();
    if (!writePortFile(PortFilePath, m_z.ComPortNr))
        m_dialogs.message(QStringLiteral("Die Portdatei „%1“ konnte nicht geschrieben werden.")
                              .arg(QDir::toNativeSeparators(PortFilePath)));
    if (m_setCaption)
        m_setCaption(caption(m_z.ComPortNr));
}

ComPortAuswahl::Probe ComPortAuswahl::probe(int n)
{
    if (!m_link.setCommPort(n))
        return Probe::Missing;
    const bool opened = m_link.setPortOpen(true);
    const MSComm::LinkError why = m_link.Fehler();
    m_link.setPortOpen(false);
    if (opened)
        return Probe::Opens;
    switch (why) {
    case MSComm::LinkError::Permission:
        return Probe::NoPermission;
    case MSComm::LinkError::Busy:
        return Probe::Busy;
    default:
        return Probe::Missing;
    }
}

bool ComPortAuswahl::Teste_ComPort(int n)
{
    return probe(n) == Probe::Opens;
}

int ComPortAuswahl::firstPresentPort(const PortMap &map)
{
    for (int n = PortMap::kFirst; n <= PortMap::kLast; ++n)
        if (QFileInfo::exists(map.device(n)))
            return n;
    return 1;
}

bool ComPortAuswahl::createPortFileIfMissing(const PortMap &map)
{
    const QString path = ProgramFolder::file(QStringLiteral("Port.txt"));
    if (QFileInfo::exists(path))
        return false;
    return writePortFile(path, firstPresentPort(map));
}

bool ComPortAuswahl::createPortFileForNewFolder(const PortMap &map)
{
    const QDir dir(ProgramFolder::path());
    const QStringList entries =
        dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QString &name : entries) {
        const bool emptyDefaultFolder =
            (name == QLatin1String("mes") || name == QLatin1String("cal")) &&
            QDir(dir.filePath(name))
                .isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        // A port map placed beforehand (by an administrator, or scripts/demo.sh) is what the
        // port file is made from.
        if (!emptyDefaultFolder && name != QLatin1String("ports.conf"))
            return false;
    }
    return createPortFileIfMissing(map);
}
