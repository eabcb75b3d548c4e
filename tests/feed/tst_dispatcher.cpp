// Message dispatch: which frames are decompressed, saved, broadcast and in
// what order the analysis windows receive them.

#include "feed/core/AnalysisWindows.h"
#include "feed/core/MessageDispatcher.h"
#include "foundation/ServiceConstants.h"
#include "platform/AppMessage.h"
#include "support/WireBytes.h"

#include <QCoreApplication>
#include <QTest>

using namespace vxap;
using vxap::test::zlibPayload;

namespace {
// One delivered message, as seen by a window.
struct Received {
    QString window;
    int message;
    int code;
    QByteArray payload;
    const char* pointer;
    // Equality leaves out the pointer, so expected lists can use nullptr while pointer identity is
    // checked on its own.
    bool operator==(const Received& o) const
    {
        return window == o.window && message == o.message && code == o.code && payload == o.payload;
    }
};

// Logs each AppMessage into a shared list under its object name, so the order across windows can
// be compared.
class FakeWindow : public QObject {
public:
    FakeWindow(const QString& name, QList<Received>* log)
        : m_log(log)
    {
        setObjectName(name);
    }
    bool event(QEvent* e) override
    {
        if (e->type() != AppMessage::eventType())
            return QObject::event(e);
        const auto* m = static_cast<AppMessage*>(e);
        Received r { objectName(), m->number(), -1, {}, nullptr };
        // Market-data messages carry a BroadcastPayload by pointer. Only kMarketData packs a code
        // in lParam: the code in the high 16 bits and the length in the low 16.
        if (m->number() >= msg::kMarketData && m->number() <= msg::kMarketData1031) {
            const auto* view = m->sentPointer<BroadcastPayload>();
            r.payload = QByteArray(view->data, view->length);
            r.pointer = view->data;
            if (m->number() == msg::kMarketData) {
                r.code = int(m->lParam() >> 16);
                // A mismatch between the packed length and the payload length turns the code into
                // -99, so the comparison fails. For the 14-byte test payload with code 3, lParam
                // is 3 << 16 | 14 = 196622.
                if ((m->lParam() & 0xFFFF) != (view->length & 0xFFFF))
                    r.code = -99;
            }
        }
        m_log->append(r);
        return true;
    }
    QList<Received>* m_log;
};

} // namespace

class tst_Dispatcher : public QObject {
    Q_OBJECT

    QList<Received> m_log;
    std::unique_ptr<FakeWindow> m_child0, m_child1, m_extra;
    AnalysisWindows m_windows;

    // Dispatches like the frame reader does: the payload in a buffer with
    // room for the largest decompressed payload.
    void dispatch(MessageDispatcher& d, int type, const QByteArray& payload)
    {
        QByteArray buffer = test::dispatchBuffer(payload, kPayloadCapacity);
        d.dispatchFrame(quint8(type), buffer.data(), int(payload.size()));
    }

private Q_SLOTS:
    void init()
    {
        m_log.clear();
        m_child0 = std::make_unique<FakeWindow>("child0", &m_log);
        m_child1 = std::make_unique<FakeWindow>("child1", &m_log);
        m_extra = std::make_unique<FakeWindow>("extra", &m_log);
        m_windows = AnalysisWindows();
        // Children are returned in the order child0, child1, which is the order broadcasts must
        // reach them.
        m_windows.setChildSource([this] { return QList<QObject*> { m_child0.get(), m_child1.get() }; });
        // The extra window sits in slot 3 and receives each broadcast after the children.
        QVERIFY(m_windows.setExtraWindow(3, m_extra.get()));
    }

    void broadcastCodes_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QList<int>>("messages");
        QTest::addColumn<QList<int>>("codes");
        // Each frame type maps to one or two message numbers, and for kMarketData to a code. Types
        // 16 and 106 broadcast twice with consecutive codes. The other message numbers carry no
        // code, so -1 stays.
        QTest::newRow("type 1") << 1 << QList<int> { msg::kMarketData } << QList<int> { 3 };
        QTest::newRow("type 2") << 2 << QList<int> { msg::kMarketData } << QList<int> { 0 };
        QTest::newRow("type 16 twice") << 16 << QList<int> { msg::kMarketData, msg::kMarketData }
                                       << QList<int> { 1, 2 };
        QTest::newRow("type 106 twice") << 106 << QList<int> { msg::kMarketData, msg::kMarketData }
                                        << QList<int> { 7, 8 };
        QTest::newRow("type 111") << 111 << QList<int> { msg::kMarketData } << QList<int> { 14 };
        QTest::newRow("type 9") << 9 << QList<int> { msg::kMarketData1028 } << QList<int> { -1 };
        QTest::newRow("type 18") << 18 << QList<int> { msg::kMarketData1030, msg::kMarketData1031 }
                                 << QList<int> { -1, -1 };
    }
    void broadcastCodes()
    {
        QFETCH(int, type);
        QFETCH(QList<int>, messages);
        QFETCH(QList<int>, codes);
        MessageDispatcher d(&m_windows);
        // "2330;1;612.00;" is 14 bytes, the length FakeWindow checks against lParam.
        const QByteArray plain = "2330;1;612.00;";
        dispatch(d, type, zlibPayload(plain));
        // Every broadcast reaches the children in order, then the extra window.
        QList<Received> expected;
        for (int i = 0; i < messages.size(); ++i) {
            for (const char* w : { "child0", "child1", "extra" })
                expected.append({ w, messages.at(i), codes.at(i), plain, nullptr });
        }
        QCOMPARE(m_log, expected);
        // The first and last deliveries see the same data pointer, so every window gets the one
        // decompressed buffer.
        QVERIFY(m_log.first().pointer == m_log.last().pointer); // the same payload every time
    }

    void badPayloadsAndUnknownTypesAreDropped()
    {
        MessageDispatcher d(&m_windows);
        // A corrupt zlib stream, bytes that are not valid LZO, type 6 and unknown type 99 all
        // produce no message.
        dispatch(d, 2, QByteArray("x\x9c garbage that is no zlib")); // 'x' means zlib, even if it were LZO
        dispatch(d, 2, QByteArray("\x11\x00\x00 not lzo", 11));
        dispatch(d, 6, "ignored");
        dispatch(d, 99, zlibPayload("unknown"));
        QVERIFY(m_log.isEmpty());
    }

    void subDispatch()
    {
        MessageDispatcher d(&m_windows);
        QByteArray seen;
        // Type 200 payloads start with "number;". The sub-route gets the bytes after the first
        // ';'.
        d.setSubRoute(3, [&](char* p, int n) { seen = QByteArray(p, n); });
        dispatch(d, 200, zlibPayload("3;A;B;C"));
        QCOMPARE(seen, QByteArray("A;B;C"));
        // Sub-number 10 is routed built-in: it broadcasts "rest" to all three windows as
        // kMarketData with code 16.
        dispatch(d, 200, zlibPayload("10;rest"));
        QCOMPARE(m_log.size(), 3);
        QCOMPARE(m_log.first().code, 16);
        QCOMPARE(m_log.first().payload, QByteArray("rest"));
        m_log.clear();
        // An unknown sub-number (1, 77), a non-numeric one, a missing separator and an empty
        // number are all dropped.
        for (const char* bad : { "1;x", "77;x", "x;1", "10", ";" })
            dispatch(d, 200, zlibPayload(bad));
        QVERIFY(m_log.isEmpty());
    }

    void savingRunsBeforeTheHandler()
    {
        MessageDispatcher d(&m_windows);
        QStringList order;
        // The saver is called with the name from the route's name function and the decompressed
        // bytes.
        d.setSaver([&](const QString& name, const char* bytes, int n) { order << name + "=" + QByteArray(bytes, n); });
        d.setRoute(3,
            { MessageDispatcher::Decompression::Required,
                [](const char*, int) { return QStringLiteral("StockName.dat"); },
                [&](char*, int) { order << "handled"; } });
        dispatch(d, 3, zlibPayload("table"));
        QCOMPARE(order, QStringList { "handled" }); // saving is off
        // Only after setSaveInfo(true) is the saver called, and then before the route's handler.
        d.setSaveInfo(true);
        order.clear();
        dispatch(d, 3, zlibPayload("table"));
        QCOMPARE(order, (QStringList { "StockName.dat=table", "handled" }));
    }

    void keepOnFailureHandsMinusOne()
    {
        MessageDispatcher d(&m_windows);
        int length = 0;
        // With KeepOnFailure, a payload that fails to decompress still reaches the handler, with
        // length -1.
        d.setRoute(0, { MessageDispatcher::Decompression::KeepOnFailure, {}, [&](char*, int n) { length = n; } });
        dispatch(d, 0, "x not zlib");
        QCOMPARE(length, -1);
    }

    void postToFirstWindow()
    {
        AnalysisWindows onlyExtra;
        FakeWindow extra("extra", &m_log);
        onlyExtra.setExtraWindow(2, &extra);
        // With no children, the extra window is the first window and receives the post.
        onlyExtra.PostToWindows(msg::kPostFirstWParam, 1, 2, false, true);
        // Posts are queued, so events are processed before checking the log.
        QCoreApplication::processEvents();
        QCOMPARE(m_log.size(), 1);
        QCOMPARE(m_log.first().window, QStringLiteral("extra"));

        m_log.clear();
        // With children present, only child0 receives it.
        m_windows.PostToWindows(msg::kConnectionLost, 0, 0, false, true);
        QCoreApplication::processEvents();
        QCOMPARE(m_log.size(), 1);
        QCOMPARE(m_log.first().window, QStringLiteral("child0"));

        m_log.clear();
        m_windows.unregisterExtraWindow(m_extra.get());
        QCOMPARE(m_windows.ExtraWindowCount(), 0);
        m_windows.setActiveTest([this](QObject* o) { return o == m_child1.get(); });
        // With the fourth argument true and the fifth false, only the window the active test
        // accepts (child1) receives it.
        m_windows.PostToWindows(msg::kShowMessagePage, 0, 1, true, false);
        QCoreApplication::processEvents();
        QCOMPARE(m_log.size(), 1);
        QCOMPARE(m_log.first().window, QStringLiteral("child1"));
    }
};

QTEST_GUILESS_MAIN(tst_Dispatcher)
#include "tst_dispatcher.moc"
