#include "Serveradresse.h"

#include <QtTest>

class tst_Serveradresse : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void lesen_data();
    void lesen();
    void fehlerhaft_data();
    void fehlerhaft();
};

void tst_Serveradresse::lesen_data()
{
    QTest::addColumn<QString>("ort");
    QTest::addColumn<QString>("benutzer");
    QTest::addColumn<QString>("passwort");
    QTest::addColumn<QString>("name");
    QTest::newRow("vollständig") << "postgresql://quira:geheim@db.firma.de:6543/archiv"
                                 << "quira"
                                 << "geheim"
                                 << "db.firma.de:6543/archiv";
    QTest::newRow("ohne Passwort und Port") << "postgres://quira@db/archiv"
                                            << "quira"
                                            << ""
                                            << "db:5432/archiv";
    QTest::newRow("ohne Benutzer") << "postgresql://db/archiv"
                                   << ""
                                   << ""
                                   << "db:5432/archiv";
    QTest::newRow("Schema groß") << "POSTGRESQL://q@db/a"
                                 << "q"
                                 << ""
                                 << "db:5432/a";
    // Encoded as an address must be: every character of the password arrives.
    QTest::newRow("kodiert") << "postgresql://qu%40ira:Ge%3Ah%40im%2F%257%23%3F@127.0.0.1:5/d%2Fb"
                             << "qu@ira"
                             << "Ge:h@im/%7#?"
                             << "127.0.0.1:5/d/b";
    // A colon after the first one belongs to the password.
    QTest::newRow("Doppelpunkt im Passwort") << "postgresql://quira:a:b@db/x"
                                             << "quira"
                                             << "a:b"
                                             << "db:5432/x";
    QTest::newRow("Umlaut") << "postgresql://prüfer:Größe@db/x"
                            << "prüfer"
                            << "Größe"
                            << "db:5432/x";
    QTest::newRow("IPv6") << "postgresql://q@[::1]:7/x"
                          << "q"
                          << ""
                          << "::1:7/x";
}

void tst_Serveradresse::lesen()
{
    QFETCH(QString, ort);
    QFETCH(QString, benutzer);
    QFETCH(QString, passwort);
    QFETCH(QString, name);
    QVERIFY(Serveradresse::istServer(ort));
    const auto a = Serveradresse::lesen(ort);
    QVERIFY(a);
    QCOMPARE(a->benutzer, benutzer);
    QCOMPARE(a->passwort, passwort);
    QCOMPARE(a->name(), name);
    QCOMPARE(Serveradresse::mitPasswort(ort), !passwort.isEmpty());
}

void tst_Serveradresse::fehlerhaft_data()
{
    QTest::addColumn<QString>("ort");
    QTest::addColumn<QString>("sichtbar");
    QTest::addColumn<bool>("mitPasswort");
    // Unencoded characters that end the user part early: the rest would be taken for host,
    // path or fragment, and part of the password shown as the server's name.
    QTest::newRow("/ im Passwort") << "postgresql://quira:ab/geheim@host/db"
                                   << "postgresql://quira" << true;
    QTest::newRow("# im Passwort") << "postgresql://quira:ab#geheim@host/db"
                                   << "postgresql://quira" << true;
    QTest::newRow("? im Passwort") << "postgresql://quira:ab?geheim@host/db"
                                   << "postgresql://quira" << true;
    QTest::newRow("@ im Passwort") << "postgresql://quira:ab@geheim@host/db"
                                   << "postgresql://quira" << true;
    QTest::newRow("/ im Benutzer") << "postgresql://qu/geheim@host/db"
                                   << "postgresql://qu" << false;
    QTest::newRow("Leerzeichen") << "postgresql://quira:ge heim@host/db"
                                 << "postgresql://quira" << true;
    QTest::newRow("% ohne Zahl") << "postgresql://quira:ge%7@host/db"
                                 << "postgresql://quira" << true;
    QTest::newRow("ohne Datenbank") << "postgresql://quira@host"
                                    << "postgresql://quira" << false;
    QTest::newRow("leere Datenbank") << "postgresql://quira@host/"
                                     << "postgresql://quira" << false;
    QTest::newRow("ohne Rechner") << "postgresql://quira@/db"
                                  << "postgresql://quira" << false;
    QTest::newRow("Port keine Zahl") << "postgresql://host:ab/db"
                                     << "postgresql://host" << false;
    QTest::newRow("Port zu groß") << "postgresql://host:65536/db"
                                  << "postgresql://host" << false;
    QTest::newRow("Optionen") << "postgresql://host/db?sslmode=require"
                              << "postgresql://host" << false;
}

void tst_Serveradresse::fehlerhaft()
{
    QFETCH(QString, ort);
    QFETCH(QString, sichtbar);
    QFETCH(bool, mitPasswort);
    QVERIFY(Serveradresse::istServer(ort));
    QVERIFY(!Serveradresse::lesen(ort));
    QCOMPARE(Serveradresse::sichtbarerTeil(ort), sichtbar);
    QCOMPARE(Serveradresse::mitPasswort(ort), mitPasswort);
}

QTEST_GUILESS_MAIN(tst_Serveradresse)
#include "tst_Serveradresse.moc"
