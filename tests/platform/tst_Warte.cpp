#include "Warte.h"

#include <QElapsedTimer>
#include <QTest>

class tst_Warte : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void zeroReturnsAtOnce();
    void neverEarly_data();
    void neverEarly();
};

void tst_Warte::zeroReturnsAtOnce()
{
    QElapsedTimer t;
    t.start();
    Warte(0);
    Warte(-5);
    QVERIFY(t.elapsed() < 50);
}

void tst_Warte::neverEarly_data()
{
    QTest::addColumn<double>("ms");
    QTest::newRow("10") << 10.0;
    QTest::newRow("500") << 500.0;
}

void tst_Warte::neverEarly()
{
    QFETCH(double, ms);
    QElapsedTimer t;
    t.start();
    Warte(ms);
    QVERIFY(t.nsecsElapsed() >= qint64(ms * 1e6));
}

QTEST_GUILESS_MAIN(tst_Warte)
#include "tst_Warte.moc"
