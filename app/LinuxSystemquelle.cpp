/*
 * Gathers the facts for the system information on Linux: program and versions, operating system,
 * kernel and machine from uname, the user with the session's groups, and the serial devices.
 * sammeln gives nothing when uname fails. Devices come from the port map, from the ttyUSB and
 * ttyACM names in the device folder and from the links in serial/by-id. They are merged by
 * canonical path, so each device appears once with its other names as aliases. For a device the
 * user cannot read and write, it records whether the device's group is in the running session,
 * only in the account's entries, or in neither.
 */
#include "LinuxSystemquelle.h"

#include "DialogService.h"
#include "MSComm.h"
#include "ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace {
// Falls back to the numeric id when the group has no name entry.
QString gruppenName(gid_t gid)
{
    if (const group *g = ::getgrgid(gid))
        return QString::fromLocal8Bit(g->gr_name);
    return QString::number(gid);
}

std::vector<gid_t> sitzungsGruppen()
{
    // getgroups(0, nullptr) gives the count. A negative error result becomes an empty vector.
    std::vector<gid_t> gids(static_cast<size_t>(std::max(0, int(::getgroups(0, nullptr)))));
    const int n = ::getgroups(int(gids.size()), gids.data());
    gids.resize(static_cast<size_t>(std::max(0, n)));
    // getgroups need not include the effective group, so it is put first when it is missing.
    const gid_t eigene = ::getegid();
    if (std::find(gids.begin(), gids.end(), eigene) == gids.end())
        gids.insert(gids.begin(), eigene);
    return gids;
}

// The groups the account is entered in, as the next login will have them.
std::vector<gid_t> kontoGruppen(const passwd *pw)
{
    if (!pw)
        return {};
    // When 32 slots are too few, getgrouplist fails and stores the needed count in n. The second
    // call uses that count, and a second failure gives no groups.
    int n = 32;
    std::vector<gid_t> gids(static_cast<size_t>(n));
    if (::getgrouplist(pw->pw_name, pw->pw_gid, gids.data(), &n) < 0) {
        gids.resize(static_cast<size_t>(n));
        if (::getgrouplist(pw->pw_name, pw->pw_gid, gids.data(), &n) < 0)
            return {};
    }
    gids.resize(static_cast<size_t>(n));
    return gids;
}

bool enthaelt(const std::vector<gid_t> &gids, gid_t gid)
{
    return std::find(gids.begin(), gids.end(), gid) != gids.end();
}

QString echterPfad(const QString &pfad)
{
    // canonicalFilePath is empty for a path that does not exist, and the path then stands as
    // given.
    const QString c = QFileInfo(pfad).canonicalFilePath();
    return c.isEmpty() ? pfad : c;
}
} // namespace

LinuxSystemquelle::LinuxSystemquelle(std::function<int()> gewaehlterPort,
                                     std::function<PortMap()> portMap, const QString &geraeteOrdner)
    : m_port(std::move(gewaehlterPort)), m_portMap(std::move(portMap)), m_dev(geraeteOrdner)
{
}

std::optional<Systemangaben> LinuxSystemquelle::sammeln()
{
    utsname u{};
    if (::uname(&u) != 0)
        return std::nullopt;

    Systemangaben a;
    a.programm = DialogService::programTitle();
    a.version = QStringLiteral(QUIRA8_VERSION);
    a.programmordner = ProgramFolder::path();
    a.betriebssystem = QSysInfo::prettyProductName();
    a.kernel =
        QString::fromLocal8Bit(u.sysname) + QLatin1Char(' ') + QString::fromLocal8Bit(u.release);
    a.architektur = QString::fromLocal8Bit(u.machine);
    a.qtLaufzeit = QString::fromLatin1(qVersion());
    a.qtErstellt = QStringLiteral(QT_VERSION_STR);

    const passwd *pw = ::getpwuid(::geteuid());
    // Without a passwd entry the name comes from USER, and kontoGruppen gets null and returns no
    // groups.
    a.benutzer = pw ? QString::fromLocal8Bit(pw->pw_name) : qEnvironmentVariable("USER");
    const std::vector<gid_t> sitzung = sitzungsGruppen();
    const std::vector<gid_t> konto = kontoGruppen(pw);
    for (gid_t g : sitzung)
        a.gruppen << gruppenName(g);

    // Both callbacks are optional: without the map no devices are looked up, and without the
    // selector the selected port is not filled in.
    const PortMap map = m_portMap ? m_portMap() : PortMap();
    if (m_port) {
        a.gewaehlterPort = m_port();
        a.gewaehltesGeraet = map.device(a.gewaehlterPort);
    }

    // One entry per device, whatever names it: a port of the map, its own name in the device
    // folder, or a stable name in /dev/serial/by-id.
    QStringList echt; // canonical path of each entry
    // Example: COM5 maps to /dev/ttyUSB0 and the folder later lists /dev/ttyUSB0 as well. The
    // second call finds the same canonical path and returns the existing entry, adding no alias
    // because the name is the same.
    const auto eintrag = [&](const QString &pfad, int com) -> Systemangaben::Schnittstelle * {
        const QString e = echterPfad(pfad);
        const qsizetype i = echt.indexOf(e);
        if (i >= 0) {
            Systemangaben::Schnittstelle &s = a.schnittstellen[i];
            if (s.com == 0 && com > 0)
                s.com = com;
            if (s.geraet != pfad && !s.aliase.contains(pfad))
                s.aliase << pfad;
            return &s;
        }
        Systemangaben::Schnittstelle s;
        s.com = com;
        s.geraet = pfad;
        s.zugriff = ::access(QFile::encodeName(pfad).constData(), R_OK | W_OK) == 0;
        s.gruppe = MSComm::geraeteGruppe(pfad);
        struct stat st {};
        // Membership is worked out only for a device the user cannot use: Ja when the session
        // already has the device's group, Eingetragen when only the account lists it, Nein
        // otherwise.
        if (!s.zugriff && ::stat(QFile::encodeName(pfad).constData(), &st) == 0)
            s.mitglied = enthaelt(sitzung, st.st_gid) ? Systemangaben::Schnittstelle::Mitglied::Ja
                         : enthaelt(konto, st.st_gid)
                             ? Systemangaben::Schnittstelle::Mitglied::Eingetragen
                             : Systemangaben::Schnittstelle::Mitglied::Nein;
        echt << e;
        a.schnittstellen << s;
        return &a.schnittstellen.last();
    };

    // Mapped ports come first, so their entries carry COM numbers. Only paths that exist count.
    for (int n = PortMap::kFirst; n <= PortMap::kLast; ++n) {
        const QString dev = map.device(n);
        if (!dev.isEmpty() && QFileInfo::exists(dev))
            eintrag(dev, n);
    }
    const QDir dev(m_dev);
    // QDir::System is needed because device nodes are not regular files.
    const QStringList namen =
        dev.entryList({QStringLiteral("ttyUSB*"), QStringLiteral("ttyACM*")},
                      QDir::System | QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &name : namen)
        eintrag(dev.filePath(name), 0);
    const QDir byId(dev.filePath(QStringLiteral("serial/by-id")));
    for (const QString &name :
         byId.entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot, QDir::Name)) {
        const QString pfad = byId.filePath(name);
        if (!QFileInfo::exists(pfad))
            continue; // a link left behind by a device that is gone
        // A stable name stands beside the device it points to; alone only when that device
        // is listed nowhere else.
        const qsizetype i = echt.indexOf(echterPfad(pfad));
        if (i >= 0) {
            if (!a.schnittstellen[i].aliase.contains(pfad))
                a.schnittstellen[i].aliase << pfad;
        } else {
            // The canonical path becomes the device's name, and the by-id link is added as its
            // alias.
            eintrag(echterPfad(pfad), 0)->aliase << pfad;
        }
    }
    return a;
}
