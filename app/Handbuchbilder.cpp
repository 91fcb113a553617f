/*
 * Makes the manual's pictures by building a whole program instance on substitute dialog, clipboard
 * and desktop objects, filling it with sample data and grabbing each window into a PNG. erzeugen
 * points the program folder at a temporary one first and back at the old one at the end, so the
 * run writes none of the user's files. All windows and services live in an inner block, so they
 * are gone before the folder is switched back. Each window in turn is set up, shown, captured
 * through the bild helper and hidden. Only files that were saved are returned.
 */
#include "Handbuchbilder.h"

#include "ComboPort1.h"
#include "Desktop.h"
#include "HeadlessDialogService.h"
#include "Hilfefenster.h"
#include "Kalibriertransfer.h"
#include "MDIMain.h"
#include "MemoryClipboard.h"
#include "Messreihe.h"
#include "Online1.h"
#include "ProgramFolder.h"
#include "Quira.h"
#include "Start1.h"
#include "Systemangaben.h"
#include "Systemquelle.h"
#include "Texteingabe1Dialog.h"
#include "WordForm1.h"
#include "frmInfo1.h"
#include "frmSysInfo.h"
#include "frmZentraCal1.h"

#include <algorithm>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QWidget>

namespace {
// Reports every address as opened without opening anything, so capturing the help window starts no
// browser.
class StillerDesktop : public Desktop {
public:
    bool openUrl(const QUrl &) override { return true; }
};

// The facts of an example system, so that the picture shows no real machine.
class Beispielsystem : public Systemquelle {
public:
    // Fixed values instead of a query of the machine: two ports, the on-board one listed first,
    // and the selected port 5 agrees with the USB entry's number and device, so the picture shows
    // a consistent selection.
    std::optional<Systemangaben> sammeln() override
    {
        Systemangaben a;
        a.programm = QStringLiteral("Quira - 8");
        a.version = QStringLiteral("17.2.0");
        a.programmordner = QStringLiteral("/home/pruefer/.local/share/quira8");
        a.betriebssystem = QStringLiteral("Debian GNU/Linux 12 (bookworm)");
        a.kernel = QStringLiteral("Linux 6.1.0-25-amd64");
        a.architektur = QStringLiteral("x86_64");
        a.qtLaufzeit = a.qtErstellt = QStringLiteral("6.4.2");
        a.benutzer = QStringLiteral("pruefer");
        a.gruppen = {QStringLiteral("pruefer"), QStringLiteral("cdrom"), QStringLiteral("audio"),
                     QStringLiteral("plugdev")};
        a.gewaehlterPort = 5;
        a.gewaehltesGeraet = QStringLiteral("/dev/ttyUSB0");
        Systemangaben::Schnittstelle usb;
        usb.com = 5;
        usb.geraet = QStringLiteral("/dev/ttyUSB0");
        usb.aliase = {
            QStringLiteral("/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A1B2C3D4-if00-port0")};
        usb.gruppe = QStringLiteral("dialout");
        Systemangaben::Schnittstelle s0;
        s0.com = 1;
        s0.geraet = QStringLiteral("/dev/ttyS0");
        s0.gruppe = QStringLiteral("dialout");
        a.schnittstellen = {s0, usb};
        return a;
    }
};

// Twenty-five readings, each followed by one space except the last. erzeugen splits on a single
// space, so a double space would give an empty reading. 44.6 and 55.9 lie outside the 45 to 55
// tolerance set below.
const QString kReihe = QStringLiteral(
    "48.2 51.5 49.8 52.3 47.1 50.6 53.8 49.2 44.6 51.1 50.2 48.9 52.7 55.9 50.4 49.5 51.8 48.1 "
    "50.9 53.1 47.8 50.0 51.3 49.1 52.0");

// The whole window, or the part of it that the text talks about.
bool speichern(QWidget *w, const QString &datei, const QRect &teil = QRect())
{
    // Runs pending layout and paint events first, so the grab shows the window as it was just set
    // up and not as it was before the last changes.
    QCoreApplication::processEvents();
    const QPixmap bild = teil.isNull() ? w->grab() : w->grab(teil);
    // RGB32 drops any alpha channel. For PNG a quality of 0 asks for the strongest lossless
    // compression. The result is false when the file cannot be written.
    return bild.toImage().convertToFormat(QImage::Format_RGB32).save(datei, "PNG", 0);
}
} // namespace

// In the order in which erzeugen writes them.
QStringList Handbuchbilder::namen()
{
    return {QStringLiteral("hauptfenster.png"),  QStringLiteral("formular.png"),
            QStringLiteral("schnittstelle.png"), QStringLiteral("uebertragung.png"),
            QStringLiteral("online.png"),        QStringLiteral("kalibrierung.png"),
            QStringLiteral("export.png"),        QStringLiteral("info.png"),
            QStringLiteral("systeminfo.png"),    QStringLiteral("hilfe.png")};
}

QStringList Handbuchbilder::erzeugen(const QString &ordner)
{
    QDir().mkpath(ordner);
    const QDir ziel(ordner);
    QStringList geschrieben;
    // Records a path only after a successful save, so the return value lists only the files
    // actually written.
    const auto bild = [&](QWidget *w, const QString &name, const QRect &teil = QRect()) {
        const QString datei = ziel.filePath(name);
        if (speichern(w, datei, teil))
            geschrieben << datei;
    };

    // A program folder of its own, so that the user's files stay as they are.
    const QString vorher = ProgramFolder::path();
    // Deleted when erzeugen returns, which is after the program folder has been set back to
    // vorher.
    QTemporaryDir heim;
    ProgramFolder::init(heim.path());
    {
        HeadlessDialogService dialoge;
        MemoryClipboard ablage;
        StillerDesktop desktop;
        Beispielsystem system;
        Quira q(&dialoge, &ablage, &desktop);
        MDIMain &m = q.main();
        // The work area is given in twips and the window size in pixels. Form_Resize is called
        // directly, so the layout follows the new size before the first grab.
        m.setWorkAreaTwips(QRect(0, 0, 13800, 9600));
        m.resize(920, 640);
        m.show();
        m.Form_Resize();

        Programmzustand &z = q.state;
        z.txtEingabe1 = QStringLiteral("Muster AG");
        z.txtEingabe2 = QStringLiteral("Pulverbeschichtung");
        z.txtEingabe3 = QStringLiteral("2025-0815");
        z.txtEingabe4 = QStringLiteral("A. Prüfer");
        z.txtEingabe5 = QStringLiteral("14.03.2025");
        z.txtEingabe6 = QStringLiteral("Beispiel GmbH");
        z.txtTolmin = QStringLiteral("45");
        z.txtTolmax = QStringLiteral("55");
        QString text;
        // One numbered reading per line, each ending in CR LF. The first line reads "1: 48.2 µm
        // FE".
        const QStringList werte = kReihe.split(QLatin1Char(' '));
        for (int i = 0; i < werte.size(); ++i)
            text += QStringLiteral("%1: %2 µm  FE\r\n").arg(i + 1).arg(werte.at(i));
        // The statistics are reset before the buffer is filled and evaluated, so the picture shows
        // only these readings.
        q.reihe().Reset_Statistic();
        z.Datenpuffer = text;
        q.reihe().Auswerten();
        q.reihe().cmdOK_Click(); // the header block from the fields
        z.Ungespeichert = false;
        bild(&m, QStringLiteral("hauptfenster.png"));

        Texteingabe1Dialog &kopf = q.frmTexteingabe1();
        kopf.show();
        bild(&kopf, QStringLiteral("formular.png"));
        kopf.hide();

        // The probe reports only COM1 and COM5 as present, so the list is the same on every
        // machine.
        ComboPort1 port(q.portAuswahl(), z, q.MSComm1(), &m);
        port.setProbe([](int n) {
            return n == 1 || n == 5 ? ComPortAuswahl::Probe::Opens : ComPortAuswahl::Probe::Missing;
        });
        port.Form_Load();
        port.ComboPort->setCurrentIndex(1);
        port.ComboPort_Click(1);
        bild(&port, QStringLiteral("schnittstelle.png"));
        static_cast<QDialog &>(port).reject();

        // Shown in the middle of a transfer: progress 96 of 300, which is 32 percent, with the
        // device prompt visible.
        Start1 &start = *m.start1();
        start.place(z.Skalierung, m.pxPerTwip());
        start.Picture2->show();
        start.Picture3->hide();
        start.setHinweis(
            QStringLiteral("Am Gerät Taste MENU - Drucken+PC - Senden zum PC drücken!"));
        start.setHinweisSichtbar(true);
        start.setFortschrittMaximum(300);
        start.setFortschritt(96);
        start.setFortschrittSichtbar(true);
        start.show();
        bild(&start, QStringLiteral("uebertragung.png"));
        start.hide();

        Online1 &online = q.online1();
        online.setWert(QStringLiteral("51.3"));
        online.setEinheit(QStringLiteral("µm"));
        // At its full size, as a large screen shows it (the small main window here would
        // give it the little room of its bar diagram).
        online.resize(qRound(5000 / 15.0), qRound(3000 / 15.0));
        online.show();
        bild(&online, QStringLiteral("online.png"));
        online.hide();

        frmZentraCal1 &cal = q.zentraCal1();
        cal.zeigen(KalibrierFenster::Variante::Speichern);
        cal.setText(KalibrierFenster::Feld::CalText1, Kalibriertransfer::ueberschrift());
        cal.setText(KalibrierFenster::Feld::CalText2, QStringLiteral("Folie 50 µm"));
        cal.setText(KalibrierFenster::Feld::CalText3, QStringLiteral("M-0815"));
        cal.setText(KalibrierFenster::Feld::CalText4, QStringLiteral("14.03.2025"));
        cal.setText(KalibrierFenster::Feld::Tip,
                    QStringLiteral("Bitte Kalibrierdaten eingeben - Danach OK anklicken !"));
        bild(&cal, QStringLiteral("kalibrierung.png"));
        cal.hide();

        WordForm1 &export_ = q.wordForm1();
        export_.mnuWord_Click();
        bild(&export_, QStringLiteral("export.png"));
        export_.hide();

        frmInfo1 &info = q.info1();
        // Reads the example system, so no real user, group or device appears in info.png or
        // systeminfo.png.
        info.setSystemquelle(system);
        info.Form_Load();
        info.show();
        bild(&info, QStringLiteral("info.png"));
        info.StartSysInfo();
        // When sysInfo gives null, systeminfo.png is not written and is missing from the result.
        if (frmSysInfo *s = info.sysInfo()) {
            s->resize(std::max(s->width(), 900), s->height()); // the access lines whole
            bild(s, QStringLiteral("systeminfo.png"));
            s->hide();
        }
        info.hide();

        Hilfefenster &hilfe = q.hilfe();
        hilfe.resize(900, 560);
        // If the manual has no anchor for this topic, zeigeThema falls back to the start page.
        hilfe.zeigeThema(30);
        bild(&hilfe, QStringLiteral("hilfe.png"));
        hilfe.hide();
        m.hide();
    }
    // Restored only after the block, so no object of the run still uses the temporary folder.
    ProgramFolder::init(vorher);
    return geschrieben;
}
