#pragma once

#include <QString>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// Root may write any file and open any device, so a test of refused access tests nothing
// when the tests run as root (as in CI). ALS_NOBODY() at the top of a test function runs the
// rest of the row in a forked child that has become the unprivileged user "nobody"; the
// parent waits and fails the row when the child's row failed (its messages come first).
// Not root: the row simply runs. The child reaches only what "nobody" may: it makes its
// files itself, and runs programs through NobodyKopie.
class AlsNobody {
public:
    AlsNobody();
    // In the child: ends the process with the row's result.
    ~AlsNobody();
    AlsNobody(const AlsNobody &) = delete;
    AlsNobody &operator=(const AlsNobody &) = delete;

    // In the parent, after the child ended: the row is done there.
    bool elternteil() const { return m_elternteil; }
    bool gelungen() const { return m_gelungen; }
    QString fehler() const { return m_fehler; }

private:
    bool m_kind = false;
    bool m_elternteil = false;
    bool m_gelungen = false;
    QString m_fehler;
};

#define ALS_NOBODY()                                                                               \
    AlsNobody alsNobody_;                                                                          \
    if (alsNobody_.elternteil()) {                                                                 \
        QVERIFY2(alsNobody_.gelungen(), qPrintable(alsNobody_.fehler()));                          \
        return;                                                                                    \
    }

// A program "nobody" can run: as root, a copy in a folder of its own (the build folder may
// lie where nobody may not go, such as /root); otherwise the program itself.
class NobodyKopie {
public:
    QString programm(const QString &pfad);

private:
    std::unique_ptr<QTemporaryDir> m_ordner;
};
