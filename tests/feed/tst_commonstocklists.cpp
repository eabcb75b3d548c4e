// The service's common stock lists (type 200 number 2): the table of lists,
// its sub-route on the dispatcher, and the tree window that hands a list to
// the first analysis window.

#include "feed/core/AnalysisWindows.h"
#include "feed/core/CommonStockLists.h"
#include "feed/core/MessageDispatcher.h"
#include "feed/ui/TFormCommonStockList.h"
#include "platform/AppMessage.h"
#include "support/NameListFixtures.h"
#include "support/WireBytes.h"

#include <QTest>
#include <QTreeWidget>

#include <cstring>

using namespace vxap;
using vxap::test::codesOf;
using vxap::test::pagedTable;

namespace {
// Four records in a paged name table. Code 000001 appears twice, with first fields 2 and 3. The
// parse cases expect those two to come back as distinct codes, "P000001" and "p000001", so a
// lookup needs both the kind and the sub-code.
std::unique_ptr<StockNameTable> market()
{
    return pagedTable({ "1,0,0,2,600000,PUFA", "1,0,0,2,600036,CMB", "2,0,0,2,000001,PINGAN", "3,0,0,2,000001,SHIDX" });
}

int apply(CommonStockLists& lists, const QByteArray& payload, const StockNameTable& table)
{
    // Hands the payload over as pointer and length. The result is checked as the index the list
    // landed at (0, 1, 7) or -1 when it was refused.
    return lists.apply(payload.constData(), int(payload.size()), table);
}

// A frame's (compressed) payload in a buffer the dispatcher may decompress into.
void dispatch(MessageDispatcher& dispatcher, const QByteArray& plain)
{
    // The frame is zlib-compressed first, because the dispatcher decompresses type 200 payloads
    // before the sub-route sees them.
    const QByteArray payload = vxap::test::zlibPayload(plain);
    // std::vector value-initializes, so every byte after the compressed payload is zero. The
    // dispatcher gets the whole capacity to decompress into, while the length passed is only the
    // compressed size.
    std::vector<char> buffer(std::size_t(kPayloadCapacity) + 1);
    std::copy(payload.begin(), payload.end(), buffer.begin());
    dispatcher.dispatchFrame(200, buffer.data(), int(payload.size()));
}

// Stands in for the window that receives a list. It keeps each AppMessage's number, wParam and
// lParam, plus a copy of the payload read back as STOCK_NAME records.
class MessageLog : public QObject {
public:
    QList<std::array<std::intptr_t, 3>> messages;
    QList<std::vector<STOCK_NAME>> handed; // the records each message carried
    bool event(QEvent* e) override
    {
        // Any other event goes to the base class so QObject's own handling is unchanged.
        if (e->type() != AppMessage::eventType())
            return QObject::event(e);
        const auto* m = static_cast<AppMessage*>(e);
        messages.append({ m->number(), m->wParam(), m->lParam() });
        const QByteArray bytes = m->payloadBytes();
        // The record count is the byte count divided by sizeof(STOCK_NAME), rounded down, so a
        // trailing partial record is dropped. For example, 2.5 records' worth of bytes gives 2,
        // and memcpy copies only those whole records.
        std::vector<STOCK_NAME> records(std::size_t(bytes.size()) / sizeof(STOCK_NAME));
        std::memcpy(records.data(), bytes.constData(), records.size() * sizeof(STOCK_NAME));
        handed.append(records);
        // Returning true marks the message as handled.
        return true;
    }
};
} // namespace

class tst_CommonStockLists : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void parse_data()
    {
        // Payloads are a header "count,group,list;" followed by "kind,code;" entries. Only entries
        // found in the table count toward the count: in the second row, n is 2 but only 600036
        // under kind 1 is found, so one code comes back.
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QByteArray>("group");
        QTest::addColumn<QByteArray>("list");
        QTest::addColumn<QList<QByteArray>>("codes");
        QTest::newRow("entries looked up by kind and sub-code")
            << QByteArray("3,Banks,Big;1,600000;2,000001;3,000001;") << QByteArray("Banks") << QByteArray("Big")
            << QList<QByteArray> { "0600000", "P000001", "p000001" };
        QTest::newRow("unknown entries are skipped")
            << QByteArray("2,G,L;1,999999;1,600036;2,600036;") << QByteArray("G") << QByteArray("L")
            << QList<QByteArray> { "0600036" };
        QTest::newRow("stops after n found") << QByteArray("1,G,L;1,600000;1,600036;") << QByteArray("G")
                                             << QByteArray("L") << QList<QByteArray> { "0600000" };
        QTest::newRow("payload ends before n")
            << QByteArray("9,G,L;1,600036") << QByteArray("G") << QByteArray("L") << QList<QByteArray> { "0600036" };
        // INT_MAX as the count must not reserve or loop that far; only the one entry present is
        // taken.
        QTest::newRow("a huge n takes only what is found") << QByteArray("2147483647,G,L;1,600000;") << QByteArray("G")
                                                           << QByteArray("L") << QList<QByteArray> { "0600000" };
        QTest::newRow("bad entries are skipped") << QByteArray("3,G,L;x,600000;1;;1,600036;") << QByteArray("G")
                                                 << QByteArray("L") << QList<QByteArray> { "0600036" };
        // A non-numeric count still gives a valid header (apply returns 0), just with no entries
        // read.
        QTest::newRow("no count: no entries")
            << QByteArray("n,G,L;1,600000;") << QByteArray("G") << QByteArray("L") << QList<QByteArray> {};
        // Group names of up to 31 bytes and list names of up to 63 are kept. One byte more empties
        // the name but still stores the list.
        QTest::newRow("names at their limits are kept")
            << QByteArray("0," + QByteArray(31, 'g') + ',' + QByteArray(63, 'l') + ';') << QByteArray(31, 'g')
            << QByteArray(63, 'l') << QList<QByteArray> {};
        QTest::newRow("names past their limits are left empty")
            << QByteArray("0," + QByteArray(32, 'g') + ',' + QByteArray(64, 'l') + ';') << QByteArray() << QByteArray()
            << QList<QByteArray> {};
    }
    void parse()
    {
        QFETCH(QByteArray, payload);
        QFETCH(QByteArray, group);
        QFETCH(QByteArray, list);
        QFETCH(QList<QByteArray>, codes);
        auto table = market();
        // With the flag true, listNameSimplified equals the received list name unchanged.
        // traditionalCopies covers false.
        CommonStockLists lists(true);
        // The first list stored in an empty table goes to index 0.
        QCOMPARE(apply(lists, payload, *table), 0);
        QCOMPARE(lists.list(0).groupName, group);
        QCOMPARE(lists.list(0).listName, list);
        QCOMPARE(lists.list(0).listNameSimplified, list);
        QCOMPARE(codesOf(lists.list(0).records), codes);
    }

    void badHeadersAreIgnored()
    {
        auto table = market();
        CommonStockLists lists;
        // A header with only two fields, an empty payload and a null pointer are each refused with
        // -1, and none of them adds a list.
        QCOMPARE(apply(lists, "3,G;1,600000;", *table), -1);
        QCOMPARE(apply(lists, "", *table), -1);
        QCOMPARE(lists.apply(nullptr, 5, *table), -1);
        QCOMPARE(lists.count(), 0);
    }

    void sameNameReplacesInPlace()
    {
        auto table = market();
        CommonStockLists lists;
        // A list is matched by its list name alone. "G,Second" is new and goes to 1, but "H,First"
        // replaces index 0 and takes over the group name H and the new records.
        QCOMPARE(apply(lists, "1,G,First;1,600000;", *table), 0);
        QCOMPARE(apply(lists, "1,G,Second;1,600000;", *table), 1);
        QCOMPARE(apply(lists, "1,H,First;1,600036;", *table), 0);
        QCOMPARE(lists.count(), 2);
        QCOMPARE(lists.list(0).groupName, QByteArray("H"));
        QCOMPARE(codesOf(lists.list(0).records), QList<QByteArray>({ "0600036" }));
    }

    void atMost500Lists()
    {
        auto table = market();
        CommonStockLists lists;
        for (int i = 0; i < CommonStockLists::kMaxLists; ++i)
            QCOMPARE(apply(lists, "0,G,L" + QByteArray::number(i) + ';', *table), i);
        // Once kMaxLists lists exist, a new name is refused with -1, while an existing name still
        // replaces in place.
        QCOMPARE(apply(lists, "0,G,New;", *table), -1);
        QCOMPARE(lists.count(), CommonStockLists::kMaxLists);
        QCOMPARE(apply(lists, "1,G,L7;1,600000;", *table), 7); // replacing still works
        QCOMPARE(lists.list(7).records.size(), std::size_t(1));
    }

    void traditionalCopies()
    {
        // "銀行" in Big5 for the Traditional edition; the Simplified copy is GBK "银行".
        const QByteArray big5 = QByteArray("\xbb\xc8\xa6\xe6");
        const QByteArray gbk = QByteArray("\xd2\xf8\xd0\xd0");
        auto table = market();
        // With the flag false, the received bytes are kept as listNameTraditional and a converted
        // copy goes to listNameSimplified.
        CommonStockLists lists(false);
        QCOMPARE(apply(lists, "0,G," + big5 + ';', *table), 0);
        QCOMPARE(lists.list(0).listNameTraditional, big5);
        QCOMPARE(lists.list(0).listNameSimplified, gbk);
    }

    void subRouteOfTheDispatcher()
    {
        auto table = market();
        CommonStockLists lists;
        AnalysisWindows windows;
        MessageDispatcher dispatcher(&windows);
        QList<int> changed;
        // Installs the sub-route and reports the index of each changed list through the callback.
        routeCommonStockLists(dispatcher, lists, *table, [&changed](int index) { changed << index; });
        dispatch(dispatcher, "2;1,G,L;1,600036;");
        QCOMPARE(changed, QList<int>({ 0 }));
        QCOMPARE(codesOf(lists.list(0).records), QList<QByteArray>({ "0600036" }));
        // A frame with sub-number 3 is not this route's, so the callback is not called again.
        dispatch(dispatcher, "3;1,G,L;1,600000;");
        QCOMPARE(changed.size(), 1);
    }

    void treeWindow()
    {
        auto table = market();
        CommonStockLists lists;
        // Three lists in two groups: Banks holds Big and Small, Index holds Main.
        apply(lists, "1,Banks,Big;1,600000;", *table);
        apply(lists, "2,Banks,Small;1,600036;2,000001;", *table);
        apply(lists, "1,Index,Main;3,000001;", *table);
        MessageLog main;
        // The log is the window the selection messages are posted to.
        TFormCommonStockList window(&main);
        QVERIFY(window.windowFlags() & Qt::WindowStaysOnTopHint);
        for (int i = 0; i < lists.count(); ++i)
            window.addList(lists, i);
        // Adding an index that is already shown must not add a second child.
        window.addList(lists, 1); // a second time: the same node
        QTreeWidget* tree = window.tree();
        // Groups become top-level items in the order they first appear, with each list as a child.
        QCOMPARE(tree->topLevelItemCount(), 2);
        QCOMPARE(tree->topLevelItem(0)->childCount(), 2);
        QCOMPARE(tree->topLevelItem(1)->childCount(), 1);

        tree->topLevelItem(0)->setExpanded(true);
        tree->topLevelItem(1)->setExpanded(true); // one group open at a time
        QVERIFY(!tree->topLevelItem(0)->isExpanded());
        QVERIFY(tree->topLevelItem(1)->isExpanded());

        tree->topLevelItem(0)->setSelected(true); // a group hands nothing over
        // Messages are posted, not sent, so they are delivered only when posted events are
        // flushed.
        QCoreApplication::sendPostedEvents(&main);
        QVERIFY(main.messages.isEmpty());
        tree->clearSelection();
        tree->topLevelItem(0)->child(1)->setSelected(true);
        QCoreApplication::sendPostedEvents(&main);
        QCOMPARE(main.messages.size(), 1);
        // The message number is kPostFirstWParam, wParam is kShowStockList, and the payload holds
        // the selected list's records ("Small": 600036 under kind 1, 000001 under kind 2).
        QCOMPARE(main.messages[0][0], std::intptr_t(msg::kPostFirstWParam));
        QCOMPARE(main.messages[0][1], std::intptr_t(msg::kShowStockList));
        QCOMPARE(codesOf(main.handed[0]), QList<QByteArray>({ "0600036", "P000001" }));

        // Two selections before the first message arrives: each message
        // carries its own list.
        main.messages.clear();
        main.handed.clear();
        tree->clearSelection();
        tree->topLevelItem(0)->child(0)->setSelected(true);
        tree->clearSelection();
        tree->topLevelItem(0)->child(1)->setSelected(true);
        // Both selections are flushed together, and the messages arrive in selection order.
        QCoreApplication::sendPostedEvents(&main);
        QCOMPARE(main.handed.size(), 2);
        QCOMPARE(codesOf(main.handed[0]), QList<QByteArray>({ "0600000" }));
        QCOMPARE(codesOf(main.handed[1]), QList<QByteArray>({ "0600036", "P000001" }));
    }
};

QTEST_MAIN(tst_CommonStockLists)
#include "tst_commonstocklists.moc"
