// The simulated service's stock list and its payloads, read back here with
// the protocol's rules written out in the test: the records of every kind,
// the letters of the Simplified edition's codes, the pages of types 237 and
// 238, the single message, the state tokens and the group tables.

#include "sim/SimStockTable.h"

#include <QSet>
#include <QStringDecoder>
#include <QTest>

using namespace vxap::sim;

// Registering SimEdition as a metatype lets it serve as a QTest data column and be read back with
// QFETCH; without it, addColumn<SimEdition> would not compile.
Q_DECLARE_METATYPE(SimEdition)

namespace {

// Passes only when the bytes decode without error in the edition's code page (Big5 for
// Traditional, GBK for Simplified) and give non-empty text, so an empty name fails.
bool decodes(SimEdition edition, const QByteArray& bytes)
{
    QStringDecoder decoder(edition == SimEdition::Traditional ? "Big5" : "GBK");
    const QString text = decoder.decode(bytes);
    return !decoder.hasError() && !text.isEmpty();
}

// "total,pages,index," and the rest.
struct Page {
    // The -1 values stay when the payload has fewer than three commas, so a malformed page fails
    // every comparison against real counts.
    int total = -1, pages = -1, index = -1;
    QByteArray body;
};
// The split is used only to read the three leading numbers. The body is cut from the raw payload
// past those fields and their three commas, so commas inside the body survive. For example,
// "90,3,0,ab,c" skips 2+1+1+3 = 7 bytes and leaves "ab,c".
Page splitPage(const QByteArray& payload)
{
    const QList<QByteArray> head = payload.split(',');
    Page p;
    if (head.size() < 4)
        return p;
    p.total = head[0].toInt();
    p.pages = head[1].toInt();
    p.index = head[2].toInt();
    p.body = payload.mid(head[0].size() + head[1].size() + head[2].size() + 3);
    return p;
}

// Builds the record of the single message and of type 238 pages: code, name, kind, market and
// decimals, ended by '.' instead of a comma. Because names hold no ',' or '.', the records can be
// laid end to end.
QByteArray textRecord(const SimStockTable& t, const SimStock& s)
{
    return t.code(s) + ',' + s.name + ',' + QByteArray::number(s.kind) + ',' + QByteArray::number(s.market) + ','
        + QByteArray::number(s.decimals) + '.';
}

} // namespace

class tst_SimStockTable : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sameArgumentsSameMarket()
    {
        // The same edition, count and seed must give identical bytes, and a different seed must
        // change them.
        const SimStockTable a(SimEdition::Simplified, 120, 5);
        QCOMPARE(SimStockTable(SimEdition::Simplified, 120, 5).singlePayload(), a.singlePayload());
        QVERIFY(SimStockTable(SimEdition::Simplified, 120, 6).singlePayload() != a.singlePayload());
        // A count of zero still yields one stock.
        QCOMPARE(SimStockTable(SimEdition::Simplified, 0).stocks().size(), 1);
    }

    void everyKindOfTheEdition_data()
    {
        QTest::addColumn<SimEdition>("edition");
        QTest::addColumn<QList<int>>("kinds");
        // The lists are in ascending order because the kinds seen are sorted before the
        // comparison.
        QTest::newRow("Simplified") << SimEdition::Simplified << QList<int> { 1, 2, 3, 4, 5, 6, 176 };
        QTest::newRow("Traditional") << SimEdition::Traditional << QList<int> { 3, 4, 5, 7, 96, 128, 160, 168, 176 };
    }
    void everyKindOfTheEdition()
    {
        QFETCH(SimEdition, edition);
        QFETCH(QList<int>, kinds);
        // 200 stocks with seed 1 must be enough for every kind and every group to appear at least
        // once.
        const SimStockTable t(edition, 200, 1);
        QCOMPARE(t.stocks().size(), 200);
        QSet<int> seen;
        QSet<QByteArray> codes;
        QSet<int> groups;
        for (const SimStock& s : t.stocks()) {
            seen.insert(s.kind);
            codes.insert(t.code(s));
            groups.insert(s.group);
            QVERIFY(decodes(edition, s.name));
            QVERIFY(s.name.size() == 4 || s.name.size() == 8);
            QVERIFY(s.state <= 9);
            QVERIFY(s.decimals <= 4);
            QVERIFY(!s.subCode.isEmpty() && s.subCode.size() <= 14);
            // These bytes separate fields, records and tokens in the payloads (',', '.', ';',
            // '\x01'), and NUL would end C strings, so a name or sub-code holding one would break
            // the parsing.
            for (char c : s.name + s.subCode)
                QVERIFY(c != ',' && c != '.' && c != ';' && c != '\x01' && c != '\0');
        }
        QList<int> kindList = seen.values();
        std::sort(kindList.begin(), kindList.end());
        QCOMPARE(kindList, kinds);
        QCOMPARE(codes.size(), 200); // the client's codes are unique
        // Groups from none through the one no first-table entry begins.
        QCOMPARE(groups, (QSet<int> { 0, 1, 2, 3, 4, 5, 6, 7 }));
    }

    // The Simplified edition's code: the kind's letter plus the market,
    // then the sub-code; the Traditional edition's code is the sub-code.
    void codeLetters_data()
    {
        QTest::addColumn<SimEdition>("edition");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("market");
        QTest::addColumn<int>("letter"); // -1: the sub-code alone
        // Each row names the byte expected in front of the sub-code. It is checked only on stocks
        // of exactly that kind and market.
        QTest::newRow("kind 1") << SimEdition::Simplified << 1 << 0 << int('0');
        QTest::newRow("kind 2") << SimEdition::Simplified << 2 << 0 << int('P');
        QTest::newRow("kind 3, market 1") << SimEdition::Simplified << 3 << 1 << 0x71;
        QTest::newRow("kind 4, market 1") << SimEdition::Simplified << 4 << 1 << 0x91;
        QTest::newRow("kind 5") << SimEdition::Simplified << 5 << 0 << 0x94;
        QTest::newRow("kind 176") << SimEdition::Simplified << 176 << 0 << 0xB0;
        QTest::newRow("kind 6 has no letter") << SimEdition::Simplified << 6 << 0 << -1;
        QTest::newRow("Traditional kind 96") << SimEdition::Traditional << 96 << 0 << -1;
        QTest::newRow("Traditional kind 4") << SimEdition::Traditional << 4 << 0 << -1;
    }
    void codeLetters()
    {
        QFETCH(SimEdition, edition);
        QFETCH(int, kind);
        QFETCH(int, market);
        QFETCH(int, letter);
        const SimStockTable t(edition, 200, 1);
        int checked = 0;
        for (const SimStock& s : t.stocks()) {
            if (s.kind != kind || s.market != market)
                continue;
            // When there is no letter, the code must equal the sub-code exactly.
            const QByteArray expected = letter < 0 ? s.subCode : char(letter) + s.subCode;
            QCOMPARE(t.code(s), expected);
            ++checked;
        }
        // This guards against a row whose kind and market never occur, which would otherwise pass
        // without checking anything.
        QVERIFY(checked > 0);
    }

    void pages_data()
    {
        QTest::addColumn<SimEdition>("edition");
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("pageSize");
        QTest::newRow("237, 37 a page") << SimEdition::Simplified << int(SimStockFormat::Paged237) << 37;
        QTest::newRow("237, one a page") << SimEdition::Traditional << int(SimStockFormat::Paged237) << 1;
        QTest::newRow("238, all in one page") << SimEdition::Traditional << int(SimStockFormat::Paged238) << 1000;
        // A page size of zero is treated as one stock a page, giving 90 pages.
        QTest::newRow("238, size 0 means 1") << SimEdition::Simplified << int(SimStockFormat::Paged238) << 0;
    }
    void pages()
    {
        QFETCH(SimEdition, edition);
        QFETCH(int, format);
        QFETCH(int, pageSize);
        const SimStockTable t(edition, 90, 2);
        const auto f = SimStockFormat(format);
        const QList<QByteArray> payloads = t.pagedPayloads(f, pageSize);
        // This mirrors that clamp. The page count is the ceiling of 90 over the size: at 37 it is
        // (90+36)/37 = 3 pages, and at 1000 it is one page.
        const int size = std::max(1, pageSize);
        QCOMPARE(payloads.size(), (90 + size - 1) / size);
        qsizetype next = 0;
        for (qsizetype i = 0; i < payloads.size(); ++i) {
            const Page p = splitPage(payloads[i]);
            QCOMPARE(p.total, 90);
            QCOMPARE(p.pages, int(payloads.size()));
            QCOMPARE(p.index, int(i));
            // Type 238 bodies are textRecords laid end to end, at most size per page. next carries
            // across pages, so each page must continue where the last one stopped.
            if (f == SimStockFormat::Paged238) {
                QByteArray expected;
                for (qsizetype k = 0; k < size && next < 90; ++k)
                    expected += textRecord(t, t.stocks()[next++]);
                QCOMPARE(p.body, expected);
                continue;
            }
            // Type 237 bodies hold records split by '\x01', each with six fields in the order
            // kind, market, group, decimals, sub-code, name. The composed code is not among them.
            for (const QByteArray& record : p.body.split('\x01')) {
                const SimStock& s = t.stocks()[next++];
                const QList<QByteArray> fields = record.split(',');
                QCOMPARE(fields.size(), 6);
                QCOMPARE(fields[0].toInt(), int(s.kind));
                QCOMPARE(fields[1].toInt(), int(s.market));
                QCOMPARE(fields[2].toInt(), int(s.group));
                QCOMPARE(fields[3].toInt(), int(s.decimals));
                QCOMPARE(fields[4], s.subCode);
                QCOMPARE(fields[5], s.name);
            }
        }
        // Across all pages, each of the 90 stocks appears exactly once and in table order.
        QCOMPARE(next, 90);
        // The Single format has no pages.
        QVERIFY(t.pagedPayloads(SimStockFormat::Single, 10).isEmpty());
    }

    void singleMessage()
    {
        const SimStockTable t(SimEdition::Simplified, 60, 4);
        QByteArray expected;
        for (const SimStock& s : t.stocks())
            expected += textRecord(t, s);
        // The single message is every stock's textRecord in table order, with no page header.
        QCOMPARE(t.singlePayload(), expected);
        QCOMPARE(SimStockTable::messageType(SimStockFormat::Single), quint8(3));
        QCOMPARE(SimStockTable::messageType(SimStockFormat::None), quint8(0));
    }

    void stateTokens()
    {
        const SimStockTable t(SimEdition::Traditional, 300, 9);
        // A 500-byte limit forces 300 tokens across several payloads.
        const QList<QByteArray> payloads = t.statesPayloads(500);
        QVERIFY(payloads.size() > 1);
        QByteArray all;
        for (const QByteArray& p : payloads) {
            QVERIFY(p.size() <= 500);
            // Each payload ends on ';', so no token is split between two payloads. Joining them
            // and dropping the final ';' gives the token list.
            QVERIFY(p.endsWith(';'));
            all += p;
        }
        const QList<QByteArray> tokens = all.chopped(1).split(';');
        QCOMPARE(tokens.size(), 300);
        for (qsizetype i = 0; i < tokens.size(); ++i)
            QCOMPARE(tokens[i], char('0' + t.stocks()[i].state) + t.code(t.stocks()[i]));
        // With the default limit, all 300 tokens fit in one payload.
        QCOMPARE(t.statesPayloads().size(), 1);
    }

    void groupConfiguration_data()
    {
        QTest::addColumn<SimEdition>("edition");
        QTest::newRow("Simplified") << SimEdition::Simplified;
        QTest::newRow("Traditional") << SimEdition::Traditional;
    }
    void groupConfiguration()
    {
        QFETCH(SimEdition, edition);
        const SimStockTable t(edition);
        const QByteArray config = t.groupConfiguration();
        // The layout is "4;" then the first and second lists joined by ':', with ';' between items
        // and a final ';'.
        QVERIFY(config.startsWith("4;"));
        QVERIFY(config.endsWith(';'));
        const QList<QByteArray> lists = config.mid(2).chopped(1).split(':');
        QCOMPARE(lists.size(), 2);
        const auto items = [&](const QByteArray& list, const QList<SimGroup>& groups) {
            const QList<QByteArray> parts = list.split(';');
            QCOMPARE(parts.size(), groups.size());
            for (qsizetype i = 0; i < parts.size(); ++i) {
                // Each item is the group's code, one space, then its encoded name.
                QCOMPARE(parts[i], groups[i].code + ' ' + groups[i].name);
                QVERIFY(decodes(edition, groups[i].name));
            }
        };
        items(lists[0], t.firstGroups());
        items(lists[1], t.secondGroups());
        for (const SimStock& s : t.stocks())
            QVERIFY(s.group <= t.secondGroups().size());
        // The last second-table entry begins with no first-table code.
        for (const SimGroup& g : t.firstGroups())
            QVERIFY(!t.secondGroups().last().code.startsWith(g.code));
    }
};

QTEST_GUILESS_MAIN(tst_SimStockTable)
#include "tst_simstocktable.moc"
