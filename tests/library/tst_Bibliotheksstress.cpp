#include "Englisch.h"
#include "PgTestServer.h"
#include "ProgramFolder.h"
#include "Reihendaten.h"
#include "TestHome.h"
#include "Win1252.h"

#include <QProcess>
#include <QtTest>

#include <memory>

// Many hands on one program folder and one library at once, as an office has them: two
// --library-add of the same files, one of other files, --report FILE of one file again and
// again, and --library-list in a loop, all in one program folder. Afterwards every report is
// that file's own, every file is stored once with its own figures, and nothing was said in
// English. Bounded: QUIRA_STRESS_DATEIEN files per set (default 100), QUIRA_STRESS_BERICHTE
// reports (default 40), QUIRA_STRESS_RUNDEN rounds (default 1); scripts/stress-library.sh
// runs it at full size.
class tst_Bibliotheksstress : public QObject {
    Q_OBJECT
    PgTestServer m_pg;
    TestHome m_eigen; // this test's own program folder, for the figures it expects

private Q_SLOTS:
    void initTestCase() { ProgramFolder::init(m_eigen.path()); }
    void gleichzeitig_data() { pgBackends(); }
    void gleichzeitig();
};

namespace {
int umgebung(const char *name, int vorgabe)
{
    bool ok = false;
    const int n = qEnvironmentVariableIntValue(name, &ok);
    return ok && n > 0 ? n : vorgabe;
}

// A series of its own for each file: its count, unit and readings differ.
QByteArray reihe(const QString &kunde, int i)
{
    static const char *const einheiten[] = {"µm", "mils", "mm"};
    const QString einheit = QString::fromUtf8(einheiten[i % 3]);
    QString t = QStringLiteral("Kunde  :%1\r\nTitel  :Reihe %2\r\nLos-Nr.:L-%3\r\nPrüfer :P\r\n"
                               "Datum  :%4.03.2024\r\nFirma  :F\r\nMin.Toleranz:\r\n"
                               "Max.Toleranz:\r\n\r\n\r\n")
                    .arg(kunde)
                    .arg(i)
                    .arg(i % 97)
                    .arg(1 + i % 28, 2, 10, QLatin1Char('0'));
    const int anzahl = 2 + i % 11;
    for (int k = 0; k < anzahl; ++k)
        t += QStringLiteral("%1: %2,%3 %4  FE\r\n")
                 .arg(k + 1)
                 .arg(10 + (i * 7 + k * 3) % 90)
                 .arg((i + k) % 10)
                 .arg(einheit);
    t += QStringLiteral("\r\n");
    return Win1252::encode(t);
}

bool schreiben(const QString &pfad, const QByteArray &bytes)
{
    QFile f(pfad);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

struct Lauf {
    std::unique_ptr<QProcess> p = std::make_unique<QProcess>();
    QString was;
    QString out, err;
    int code = -1;
    bool fertig = false;
};
} // namespace

void tst_Bibliotheksstress::gleichzeitig()
{
    QFETCH(QString, backend);
    const int n = umgebung("QUIRA_STRESS_DATEIEN", 100);
    const int berichte = umgebung("QUIRA_STRESS_BERICHTE", 40);
    const int runden = umgebung("QUIRA_STRESS_RUNDEN", 1);
    for (int runde = 0; runde < runden; ++runde) {
        TestHome home; // the one program folder of them all
        PG_BIBLIOTHEK(bib, m_pg, backend, home.file(QStringLiteral("bibliothek.sqlite")));
        QDir().mkpath(home.file(QStringLiteral("a")));
        QDir().mkpath(home.file(QStringLiteral("b")));
        QStringList a, b;
        QHash<QString, Reihendaten> soll;
        for (int i = 0; i < n; ++i) {
            for (auto [liste, ordner, kunde] :
                 {std::tuple{&a, "a", "Meier"}, std::tuple{&b, "b", "Zander"}}) {
                const QString pfad = home.file(QStringLiteral("%1/r%2.mes").arg(ordner).arg(i));
                const QByteArray bytes = reihe(QLatin1String(kunde), i + (liste == &b ? 1000 : 0));
                QVERIFY(schreiben(pfad, bytes));
                liste->append(pfad);
                soll.insert(pfad, Reihendaten::ausMes(bytes));
            }
        }
        const QString berichtDatei = b.at(n / 2);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QUIRA8_LIBRARY"), bib);
        env.remove(QStringLiteral("PGPASSFILE"));
        const auto starten = [&](Lauf &l, const QStringList &args, const QString &was) {
            l.was = was;
            l.p->setProcessEnvironment(env);
            connect(l.p.get(), &QProcess::finished, this, [&l] {
                l.out = QString::fromUtf8(l.p->readAllStandardOutput());
                l.err = QString::fromUtf8(l.p->readAllStandardError());
                l.code = l.p->exitStatus() == QProcess::NormalExit ? l.p->exitCode() : -2;
                l.fertig = true;
            });
            l.p->start(QStringLiteral(QUIRA8_BINARY),
                       args + QStringList{QStringLiteral("--home"), home.path()});
        };
        // The report of the file as it is when nothing else runs.
        Lauf allein;
        starten(allein, {QStringLiteral("--report"), berichtDatei}, QStringLiteral("--report"));
        QTRY_VERIFY_WITH_TIMEOUT(allein.fertig, 60000);
        QCOMPARE(allein.code, 0);
        QVERIFY(allein.out.contains(QStringLiteral("Zander")));

        std::vector<std::unique_ptr<Lauf>> laeufe;
        const auto neu = [&]() -> Lauf & { return *laeufe.emplace_back(std::make_unique<Lauf>()); };
        Lauf &add1 = neu();
        Lauf &add2 = neu();
        Lauf &add3 = neu();
        const QStringList add = {QStringLiteral("--library-add")};
        starten(add1, add + a, QStringLiteral("add a"));
        starten(add2, add + a, QStringLiteral("add a again"));
        starten(add3, add + b, QStringLiteral("add b"));
        QList<Lauf *> reports, listen;
        // Reports two at a time and one list after the other, until the adds are done and
        // every report has run.
        const auto addsFertig = [&] { return add1.fertig && add2.fertig && add3.fertig; };
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                int laufend = 0;
                for (Lauf *r : std::as_const(reports))
                    laufend += r->fertig ? 0 : 1;
                while (laufend < 2 && reports.size() < berichte) {
                    Lauf &r = neu();
                    starten(r, {QStringLiteral("--report"), berichtDatei},
                            QStringLiteral("--report"));
                    reports.append(&r);
                    ++laufend;
                }
                if (!addsFertig() && (listen.isEmpty() || listen.last()->fertig)) {
                    Lauf &l = neu();
                    starten(l, {QStringLiteral("--library-list")},
                            QStringLiteral("--library-list"));
                    listen.append(&l);
                }
                for (const auto &l : laeufe)
                    if (!l->fertig)
                        return false;
                return addsFertig() && reports.size() == berichte;
            }(),
            600000);

        // Nothing said in English, nothing failed.
        for (const auto &l : laeufe) {
            QVERIFY2(englischImText(l->err).isEmpty(),
                     qPrintable(l->was + QStringLiteral(": ") + l->err));
            QVERIFY2(l->code == 0, qPrintable(l->was + QStringLiteral(": ") + l->err));
            QVERIFY2(l->err.isEmpty(), qPrintable(l->was + QStringLiteral(": ") + l->err));
        }
        // Every report the file's own.
        for (const Lauf *r : std::as_const(reports))
            QCOMPARE(r->out, allein.out);
        // The same files added at once: the same IDs.
        const auto ids = [](const Lauf &l) {
            QHash<QString, QString> id;
            for (const QString &z : l.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
                id.insert(z.section(QLatin1Char('\t'), 1), z.section(QLatin1Char('\t'), 0, 0));
            return id;
        };
        const QHash<QString, QString> idA = ids(add1);
        QCOMPARE(idA.size(), n);
        QCOMPARE(ids(add2), idA);
        QHash<QString, QString> idDatei = ids(add3);
        QCOMPARE(idDatei.size(), n);
        idDatei.insert(idA);
        // Lists during the storm: whole rows, never more than there are.
        qsizetype vorher = 0;
        for (const Lauf *l : std::as_const(listen)) {
            const QStringList zeilen = l->out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            QVERIFY(zeilen.size() >= vorher && zeilen.size() <= 2 * n);
            vorher = zeilen.size();
            for (const QString &z : zeilen)
                QCOMPARE(z.count(QLatin1Char('\t')), 8);
        }
        // Exactly one row per file, with the figures of the file.
        Lauf ende;
        starten(ende, {QStringLiteral("--library-list")}, QStringLiteral("--library-list"));
        QTRY_VERIFY_WITH_TIMEOUT(ende.fertig, 60000);
        QCOMPARE(ende.code, 0);
        const QStringList zeilen = ende.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(zeilen.size(), 2 * n);
        QHash<QString, QStringList> zeile;
        for (const QString &z : zeilen)
            zeile.insert(z.section(QLatin1Char('\t'), 0, 0), z.split(QLatin1Char('\t')));
        QCOMPARE(zeile.size(), 2 * n);
        for (auto it = idDatei.cbegin(); it != idDatei.cend(); ++it) {
            const Reihendaten &d = soll.value(it.key());
            const QStringList f = zeile.value(it.value());
            QVERIFY2(f.size() == 9, qPrintable(it.key()));
            QCOMPARE(f.at(2), d.felder[0]);
            QCOMPARE(f.at(3), d.felder[1]);
            QCOMPARE(f.at(5), QString::number(d.anzahl));
            QCOMPARE(f.at(6), d.einheit);
            QCOMPARE(f.at(7), d.mittelText);
            QCOMPARE(f.at(8), d.messdatum);
        }
    }
}

QTEST_GUILESS_MAIN(tst_Bibliotheksstress)
#include "tst_Bibliotheksstress.moc"
