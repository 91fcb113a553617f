#include "EscFilter.h"
#include "EscState.h"

#include <QLineEdit>
#include <QTest>

class tst_EscFilter : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void recordsEscFromAnyWidget();
    void otherKeysIgnored();
    void focusLeavingReleases();
};

void tst_EscFilter::recordsEscFromAnyWidget()
{
    EscFilter filter;
    qApp->installEventFilter(&filter);
    EscState &esc = EscState::instance();
    esc.reset();
    QLineEdit edit;
    edit.show();

    QTest::keyPress(&edit, Qt::Key_Escape);
    QVERIFY(esc.isDown());
    QTest::keyRelease(&edit, Qt::Key_Escape);
    QVERIFY(!esc.isDown());
    // A press that is already over still counts once for the next query.
    QVERIFY(esc.query());
    QVERIFY(!esc.query());
    qApp->removeEventFilter(&filter);
}

void tst_EscFilter::otherKeysIgnored()
{
    EscFilter filter;
    qApp->installEventFilter(&filter);
    EscState::instance().reset();
    QLineEdit edit;
    edit.show();
    QTest::keyClick(&edit, Qt::Key_A);
    QTest::keyClick(&edit, Qt::Key_Return);
    QVERIFY(!EscState::instance().query());
    qApp->removeEventFilter(&filter);
}

// Esc held while the focus goes to another program: its release never reaches us.
void tst_EscFilter::focusLeavingReleases()
{
    EscFilter filter;
    qApp->installEventFilter(&filter);
    EscState &esc = EscState::instance();
    esc.reset();
    QLineEdit edit;
    edit.show();
    QTest::keyPress(&edit, Qt::Key_Escape);
    QVERIFY(esc.isDown());
    QEvent deactivate(QEvent::ApplicationDeactivate);
    QCoreApplication::sendEvent(qApp, &deactivate);
    QVERIFY(!esc.isDown());
    QVERIFY(esc.query()); // the press itself still counts once
    QVERIFY(!esc.query());
    qApp->removeEventFilter(&filter);
}

QTEST_MAIN(tst_EscFilter)
#include "tst_EscFilter.moc"
