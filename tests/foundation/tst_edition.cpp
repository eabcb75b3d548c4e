// The edition and locale switches decided from the command line and the
// system language.

#include "foundation/Edition.h"

#include <QTest>

using namespace vxap;

class tst_Edition : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each row lists the arguments after the program name, the locale text, and the expected
    // simplified flag, traditional-locale flag and host (empty when none is given). The rows show
    // edition words matched whatever their case, the last edition word deciding, and an encoding
    // suffix not hiding the region: "zh_HK.UTF-8" still counts as a traditional locale while
    // "zh_CN.UTF-8" does not.
    void switches_data()
    {
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<bool>("simplified");
        QTest::addColumn<bool>("traditionalLocale");
        QTest::addColumn<QString>("host");

        QTest::newRow("no words, Taiwan locale") << QStringList {} << "zh_TW" << true << true << QString();
        QTest::newRow("TAIWAN") << QStringList { "TAIWAN" } << "en_US" << false << false << QString();
        QTest::newRow("lower-case taiwan") << QStringList { "taiwan" } << "zh_CN" << false << false << QString();
        QTest::newRow("last edition word wins")
            << QStringList { "TAIWAN", "China" } << "zh_HK" << true << true << QString();
        QTest::newRow("host word") << QStringList { "ip:quote.example.com" } << "zh_MO" << true << true
                                   << QStringLiteral("quote.example.com");
        QTest::newRow("unknown words ignored")
            << QStringList { "--x", "IPX" } << "zh_CN.UTF-8" << true << false << QString();
        QTest::newRow("Hong Kong with encoding") << QStringList {} << "zh_HK.UTF-8" << true << true << QString();
    }
    void switches()
    {
        QFETCH(QStringList, words);
        QFETCH(QString, locale);
        QFETCH(bool, simplified);
        QFETCH(bool, traditionalLocale);
        QFETCH(QString, host);
        // The program name goes first because parseEditionSwitches reads words only from the
        // second argument on.
        const EditionSwitches s = parseEditionSwitches(QStringList { "vxap" } + words, locale);
        QCOMPARE(s.simplifiedEdition, simplified);
        // Every row expects traditionalEdition() to be exactly the opposite of simplifiedEdition.
        QCOMPARE(s.traditionalEdition(), !simplified);
        QCOMPARE(s.traditionalLocale, traditionalLocale);
        // An "ip:" word sets the host to the text after the prefix; without one the flag is false
        // and the host stays empty.
        QCOMPARE(s.hasCommandLineHost, !host.isEmpty());
        QCOMPARE(s.commandLineHost, host);
    }

    void programNameIsNotAWord()
    {
        // The first argument is the program itself, even if it reads "TAIWAN".
        QVERIFY(parseEditionSwitches({ "TAIWAN" }, "en_US").simplifiedEdition);
    }
};

QTEST_APPLESS_MAIN(tst_Edition)
#include "tst_edition.moc"
