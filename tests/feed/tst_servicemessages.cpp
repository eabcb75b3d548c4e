// Parsing of the service's connection-control messages: the login reply
// with the user's stock pages, the account configuration and the server
// address list.

#include "feed/core/AccountConfig.h"
#include "feed/core/LoginReply.h"

#include <QTest>

#include <QStringEncoder>

using namespace vxap;

namespace {
// Encodes a UTF-8 literal as Big5, so the tests build and compare the same bytes the parsers get.
QByteArray big5(const char* utf8)
{
    return QStringEncoder("Big5").encode(QString::fromUtf8(utf8));
}
// A length of -2 means "use the text's size". Any other value, such as -1 in the failure rows,
// goes to the parser unchanged. 2.2196 is the version the parser compares against.
LoginReply parse(const QByteArray& text, int length = -2)
{
    QByteArray buffer = text;
    // Adds a zero byte after the given length, so the parser's buffer ends in one even when the
    // text has none of its own.
    buffer.append('\0');
    return parseLoginReply(buffer.constData(), length == -2 ? int(text.size()) : length, 2.2196);
}
} // namespace

class tst_ServiceMessages : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void loginReplyWithPages()
    {
        const QByteArray inUse = big5("使用中");
        // Traced: the reply text runs up to the first ';'. Then comes the version 2.3001. Then
        // each ';' entry is "page,name,codes...". "0,自選一,2330,2317" fills page 0, and "1,B" gives
        // page 1 a name and no codes.
        const LoginReply reply
            = parse(inUse + big5("(盤後)") + ";2.3001;0," + big5("自選一") + ",2330,2317;12,bad,1101;1,B;");
        QCOMPARE(reply.replyText, inUse + big5("(盤後)"));
        // The reply text carries a suffix after the in-use phrase and still counts as logged in.
        QVERIFY(replyMeansLoggedIn(reply.replyText, inUse));
        QVERIFY(reply.hasUserSection);

        UserStockTable table;
        table.setPage(5, { "old", { "9999" } });
        // The section's version comes back because 2.3001 is above the current 2.2196.
        const auto newer = applyUserSection(reply.userSection, 2.2196, table);
        QCOMPARE(newer, QByteArray("2.3001"));
        QCOMPARE(table.page(0).name, big5("自選一"));
        QCOMPARE(table.page(0).codes(), (QList<QByteArray> { "2330", "2317" }));
        QCOMPARE(table.page(1).name, QByteArray("B"));
        QVERIFY(table.page(1).codes().isEmpty());
        QVERIFY(table.page(5).codes().isEmpty()); // the table is cleared first
    }

    void versionRules_data()
    {
        QTest::addColumn<QByteArray>("version");
        QTest::addColumn<bool>("newer");
        QTest::newRow("same") << QByteArray("2.2196") << false;
        QTest::newRow("older") << QByteArray("2.1") << false;
        // 2.22 is above 2.2196, so only this row reports a newer version. "2.30000000" is larger
        // too, but its ten characters make it refused.
        QTest::newRow("newer") << QByteArray("2.22") << true;
        QTest::newRow("ten characters") << QByteArray("2.30000000") << false;
        QTest::newRow("empty") << QByteArray() << false;
    }
    void versionRules()
    {
        QFETCH(QByteArray, version);
        QFETCH(bool, newer);
        UserStockTable table;
        // The section here is only the version and its ';', with no page entries.
        QCOMPARE(applyUserSection(version + ";", 2.2196, table).has_value(), newer);
    }

    void pageEntriesStopAtTwenty()
    {
        // Page 3 gets 25 codes, 1000 to 1024. Only the first 20 are kept, so the last one kept is
        // 1019.
        QByteArray page = "3,many";
        for (int i = 0; i < 25; ++i)
            page += "," + QByteArray::number(1000 + i);
        UserStockTable table;
        applyUserSection("2.0;" + page, 2.2196, table);
        QCOMPARE(table.page(3).codes().size(), 20);
        QCOMPARE(table.page(3).codes().last(), QByteArray("1019"));
    }

    void failedReplies_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("length");
        QTest::addColumn<QByteArray>("replyText");
        // Rows: no ';' at all, a refusal phrase before ';' (kept as the reply text), a length of
        // -1, and a zero byte before the ';'. Every row except the refusal falls back to the fixed
        // English text.
        QTest::newRow("no separator") << big5("使用中") << -2 << QByteArray("without available data.");
        QTest::newRow("refusal") << big5("帳號或密碼錯誤;") << -2 << big5("帳號或密碼錯誤");
        QTest::newRow("decompression failed") << big5("使用中;2.0;") << -1 << QByteArray("without available data.");
        QTest::newRow("zero inside") << QByteArray("abc\0;x", 6) << -2 << QByteArray("without available data.");
    }
    void failedReplies()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, length);
        QFETCH(QByteArray, replyText);
        const LoginReply reply = parse(text, length);
        QCOMPARE(reply.replyText, replyText);
        // None of these replies may count as logged in.
        QVERIFY(!replyMeansLoggedIn(reply.replyText, big5("使用中")));
    }

    void accountConfigSubCodes()
    {
        // Sub-code 0: everything after the first ';' is the memo.
        const QByteArray memo = "0;" + big5("歡迎使用");
        auto u = parseAccountConfig(memo.constData(), int(memo.size()));
        QVERIFY(u);
        QCOMPARE(u->subCode, 0);
        QCOMPARE(u->memo, big5("歡迎使用"));

        // Sub-code 1: "name=url" entries. "broken" has no '=' and is dropped, which leaves two
        // pages, the second being FAQ.
        const QByteArray help = "1;Guide=http://a.example/g;broken;FAQ=http://a.example/f";
        u = parseAccountConfig(help.constData(), int(help.size()));
        QCOMPARE(u->helpPages.size(), 2);
        QCOMPARE(u->helpPages.at(1).first, QByteArray("FAQ"));

        // Sub-code 2: only the entry whose first field is EDITION sets the name and the version.
        // The "X,1,2" entry is skipped.
        const QByteArray edition = "2;X,1,2;EDITION,Pro,3.1";
        u = parseAccountConfig(edition.constData(), int(edition.size()));
        QCOMPARE(u->editionName, QByteArray("Pro"));
        QCOMPARE(u->editionVersion, QByteArray("3.1"));

        // Sub-code 4: "code name" entries. The one starting with ':' begins the second group list,
        // and empty entries add nothing. So the counts are two and one.
        const QByteArray groups = "4;01 Cement;02 Food;:A1 Metals;;";
        u = parseAccountConfig(groups.constData(), int(groups.size()));
        QCOMPARE(u->groups1.size(), 2);
        QCOMPARE(u->groups1.at(1).code, QByteArray("02"));
        QCOMPARE(u->groups1.at(1).name, QByteArray("Food"));
        QCOMPARE(u->groups2.size(), 1);

        // Refused: a sub-code that is not a number, an empty sub-code, an eleven-digit sub-code,
        // and empty input.
        for (const QByteArray& bad : { QByteArray("x;1"), QByteArray(";"), QByteArray("12345678901;x"), QByteArray() })
            QVERIFY(!parseAccountConfig(bad.constData(), int(bad.size())));
    }

    void serviceKeys()
    {
        ServiceAddresses a;
        // Keys match regardless of case ("rb_announcement"). An announcement URL ending in "ID="
        // gets the account appended. The free announcement gets '?' and the account. In the notice
        // value "interval,display,url", the URL may itself hold commas.
        applyServiceKeys("RB_ABOUT http://a/about;rb_announcement http://a/n?ID=;RB_FreeANNOUNCEMENT http://a/f;"
                         "CONNECTURL_1 vxap-x.example;RB_NOTICE_1_URL 60000,8,http://a/p?x=1,2;RB_ROLLNEWSX http://a/r;"
                         "UNKNOWN v;novalue",
            "demo", a);
        QCOMPARE(a.about, QByteArray("http://a/about"));
        QCOMPARE(a.announcement, QByteArray("http://a/n?ID=demo"));
        QCOMPARE(a.freeAnnouncement, QByteArray("http://a/f?demo"));
        QCOMPARE(a.connect1, QByteArray("vxap-x.example"));
        QCOMPARE(a.noticeIntervalMs, 60000);
        QCOMPARE(a.noticeDisplay, 8);
        QCOMPARE(a.noticeUrl, QByteArray("http://a/p?x=1,2"));
        QCOMPARE(a.rollNews, QByteArray("http://a/r")); // the received key starts with the known one

        ServiceAddresses b;
        b.noticeUrl = "keep";
        // A notice value with one field changes neither field: the interval stays 10000 and the
        // URL stays "keep". With two fields, they are the interval and the URL.
        applyServiceKeys("RB_NOTICE_1_URL 5000", "demo", b);
        QCOMPARE(b.noticeIntervalMs, 10000);
        QCOMPARE(b.noticeUrl, QByteArray("keep"));
        applyServiceKeys("RB_NOTICE_1_URL 5000,http://a/q", "demo", b);
        QCOMPARE(b.noticeIntervalMs, 5000);
        QCOMPARE(b.noticeUrl, QByteArray("http://a/q"));
    }

    void serverList()
    {
        // The trailing ';' adds no empty entry.
        const QByteArray list = "a.example:80;b.example:18543;";
        QCOMPARE(parseServerList(list.constData(), int(list.size())),
            (QList<QByteArray> { "a.example:80", "b.example:18543" }));
        QVERIFY(parseServerList("a:80;", 5).isEmpty());
    }
};

// No QApplication is created, since only the parsers are under test.
QTEST_APPLESS_MAIN(tst_ServiceMessages)
#include "tst_servicemessages.moc"
