/*
 * Gives Trendansicht::zeigen() lists of library entries in different units and checks either the
 * reason it returns for refusing them or the plotted mean and minimum tolerance series and the
 * title of the vertical axis. reihe() builds one entry of five readings with the day it was
 * stored; yWerte() collects the y values of the line series with a given name. An empty mittel
 * column marks a row that zeigen must refuse with a reason naming both units.
 */
#include "Trendansicht.h"

#include <QChart>
#include <QLineSeries>
#include <QTest>
#include <QValueAxis>

namespace {
// tag is the day in the stored timestamp, so the oldest entry is found by its timestamp, not by
// its place in the list.
Bibliothek::Eintrag reihe(const QString &tag, const QString &einheit, double mittel, double min,
                          double max, const QString &tolmin = QString())
{
    Bibliothek::Eintrag e;
    e.gespeichert = QStringLiteral("2026-01-%1T10:00:00Z").arg(tag);
    e.einheit = einheit;
    e.anzahl = 5;
    e.mittel = mittel;
    e.minimum = min;
    e.maximum = max;
    e.tolmin = tolmin;
    return e;
}

// The type check skips series that are a kind of QLineSeries but not plain lines, even when their
// name matches.
QList<double> yWerte(const QChart *c, const QString &name)
{
    QList<double> y;
    for (QAbstractSeries *s : c->series())
        if (s->name() == name)
            if (auto *l = qobject_cast<QLineSeries *>(s);
                l && s->type() == QAbstractSeries::SeriesTypeLine)
                for (const QPointF &p : l->points())
                    y.append(p.y());
    return y;
}
} // namespace

// The trend draws every series on one axis, in the unit of the oldest.
class tst_Trendansicht : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void einheiten_data();
    void einheiten();
};

void tst_Trendansicht::einheiten_data()
{
    QTest::addColumn<QList<Bibliothek::Eintrag>>("reihen");
    QTest::addColumn<QString>("einheit");
    QTest::addColumn<QList<double>>("mittel"); // empty: refused
    QTest::addColumn<QList<double>>("tolmin");
    // The µm entry is the older one, so mils are converted: a mean of 2 mils is 2 × 25.4 = 50.8
    // µm, and the tolerance "1,5" with a decimal comma is 38.1 µm; the tolerance series has two
    // points per entry.
    QTest::newRow("µm, then mils")
        << QList{reihe("02", "mils", 2, 1.5, 2.5, "1,5"), reihe("01", "µm", 13.5, 12.5, 14.5, "10")}
        << "µm" << QList<double>{13.5, 50.8} << QList<double>{10, 10, 38.1, 38.1};
    // The oldest entry is in mils, so 25.4 µm becomes 1 mil.
    QTest::newRow("mils, then µm")
        << QList{reihe("01", "mils", 2, 1.5, 2.5), reihe("02", "µm", 25.4, 12.7, 50.8)} << "mils"
        << QList<double>{2, 1} << QList<double>{};
    // 900 µm becomes 0.9 mm.
    QTest::newRow("mm, then µm") << QList{reihe("01", "mm", 1.2, 1, 1.5),
                                          reihe("02", "µm", 900, 800, 950)}
                                 << "mm" << QList<double>{1.2, 0.9} << QList<double>{};
    QTest::newRow("one field unit")
        << QList{reihe("01", "kA/m", 3, 2, 4), reihe("02", "kA/m", 5, 4, 6)} << "kA/m"
        << QList<double>{3, 5} << QList<double>{};
    // A thickness unit and a field unit cannot share one axis, so this row is refused.
    QTest::newRow("thickness and field")
        << QList{reihe("01", "µm", 13.5, 12.5, 14.5), reihe("02", "kA/m", 3, 2, 4)} << "µm"
        << QList<double>{} << QList<double>{};
    // Two different field units are not converted into each other either, so this row is refused
    // too.
    QTest::newRow("two field units")
        << QList{reihe("01", "A/cm", 30, 20, 40), reihe("02", "kA/m", 3, 2, 4)} << "A/cm"
        << QList<double>{} << QList<double>{};
}

void tst_Trendansicht::einheiten()
{
    QFETCH(QList<Bibliothek::Eintrag>, reihen);
    QFETCH(QString, einheit);
    QFETCH(QList<double>, mittel);
    QFETCH(QList<double>, tolmin);
    Trendansicht t;
    const QString grund = t.zeigen(reihen);
    if (mittel.isEmpty()) {
        // The reason must name both the unit it refused and the axis unit.
        QVERIFY2(grund.contains(reihen.last().einheit) && grund.contains(einheit),
                 qPrintable(grund));
        return;
    }
    QVERIFY2(grund.isEmpty(), qPrintable(grund));
    // One point for each entry that was drawn.
    QCOMPARE(t.punkte(), int(mittel.size()));
    const QList<double> y = yWerte(t.chart(), QStringLiteral("Mittelwert"));
    QCOMPARE(y.size(), mittel.size());
    for (qsizetype i = 0; i < y.size(); ++i)
        QVERIFY2(qFuzzyCompare(y.at(i), mittel.at(i)), qPrintable(QString::number(y.at(i))));
    const QList<double> tol = yWerte(t.chart(), QStringLiteral("Min.Toleranz"));
    QCOMPARE(tol.size(), tolmin.size());
    for (qsizetype i = 0; i < tol.size(); ++i)
        QVERIFY2(qFuzzyCompare(tol.at(i), tolmin.at(i)), qPrintable(QString::number(tol.at(i))));
    // The first vertical axis is taken to be a QValueAxis whose title is the unit.
    const auto *achse = qobject_cast<QValueAxis *>(t.chart()->axes(Qt::Vertical).first());
    QCOMPARE(achse->titleText(), einheit);
    // Every minimum and maximum lies on the axis.
    QVERIFY(achse->min() < *std::min_element(y.cbegin(), y.cend()));
    QVERIFY(achse->max() > *std::max_element(y.cbegin(), y.cend()));
}

QTEST_MAIN(tst_Trendansicht)
#include "tst_Trendansicht.moc"
