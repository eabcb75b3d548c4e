// Where the client connects: the rotating patterns, command-line hosts,
// redirect targets and the stored domains and fallback address.

#include "feed/core/ServerTargets.h"
#include "foundation/C_REGISTER.h"
#include "foundation/ServiceConstants.h"

#include <QTemporaryDir>
#include <QTest>

using namespace vxap;

// Checks the connect targets, host:port parsing, and the domains and address stored in the
// settings location.
class tst_ServerTargets : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void rotation_data()
    {
        QTest::addColumn<bool>("simplified");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        // Host names alternate between the server and open families, and the number suffix goes up
        // every two indices. The open hosts end with the first argument and the server hosts with
        // the second. Simplified uses ".c." and Traditional ".t.".
        QTest::newRow("S 0") << true << 0 << "server.c.B" << 80;
        QTest::newRow("S 1") << true << 1 << "open.c.A" << 18543;
        QTest::newRow("S 2") << true << 2 << "server1.c.B" << 18543;
        QTest::newRow("S 3") << true << 3 << "open1.c.A" << 80;
        QTest::newRow("S 4") << true << 4 << "server2.c.B" << 80;
        QTest::newRow("S 9") << true << 9 << "open4.c.A" << 18543;
        // At index 10 the suffix wraps back to index 0's host, but the port is 18543 instead of
        // 80.
        QTest::newRow("S 10: k back to 0") << true << 10 << "server.c.B" << 18543;
        // The Traditional edition starts its ports the other way round from the simplified one.
        QTest::newRow("T 0") << false << 0 << "server.t.B" << 18543;
        QTest::newRow("T 1") << false << 1 << "open.t.A" << 80;
        QTest::newRow("T 2") << false << 2 << "server1.t.B" << 18543;
        QTest::newRow("T 7") << false << 7 << "open3.t.A" << 80;
    }
    void rotation()
    {
        QFETCH(bool, simplified);
        QFETCH(int, index);
        QFETCH(QString, host);
        QFETCH(int, port);
        const ServerTarget t = chooseServerTarget(quint16(index), simplified, "A", "B");
        QCOMPARE(t.host, host);
        QCOMPARE(int(t.port), port);
    }

    void commandLineHostAlternatesPorts()
    {
        // Attempt 1 gives port 80, and attempt 2 gives 18543 on the same host.
        QCOMPARE(commandLineTarget("h", 1), (ServerTarget { "h", 80 }));
        QCOMPARE(commandLineTarget("h", 2), (ServerTarget { "h", 18543 }));
    }

    void hostAndPort_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::newRow("name") << "quote.example:18543" << true << "quote.example" << 18543;
        QTest::newRow("address") << "10.0.0.5:80" << true << "10.0.0.5" << 80;
        QTest::newRow("no port") << "quote.example" << false << "" << 0;
        QTest::newRow("empty port") << "quote.example:" << false << "" << 0;
        QTest::newRow("no host") << ":80" << false << "" << 0;
        // The port must be digits only, from 1 to 65535. A host is required.
        QTest::newRow("port too big") << "h:70000" << false << "" << 0;
        QTest::newRow("port zero") << "h:0" << false << "" << 0;
        QTest::newRow("junk port") << "h:8x" << false << "" << 0;
    }
    void hostAndPort()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(QString, host);
        QFETCH(int, port);
        const auto t = splitHostPort(text);
        QCOMPARE(t.has_value(), ok);
        if (ok) {
            QCOMPARE(t->host, host);
            QCOMPARE(int(t->port), port);
        }
    }

    void storedDomainsAndAddress()
    {
        QTemporaryDir dir;
        setSettingsLocation(settingsLocationInDir(dir.path()));
        // With nothing stored, domain 1 loads its built-in default.
        QCOMPARE(loadServiceDomain(1), QString::fromLatin1(kDefaultDomain1)); // absent
        saveServiceDomain(2, "vxap-backup.example.org");
        QCOMPARE(loadServiceDomain(2), QStringLiteral("vxap-backup.example.org"));
        // Stored scrambled, never as the plain text.
        QVERIFY(!C_REGISTER().readBinary("Connect_2")->contains("vxap-backup"));
        // A domain outside the service's own, or one that is too short, is not stored or is
        // ignored on load, so the default comes back.
        saveServiceDomain(1, "evil.example"); // not one of the service's domains
        QCOMPARE(loadServiceDomain(1), QString::fromLatin1(kDefaultDomain1));
        saveServiceDomain(1, "vxap"); // too short
        QCOMPARE(loadServiceDomain(1), QString::fromLatin1(kDefaultDomain1));

        // Nothing is remembered before the first resolved address is stored.
        QVERIFY(!rememberedAddress());
        rememberResolvedAddress(0xC0A80105, 18543); // 192.168.1.5
        QCOMPARE(rememberedAddress(), (ServerTarget { "192.168.1.5", 18543 }));
        C_REGISTER().deleteValue("SPORT");
        // With the stored port deleted, the remembered address falls back to port 80.
        QCOMPARE(rememberedAddress()->port, quint16(80));
    }

    void scramblingRoundTrips()
    {
        QByteArray all;
        for (int i = 0; i < 256; ++i)
            all.append(char(i));
        // All 256 byte values survive a scramble and unscramble with the same two keys.
        QCOMPARE(unscrambleStored(scrambleStored(all, 0x11, 0x47), 0x11, 0x47), all);
        QVERIFY(scrambleStored(all, 0x11, 0x47) != all);
    }
};

QTEST_GUILESS_MAIN(tst_ServerTargets)
#include "tst_servertargets.moc"
