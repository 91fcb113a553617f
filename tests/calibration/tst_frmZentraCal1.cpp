#include "AbgeschnitteneTexte.h"
#include "Kalibriertransfer.h"
#include "MSComm.h"
#include "Programmzustand.h"
#include "RecordingShell.h"
#include "ScriptedDialogService.h"
#include "UCHTEST.h"
#include "frmZentraCal1.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using Feld = KalibrierFenster::Feld;
using Variante = KalibrierFenster::Variante;

namespace {
struct Umgebung {
    MSComm link;
    RecordingShell shell;
    ScriptedDialogService dialoge;
    Programmzustand z;
    UCHTEST modul{link, shell};
    Kalibriertransfer t{link, z, shell, dialoge, modul};
    QWidget haupt;
    frmZentraCal1 *dialog = new frmZentraCal1(t, &haupt);

    Umgebung() { t.setFenster(dialog); }
};
} // namespace

class tst_frmZentraCal1 : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void controls()
    {
        Umgebung u;
        frmZentraCal1 &d = *u.dialog;
        QCOMPARE(d.windowTitle(), QStringLiteral("ZENTRA-GAUGE ST Kalibrierung"));
        QVERIFY(!d.isModal());
        QCOMPARE(d.CalLabel2->text(), QStringLiteral("Kalibrier-Master:"));
        QCOMPARE(d.CalLabel3->text(), QStringLiteral("Master - Nr.:"));
        QCOMPARE(d.CalLabel4->text(), QStringLiteral("Datum:"));
        QCOMPARE(d.OKButton1->text(), QStringLiteral("&OK"));
        QCOMPARE(d.OKButton2->text(), QStringLiteral("&OK"));
        QCOMPARE(d.CancelButton->text(), QStringLiteral("&Abbrechen"));
        QVERIFY(d.CalText1->isReadOnly() && d.Tip->isReadOnly());
        QVERIFY(!d.CalText2->isReadOnly());
        d.setText(Feld::CalText3, QStringLiteral("M-1"));
        QCOMPARE(d.CalText3->text(), QStringLiteral("M-1"));
        QCOMPARE(d.text(Feld::CalText3), QStringLiteral("M-1"));
        d.setText(Feld::Tip, QStringLiteral("x"));
        QCOMPARE(d.Tip->text(), QStringLiteral("x"));
    }

    void variants_data()
    {
        QTest::addColumn<int>("variante");
        QTest::newRow("save") << int(Variante::Speichern);
        QTest::newRow("send") << int(Variante::Senden);
    }
    // The save command shows OK and Cancel, the send command its own OK; Esc and the close
    // box act as those buttons, and wait while a transfer runs.
    void variants()
    {
        QFETCH(int, variante);
        const bool speichern = variante == int(Variante::Speichern);
        Umgebung u;
        frmZentraCal1 &d = *u.dialog;
        u.haupt.show();
        d.zeigen(Variante(variante));
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QCOMPARE(d.OKButton1->isVisible(), speichern);
        QCOMPARE(d.CancelButton->isVisible(), speichern);
        QCOMPARE(d.OKButton2->isVisible(), !speichern);

        u.shell.locked = true;
        d.setUebertragungLaeuft(true);
        QVERIFY(!d.OKButton1->isEnabled() && !d.OKButton2->isEnabled() &&
                !d.CancelButton->isEnabled());
        QTest::keyClick(&d, Qt::Key_Escape);
        QVERIFY(!d.close());
        QVERIFY(d.isVisible());
        QVERIFY(u.shell.locked);

        d.setUebertragungLaeuft(false);
        QVERIFY(d.OKButton1->isEnabled());
        QTest::keyClick(&d, Qt::Key_Escape);
        QVERIFY(!d.isVisible());
        QVERIFY(!u.shell.locked);

        d.zeigen(Variante(variante));
        u.shell.locked = true;
        QVERIFY(d.close());
        QVERIFY(!u.shell.locked);

        d.zeigen(Variante(variante));
        u.shell.locked = true;
        QTest::mouseClick(speichern ? d.CancelButton : d.OKButton2, Qt::LeftButton);
        QVERIFY(!d.isVisible());
        QVERIFY(!u.shell.locked);
    }

    void noTextCut_data()
    {
        QTest::addColumn<QFont>("font");
        QTest::addColumn<int>("variante");
        for (int v : {int(Variante::Speichern), int(Variante::Senden)}) {
            const char *name = v == int(Variante::Speichern) ? "save" : "send";
            QTest::addRow("%s, desktop", name) << QApplication::font() << v;
            for (int pt : {10, 11, 12})
                QTest::addRow("%s, DejaVu Sans %d pt", name, pt)
                    << QFont(QStringLiteral("DejaVu Sans"), pt) << v;
        }
    }
    // No caption, label, field or button text is cut, with the longest progress text.
    void noTextCut()
    {
        QFETCH(QFont, font);
        QFETCH(int, variante);
        AbgeschnitteneTexte::Schrift schrift(font);
        Umgebung u;
        frmZentraCal1 &d = *u.dialog;
        d.zeigen(Variante(variante));
        d.setText(Feld::CalText1, Kalibriertransfer::ueberschrift());
        d.setText(Feld::CalText2, QStringLiteral("Folie 50 µm FE"));
        d.setText(Feld::CalText3, QStringLiteral("M-4711/0815"));
        d.setText(Feld::CalText4, QStringLiteral("17.05.24"));
        d.setText(Feld::Tip, variante == int(Variante::Speichern)
                                 ? QStringLiteral("Bitte Kalibrierdaten eingeben - Danach OK "
                                                  "anklicken !")
                                 : QStringLiteral("Bitte Warten, danach zu übertragende "
                                                  "Sonden-Datei auswählen !"));
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        AbgeschnitteneTexte::savePng(&d,
                                     QStringLiteral("frmZentraCal1-") + QTest::currentDataTag());
        const QStringList cut = AbgeschnitteneTexte::in(&d);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
        QVERIFY(d.width() >= AbgeschnitteneTexte::captionRoom(&d));
        const QList<QWidget *> controls =
            d.findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
        for (QWidget *a : controls) {
            if (!a->isVisible())
                continue;
            QVERIFY2(d.rect().contains(a->geometry()), qPrintable(a->objectName()));
            for (QWidget *b : controls)
                QVERIFY2(a == b || !b->isVisible() || !a->geometry().intersects(b->geometry()),
                         qPrintable(a->objectName() + QStringLiteral(" / ") + b->objectName()));
        }
    }
};

QTEST_MAIN(tst_frmZentraCal1)
#include "tst_frmZentraCal1.moc"
