#include "AbgeschnitteneTexte.h"
#include "MemoryClipboard.h"
#include "ScriptedDialogService.h"
#include "Systemquelle.h"
#include "frmSysInfo.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace {
class Quelle : public Systemquelle {
public:
    std::optional<Systemangaben> antwort;
    std::optional<Systemangaben> sammeln() override { return antwort; }
};

Systemangaben mitGeraet(bool zugriff)
{
    Systemangaben a;
    a.programm = QStringLiteral("Quira - 8");
    a.version = QStringLiteral("17.2.0");
    a.benutzer = QStringLiteral("anna");
    Systemangaben::Schnittstelle s;
    s.com = 5;
    s.geraet = QStringLiteral("/dev/ttyUSB0");
    s.zugriff = zugriff;
    s.gruppe = QStringLiteral("dialout");
    a.schnittstellen << s;
    return a;
}
} // namespace

// The system-information window: shows the facts, gathers them again, copies them as text.
class tst_frmSysInfo : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void showsFacts();
    void refreshAfterPlugging();
    void refreshNotAvailableKeepsFacts();
    void copiesAllAsText();
    void noTextCut();
};

void tst_frmSysInfo::showsFacts()
{
    Quelle q;
    q.antwort = mitGeraet(false);
    ScriptedDialogService dialogs;
    MemoryClipboard clip;
    frmSysInfo w(q, dialogs, clip);
    QVERIFY(w.aktualisieren());
    QCOMPARE(w.text(), mitGeraet(false).text());
    QVERIFY(w.text().contains(QStringLiteral("sudo usermod -aG dialout anna")));
    QVERIFY(w.txtInfo->isReadOnly());
    QCOMPARE(w.windowTitle(), QStringLiteral("Quira - 8 - System-Informationen"));
    QVERIFY(dialogs.calls.isEmpty());
}

void tst_frmSysInfo::refreshAfterPlugging()
{
    Quelle q;
    q.antwort = Systemangaben();
    q.antwort->benutzer = QStringLiteral("anna");
    ScriptedDialogService dialogs;
    MemoryClipboard clip;
    frmSysInfo w(q, dialogs, clip);
    w.aktualisieren();
    QVERIFY(w.text().contains(QStringLiteral("Keine gefunden")));
    q.antwort = mitGeraet(true);
    w.cmdAktualisieren->click();
    QVERIFY(w.text().contains(QStringLiteral("/dev/ttyUSB0")));
    QVERIFY(!w.text().contains(QStringLiteral("Keine gefunden")));
}

void tst_frmSysInfo::refreshNotAvailableKeepsFacts()
{
    Quelle q;
    q.antwort = mitGeraet(true);
    ScriptedDialogService dialogs;
    MemoryClipboard clip;
    frmSysInfo w(q, dialogs, clip);
    w.aktualisieren();
    const QString vorher = w.text();
    q.antwort.reset();
    w.cmdAktualisieren->click();
    QCOMPARE(w.text(), vorher);
    QCOMPARE(dialogs.messages(), QStringList{QStringLiteral(
                                     "System-Informationen sind augenblicklich nicht verfügbar.")});
    QCOMPARE(dialogs.calls.first().icon, DialogService::Icon::None);
}

void tst_frmSysInfo::copiesAllAsText()
{
    Quelle q;
    q.antwort = mitGeraet(true);
    ScriptedDialogService dialogs;
    MemoryClipboard clip;
    clip.content = QStringLiteral("vorher");
    frmSysInfo w(q, dialogs, clip);
    w.aktualisieren();
    w.cmdKopieren->click();
    QCOMPARE(clip.content, mitGeraet(true).text());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.cmdSchliessen->click();
    QVERIFY(!w.isVisible());
}

void tst_frmSysInfo::noTextCut()
{
    Quelle q;
    q.antwort = mitGeraet(false);
    ScriptedDialogService dialogs;
    MemoryClipboard clip;
    for (int pt : {9, 12}) {
        AbgeschnitteneTexte::Schrift schrift(QFont(QStringLiteral("DejaVu Sans"), pt));
        frmSysInfo w(q, dialogs, clip);
        w.aktualisieren();
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        AbgeschnitteneTexte::savePng(&w, QStringLiteral("frmSysInfo-%1pt").arg(pt));
        const QStringList cut = AbgeschnitteneTexte::in(&w);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
        QVERIFY(w.width() >= AbgeschnitteneTexte::captionRoom(&w));
    }
}

QTEST_MAIN(tst_frmSysInfo)
#include "tst_frmSysInfo.moc"
