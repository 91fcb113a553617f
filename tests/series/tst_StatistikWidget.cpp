#include "MemoryClipboard.h"
#include "Messreihe.h"
#include "Programmzustand.h"
#include "RecordingShell.h"
#include "ScriptedDialogService.h"
#include "StatistikWidget.h"
#include "TestHome.h"

#include <QPlainTextEdit>
#include <QTest>

class tst_StatistikWidget : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void showsStatisticsAndToolTip();
};

void tst_StatistikWidget::showsStatisticsAndToolTip()
{
    TestHome home;
    Programmzustand z;
    RecordingShell shell;
    ScriptedDialogService dialoge;
    MemoryClipboard clipboard;
    Messreihe reihe(z, shell, dialoge, clipboard, nullptr);
    StatistikWidget widget(reihe);
    QVERIFY(widget.textBox()->isReadOnly());

    QFile f(home.file(QStringLiteral("mes/a.mes")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("1: 10 \xb5m\r\n2: 20 \xb5m\r\n");
    f.close();
    dialoge.files.enqueue(f.fileName());
    reihe.mnuOpen_Click();
    QCOMPARE(widget.textBox()->toPlainText(),
             QStringLiteral("No:        2\nMin:       10,00 µm\nMax:      20,00 µm\n"
                            "Mean:    15,00 µm\nStd.Dev:7,07 µm\n"));
    QCOMPARE(widget.textBox()->toolTip(), f.fileName());

    reihe.Reset_Statistic();
    QVERIFY(widget.textBox()->toPlainText().isEmpty());
}

QTEST_MAIN(tst_StatistikWidget)
#include "tst_StatistikWidget.moc"
