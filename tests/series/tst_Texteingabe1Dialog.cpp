#include "AbgeschnitteneTexte.h"
#include "MemoryClipboard.h"
#include "Messreihe.h"
#include "Programmzustand.h"
#include "RecordingShell.h"
#include "ScriptedDialogService.h"
#include "TestHome.h"
#include "Texteingabe1Dialog.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {
struct Umgebung {
    TestHome home;
    Programmzustand z;
    RecordingShell shell;
    ScriptedDialogService dialoge;
    MemoryClipboard clipboard;
    Messreihe reihe{z, shell, dialoge, clipboard, nullptr};
    Texteingabe1Dialog dialog{reihe};
};
} // namespace

class tst_Texteingabe1Dialog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void controls();
    void typingLimitsAndTabOrder();
    void okAppliesTolerance();
    void toleranceTakesNumbersOfFourCharacters_data();
    void toleranceTakesNumbersOfFourCharacters();
    void cancelRestoresFields_data();
    void cancelRestoresFields();
    void programChangesWhileEditing();
    void showsProgramTextBeyondLimit();
    void noTextCut_data();
    void noTextCut();
};

void tst_Texteingabe1Dialog::controls()
{
    Umgebung u;
    QCOMPARE(u.dialog.windowTitle(), QStringLiteral("Daten-Formularfeld"));
    QVERIFY(!u.dialog.isModal());
    const char16_t *captions[8] = {u"Kunde  :", u"Titel  :", u"Los-Nr.:",      u"Prüfer :",
                                   u"Datum  :", u"Firma  :", u"Min.Toleranz:", u"Max.Toleranz:"};
    const QString names[8] = {"lblÜberschrift1", "lblÜberschrift2", "lblÜberschrift3",
                              "lblÜberschrift4", "lblÜberschrift5", "lblÜberschrift6",
                              "lblTolmin1",      "lblTolmax1"};
    for (int i = 0; i < 8; ++i) {
        auto *label = u.dialog.findChild<QLabel *>(names[i]);
        QVERIFY2(label, qPrintable(names[i]));
        QCOMPARE(label->text(), QString::fromUtf16(captions[i]));
    }
    QCOMPARE(u.dialog.okButton()->text(), QStringLiteral("&OK"));
    QVERIFY(u.dialog.okButton()->isDefault());
    QCOMPARE(u.dialog.cancelButton()->text(), QStringLiteral("&Abbrechen"));
    QCOMPARE(u.dialog.findChild<QLabel *>("lblmicron1_0")->text(), QStringLiteral("µm"));
}

void tst_Texteingabe1Dialog::typingLimitsAndTabOrder()
{
    Umgebung u;
    u.dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&u.dialog));
    u.dialog.feld(0)->setFocus();
    QTest::keyClicks(u.dialog.feld(0), QStringLiteral("A").repeated(25));
    QCOMPARE(u.dialog.feld(0)->text(), QStringLiteral("A").repeated(20));
    QTest::keyClicks(u.dialog.tolmin(), QStringLiteral("123456"));
    QCOMPARE(u.dialog.tolmin()->text(), QStringLiteral("1234"));
    // Nothing reaches the header before O.K.
    QVERIFY(u.z.txtEingabe1.isEmpty());
    QVERIFY(u.z.txtTolmin.isEmpty());

    QWidget *expected[10] = {u.dialog.feld(0),       u.dialog.feld(1),  u.dialog.feld(2),
                             u.dialog.feld(3),       u.dialog.feld(4),  u.dialog.feld(5),
                             u.dialog.tolmin(),      u.dialog.tolmax(), u.dialog.okButton(),
                             u.dialog.cancelButton()};
    for (int i = 0; i + 1 < 10; ++i) {
        QWidget *next = expected[i]->nextInFocusChain();
        while (next->focusPolicy() == Qt::NoFocus)
            next = next->nextInFocusChain();
        QCOMPARE(next, expected[i + 1]);
    }
}

void tst_Texteingabe1Dialog::okAppliesTolerance()
{
    Umgebung u;
    u.reihe.Reset_Statistic();
    u.z.Datenpuffer = QStringLiteral("1: 10 mils\r\n2: 13 mils\r\n3: 12.5 mils");
    u.reihe.Auswerten();
    u.dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&u.dialog));
    QCOMPARE(u.dialog.findChild<QLabel *>("lblmicron1_1")->text(), QStringLiteral("mils"));
    u.dialog.feld(0)->setFocus();
    QTest::keyClicks(u.dialog.feld(0), QStringLiteral("Kunde"));
    QTest::keyClicks(u.dialog.tolmin(), QStringLiteral("12.5"));
    // Enter presses the default button.
    QTest::keyClick(u.dialog.tolmin(), Qt::Key_Return);
    QVERIFY(!u.dialog.isVisible());
    QCOMPARE(u.dialog.tolmin()->text(), QStringLiteral("12,5"));
    QCOMPARE(u.z.stat1Mess, (QStringList{"1: 10,0 mils     <", "2: 13,0 mils", "3: 12,5 mils"}));
    QVERIFY(u.z.zeige_stat.contains(QStringLiteral("Tol.<:  12,5 mils\r\n")));
    QVERIFY(u.z.Kopftext.contains(QStringLiteral("Min.Toleranz:12.5\r\n")));
    QVERIFY(u.z.Ungespeichert);
}

void tst_Texteingabe1Dialog::toleranceTakesNumbersOfFourCharacters_data()
{
    QTest::addColumn<QString>("getippt");
    QTest::addColumn<QString>("feld");
    QTest::addColumn<QString>("toleranz"); // what O.K. applies
    // The file keeps four characters: "120,25" must not end up as "120," everywhere.
    QTest::newRow("120,25") << "120,25"
                            << "120,"
                            << "120";
    QTest::newRow("12,5") << "12,5"
                          << "12,5"
                          << "12,5";
    QTest::newRow("point") << "7.25"
                           << "7.25"
                           << "7.25";
    QTest::newRow("12345") << "12345"
                           << "1234"
                           << "1234";
    QTest::newRow("letters and sign dropped") << "-1a2b"
                                              << "12"
                                              << "12";
    QTest::newRow("second separator dropped") << "1,2,3"
                                              << "1,23"
                                              << "1,23";
    QTest::newRow("separator alone") << ","
                                     << ","
                                     << "";
}

void tst_Texteingabe1Dialog::toleranceTakesNumbersOfFourCharacters()
{
    QFETCH(QString, getippt);
    QFETCH(QString, feld);
    QFETCH(QString, toleranz);
    Umgebung u;
    u.dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&u.dialog));
    for (QLineEdit *e : {u.dialog.tolmin(), u.dialog.tolmax()}) {
        QVERIFY(e->toolTip().contains(QStringLiteral("4 Zeichen")));
        e->setFocus();
        QTest::keyClicks(e, getippt);
        QCOMPARE(e->text(), feld);
    }
    QTest::mouseClick(u.dialog.okButton(), Qt::LeftButton);
    QCOMPARE(u.z.txtTolmin, toleranz);
    QCOMPARE(u.z.txtTolmax, toleranz);
    QCOMPARE(u.dialog.tolmin()->text(), toleranz);
}

void tst_Texteingabe1Dialog::cancelRestoresFields_data()
{
    QTest::addColumn<bool>("esc");
    QTest::newRow("Esc") << true;
    QTest::newRow("Abbrechen") << false;
}

// "Abbrechen" leaves the header as it was when the form opened: the list, the statistics,
// the header block and every report read the same header, and the form shows it again.
void tst_Texteingabe1Dialog::cancelRestoresFields()
{
    QFETCH(bool, esc);
    Umgebung u;
    const QString alt[8] = {"Alt GmbH",   "Lack",   "L-1", "Jürgen",
                            "01.02.2026", "Holvan", "10",  "20"};
    QString *const felder[8] = {&u.z.txtEingabe1, &u.z.txtEingabe2, &u.z.txtEingabe3,
                                &u.z.txtEingabe4, &u.z.txtEingabe5, &u.z.txtEingabe6,
                                &u.z.txtTolmin,   &u.z.txtTolmax};
    for (int i = 0; i < 8; ++i)
        *felder[i] = alt[i];
    u.z.LoginSucceeded = true;
    u.z.Formular_Texteingabe();
    u.reihe.Reset_Statistic();
    u.z.Datenpuffer = QStringLiteral("1: 9 µm\r\n2: 15 µm\r\n3: 25 µm");
    u.reihe.Auswerten();
    const QStringList liste = u.z.stat1Mess;
    const QString stat = u.z.zeige_stat;
    const QString kopf = u.z.Kopftext;
    const QString bericht = u.z.Berichtstext;

    u.dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&u.dialog));
    QLineEdit *const edits[8] = {u.dialog.feld(0),  u.dialog.feld(1), u.dialog.feld(2),
                                 u.dialog.feld(3),  u.dialog.feld(4), u.dialog.feld(5),
                                 u.dialog.tolmin(), u.dialog.tolmax()};
    for (QLineEdit *e : edits) {
        e->setFocus();
        e->selectAll();
        QTest::keyClicks(e, QStringLiteral("99"));
    }
    for (int i = 0; i < 8; ++i)
        QCOMPARE(*felder[i], alt[i]);
    if (esc)
        QTest::keyClick(u.dialog.tolmax(), Qt::Key_Escape);
    else
        QTest::mouseClick(u.dialog.cancelButton(), Qt::LeftButton);

    QVERIFY(!u.dialog.isVisible());
    QVERIFY(!u.z.LoginSucceeded);
    for (int i = 0; i < 8; ++i) {
        QCOMPARE(*felder[i], alt[i]);
        QCOMPARE(edits[i]->text(), alt[i]);
    }
    QCOMPARE(u.z.Kopftext, kopf);
    QCOMPARE(u.z.stat1Mess, liste);
    QCOMPARE(u.z.zeige_stat, stat);
    QCOMPARE(u.z.Berichtstext, bericht);
    QVERIFY(u.dialoge.calls.isEmpty());

    // Opened again, the form shows the header as it stands; O.K. now applies nothing new.
    u.dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&u.dialog));
    for (int i = 0; i < 8; ++i)
        QCOMPARE(edits[i]->text(), alt[i]);
    QTest::keyClick(u.dialog.feld(0), Qt::Key_Return);
    QCOMPARE(u.z.stat1Mess, liste);
    QCOMPARE(u.z.txtTolmin, QStringLiteral("10"));
}

// The form is modeless: while the user edits one field, the program may change the header
// (a gauge's date line, a new evaluation that hides the form). Fields not being edited
// follow it, the edited one keeps what was typed until O.K. or "Abbrechen".
void tst_Texteingabe1Dialog::programChangesWhileEditing()
{
    Umgebung u;
    u.dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&u.dialog));
    u.dialog.feld(0)->setFocus();
    QTest::keyClicks(u.dialog.feld(0), QStringLiteral("Kunde B"));
    u.reihe.Reset_Statistic();
    u.z.Datenpuffer = QStringLiteral("Date :  12.03.2024\r\n1: 5 µm\r\n2: 6 µm");
    u.reihe.Auswerten();
    QCOMPARE(u.dialog.feld(4)->text(), QStringLiteral("12.03.2024"));
    QCOMPARE(u.dialog.feld(0)->text(), QStringLiteral("Kunde B"));
    QVERIFY(u.z.txtEingabe1.isEmpty());

    // Hidden by the program and shown again: the typed text is still there to confirm.
    u.dialog.hide();
    u.dialog.show();
    QCOMPARE(u.dialog.feld(0)->text(), QStringLiteral("Kunde B"));
    QTest::mouseClick(u.dialog.okButton(), Qt::LeftButton);
    QCOMPARE(u.z.txtEingabe1, QStringLiteral("Kunde B"));
    QCOMPARE(u.z.txtEingabe5, QStringLiteral("12.03.2024"));
    QVERIFY(u.z.Kopftext.contains(QStringLiteral("Kunde  :Kunde B\r\n")));
}

void tst_Texteingabe1Dialog::showsProgramTextBeyondLimit()
{
    Umgebung u;
    u.z.txtTolmin = QStringLiteral("10,25");
    u.z.txtEingabe2 = QStringLiteral("T").repeated(24);
    u.dialog.show();
    QCOMPARE(u.dialog.tolmin()->text(), QStringLiteral("10,25"));
    QCOMPARE(u.dialog.feld(1)->text().size(), 24);
    // The user can still shorten it.
    u.dialog.tolmin()->setFocus();
    u.dialog.tolmin()->end(false);
    QTest::keyClick(u.dialog.tolmin(), Qt::Key_Backspace);
    QCOMPARE(u.dialog.tolmin()->text(), QStringLiteral("10,2"));
}

void tst_Texteingabe1Dialog::noTextCut_data()
{
    QTest::addColumn<QFont>("font");
    // The desktop's font, and the wider ones of common desktops.
    QTest::newRow("desktop") << QApplication::font();
    for (int pt : {10, 11, 12})
        QTest::addRow("DejaVu Sans %d pt", pt) << QFont(QStringLiteral("DejaVu Sans"), pt);
}

// No caption, label or field text is cut at the font, with fields filled to their limits.
void tst_Texteingabe1Dialog::noTextCut()
{
    QFETCH(QFont, font);
    AbgeschnitteneTexte::Schrift schrift(font);
    {
        Umgebung u;
        const char16_t *const texts[6] = {u"Mustermann GmbH & Co", u"Schichtdickenprüfung",
                                          u"2024-0815/17",         u"Müller-Lüdenscheidt",
                                          u"31.12.2024",           u"HOLVAN-SENSIQ GmbH"};
        QString *const felder[6] = {&u.z.txtEingabe1, &u.z.txtEingabe2, &u.z.txtEingabe3,
                                    &u.z.txtEingabe4, &u.z.txtEingabe5, &u.z.txtEingabe6};
        for (int i = 0; i < 6; ++i)
            *felder[i] = QString::fromUtf16(texts[i]);
        u.z.txtTolmin = QStringLiteral("1000");
        u.z.txtTolmax = QStringLiteral("9999");
        u.z.lblmicron = QStringLiteral("Oe(G)");
        u.dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&u.dialog));
        AbgeschnitteneTexte::savePng(&u.dialog,
                                     QStringLiteral("frmTexteingabe1-") + QTest::currentDataTag());
        const QStringList cut = AbgeschnitteneTexte::in(&u.dialog);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
        QVERIFY(u.dialog.width() >= AbgeschnitteneTexte::captionRoom(&u.dialog));
        // Nothing lies outside the dialog or on top of another control.
        const QList<QWidget *> controls =
            u.dialog.findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
        for (QWidget *a : controls) {
            QVERIFY2(u.dialog.rect().contains(a->geometry()), qPrintable(a->objectName()));
            for (QWidget *b : controls)
                QVERIFY2(a == b || !a->geometry().intersects(b->geometry()),
                         qPrintable(a->objectName() + QStringLiteral(" / ") + b->objectName()));
        }
    }
}

QTEST_MAIN(tst_Texteingabe1Dialog)
#include "tst_Texteingabe1Dialog.moc"
