#include "ScriptedDialogService.h"

#include <QTest>

class tst_DialogService : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fehlermeldung();
};

void tst_DialogService::fehlermeldung()
{
    ScriptedDialogService dialogs;
    dialogs.Fehlermeldung(75, QStringLiteral("Path/File access error"),
                          QStringLiteral("MDIMain.mnuFileSavePicture_Click"));
    QCOMPARE(dialogs.calls.size(), 1);
    const auto &call = dialogs.calls.first();
    QCOMPARE(call.text, QStringLiteral("Error: 75\r\nPath/File access error\r\n"
                                       "ProcName: MDIMain.mnuFileSavePicture_Click"));
    QCOMPARE(call.text.split(QStringLiteral("\r\n")).size(), 3);
    QCOMPARE(call.title, QStringLiteral("Error! - Quira - 8"));
    QCOMPARE(call.icon, DialogService::Icon::Exclamation);
    QCOMPARE(call.buttons, DialogService::Buttons::Ok);
}

QTEST_GUILESS_MAIN(tst_DialogService)
#include "tst_DialogService.moc"
