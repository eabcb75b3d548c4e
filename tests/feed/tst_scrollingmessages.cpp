// The scrolling texts of the status bars (message type 104): parsing, the
// two numbers, saving while saving is on and reading back offline.

#include "feed/core/AnalysisWindows.h"
#include "feed/core/DataFiles.h"
#include "feed/core/MessageDispatcher.h"
#include "feed/core/ScrollingMessages.h"
#include "foundation/Edition.h"
#include "foundation/FrameTypes.h"
#include "foundation/ServiceConstants.h"
#include "support/WireBytes.h"

#include <QDir>

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace vxap;

// Exercises the 104 payload's parsing, which numbers change a text, and saving and replaying
// through DataFiles.
class tst_ScrollingMessages : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The edition is reset before each test, because one data row switches it to the simplified
    // edition.
    void init() { setEditions(parseEditionSwitches({ "vxap", "TAIWAN" }, "zh_TW")); }

    void parsing_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<int>("number"); // -1: dropped
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("weight line") << QByteArray("0;</C0000FF/>up  </C008000/>down;") << 0
                                     << QByteArray("</C0000FF/>up  </C008000/>down");
        // The text ends at the first ";" after the number, and anything after it is dropped.
        QTest::newRow("message line") << QByteArray("1;news;more") << 1 << QByteArray("news");
        QTest::newRow("no closing ;") << QByteArray("1;to the end") << 1 << QByteArray("to the end");
        QTest::newRow("empty text") << QByteArray("1;;") << 1 << QByteArray();
        QTest::newRow("other number") << QByteArray("7;x;") << 7 << QByteArray("x");
        QTest::newRow("no number") << QByteArray(";x;") << -1 << QByteArray();
        QTest::newRow("not a number") << QByteArray("a;x;") << -1 << QByteArray();
        // A number with no ";" after it is dropped. A text without its closing ";" is not.
        QTest::newRow("no separator") << QByteArray("1") << -1 << QByteArray();
        QTest::newRow("empty") << QByteArray() << -1 << QByteArray();
    }
    void parsing()
    {
        QFETCH(QByteArray, payload);
        QFETCH(int, number);
        QFETCH(QByteArray, text);
        const std::optional<ScrollingMessage> m = parseScrollingMessage(payload.constData(), int(payload.size()));
        // A payload is parsed only if the row gives a number of 0 or above.
        QCOMPARE(m.has_value(), number >= 0);
        if (m) {
            QCOMPARE(m->number, number);
            QCOMPARE(m->text, text);
        }
    }

    void onlyNumbersZeroAndOneChangeAText()
    {
        DataFiles files;
        ScrollingMessages messages(&files);
        QSignalSpy changed(&messages, &ScrollingMessages::textChanged);
        QVERIFY(messages.handle("0;weight;", 9));
        QVERIFY(messages.handle("1;news;", 7));
        // Number 2 parses but is refused and sends no textChanged, so only the first two changes
        // are counted.
        QVERIFY(!messages.handle("2;other;", 8));
        QCOMPARE(changed.size(), 2);
        QCOMPARE(messages.text(0), QByteArray("weight"));
        QCOMPARE(messages.text(1), QByteArray("news"));
    }

    void savedOnlineAndReplayedOffline_data()
    {
        QTest::addColumn<bool>("simplified");
        QTest::addColumn<QStringList>("names");
        // Each edition saves its own pair of file names. The simplified edition adds a "C_"
        // prefix.
        QTest::newRow("Traditional") << false << QStringList { "RollMessage.dat", "RollWeightMessage.dat" };
        QTest::newRow("Simplified") << true << QStringList { "C_RollMessage.dat", "C_RollWeightMessage.dat" };
    }
    void savedOnlineAndReplayedOffline()
    {
        QFETCH(bool, simplified);
        QFETCH(QStringList, names);
        if (simplified)
            setEditions(parseEditionSwitches({ "vxap" }, "zh_CN"));
        QTemporaryDir dir;
        DataFiles files(dir.path());
        AnalysisWindows windows;
        MessageDispatcher dispatcher(&windows);
        // The dispatcher saves through DataFiles only while saving info is on, which is turned on
        // in the next line.
        dispatcher.setSaver(
            [&](const QString& name, const char* bytes, int length) { files.SaveDataFile(name, bytes, length); });
        dispatcher.setSaveInfo(true);
        ScrollingMessages online(&files);
        online.attach(&dispatcher);
        for (const QByteArray& payload :
            { QByteArray("0;</C0000FF/>up;"), QByteArray("1;news;"), QByteArray("5;x;") }) {
            // Each payload is zlib-compressed into a dispatch buffer of kPayloadCapacity. The
            // frame is given the compressed length, not the buffer's.
            QByteArray buffer = test::dispatchBuffer(test::zlibPayload(payload), kPayloadCapacity);
            dispatcher.dispatchFrame(
                frametype::kScrollingMessages, buffer.data(), int(test::zlibPayload(payload).size()));
        }
        QCOMPARE(online.text(0), QByteArray("</C0000FF/>up"));
        // The number 5 payload leaves no file, so only the weight and message files exist, listed
        // by name.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), names);

        ScrollingMessages offline(&files);
        QSignalSpy changed(&offline, &ScrollingMessages::textChanged);
        offline.replayOffline();
        QCOMPARE(offline.text(0), online.text(0));
        QCOMPARE(offline.text(1), online.text(1));
        QCOMPARE(changed.size(), 2);
        // The replay restores the weight line first, then the message line.
        QCOMPARE(changed.at(0).at(0).toInt(), 0); // the weight line first
    }

    void replayWithoutFilesChangesNothing()
    {
        QTemporaryDir dir;
        DataFiles files(dir.path());
        ScrollingMessages offline(&files);
        QSignalSpy changed(&offline, &ScrollingMessages::textChanged);
        offline.replayOffline();
        // With no saved files, the replay sends no textChanged.
        QVERIFY(changed.isEmpty());
    }
};

QTEST_GUILESS_MAIN(tst_ScrollingMessages)
#include "tst_scrollingmessages.moc"
