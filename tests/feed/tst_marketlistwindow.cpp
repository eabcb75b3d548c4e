// The market lists in the main window against the simulated service: every
// list the service sends after the login arrives in its dialog cell by cell
// (compared with the same payloads parsed on their own), the screening
// results ask their question, the menu items ask for their list and show
// its dialog, and the saved lists are replayed offline into the same
// dialogs.

#include "feed/core/FeedConnection.h"
#include "feed/core/MarketListRoutes.h"
#include "feed/core/MarketLists.h"
#include "feed/core/MessageDispatcher.h"
#include "feed/core/StockNameTable.h"
#include "feed/ui/MainMarketLists.h"
#include "feed/ui/MainMenu.h"
#include "feed/ui/TFormMainAP.h"
#include "feed/ui/TOKBottomDlgBSInfo.h"
#include "feed/ui/TOKBottomDlgEnergy.h"
#include "foundation/C_REGISTER.h"
#include "foundation/Edition.h"
#include "foundation/EditionText.h"
#include "foundation/FrameTypes.h"
#include "foundation/ServiceConstants.h"
#include "platform/Fonts.h"
#include "platform/widgets/CredentialStore.h"
#include "sim/SimServer.h"
#include "support/FakePrompter.h"
#include "support/SettingsFolder.h"
#include "support/WireBytes.h"

#include <QAction>
#include <QDir>
#include <QHeaderView>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

#include <memory>

using namespace vxap;
using namespace vxap::sim;

namespace {
// A grid as shown: the header labels, then each row's cells.
QStringList gridText(const QTableWidget* grid)
{
    QStringList text;
    for (int c = 0; c < grid->columnCount(); ++c)
        text << (grid->horizontalHeaderItem(c) ? grid->horizontalHeaderItem(c)->text() : QString());
    for (int r = 0; r < grid->rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < grid->columnCount(); ++c)
            row << (grid->item(r, c) ? grid->item(r, c)->text() : QString());
        text << row.join('|');
    }
    return text;
}

// Every dialog of the window: caption and grids.
QList<QStringList> dialogsText(const MainMarketLists& lists)
{
    QList<QStringList> out;
    for (int i = 0; i < MarketLists::kListDialogCount; ++i) {
        const TOKBottomDlgEnergy* d = lists.listDialog(i);
        out << (QStringList { d->windowTitle() } + gridText(d->topGrid()) + gridText(d->minusGrid()));
    }
    for (int i = 0; i < MarketLists::kInfoDialogCount; ++i) {
        const TOKBottomDlgBSInfo* d = lists.infoDialog(i);
        out << (QStringList { d->windowTitle() } + gridText(d->grid()));
    }
    return out;
}

QStringList modelRows(const MarketListModel& list, MarketListModel::Grid grid)
{
    QStringList rows;
    for (const MarketListRow& row : list.rows(grid)) {
        QStringList cells;
        for (int c = 0; c < list.columnCount(); ++c)
            cells << fromWire(row.cells.value(c));
        rows << cells.join('|');
    }
    return rows;
}
} // namespace

class tst_MarketListWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<test::SettingsFolder> m_dir;
    test::FakePrompter m_prompter;
    MemoryCredentialStore m_credentials;

    std::unique_ptr<TFormMainAP> start(const AutoLogin& login, std::optional<ServerTarget> target)
    {
        MainWindowOptions options;
        options.prompter = &m_prompter;
        options.credentials = &m_credentials;
        options.autoLogin = login;
        options.fixedTarget = std::move(target);
        auto window = std::make_unique<TFormMainAP>(options);
        window->showAsStored();
        return window;
    }
    static AutoLogin demo()
    {
        AutoLogin in;
        in.account = QStringLiteral("demo");
        in.password = QStringLiteral("demo1234");
        return in;
    }
    static AutoLogin offline()
    {
        AutoLogin in;
        in.offline = true;
        return in;
    }
    // The codes of the requests the server received.
    static QList<int> codes(const QSignalSpy& requests)
    {
        QList<int> out;
        for (const QList<QVariant>& r : requests)
            out << r.at(2).toInt();
        return out;
    }

private Q_SLOTS:
    void initTestCase() { installFontSubstitutions(); }
    void init()
    {
        m_dir = std::make_unique<test::SettingsFolder>();
        m_prompter = test::FakePrompter();
    }
    void cleanup() { m_dir.reset(); }

    void listsArriveSavedAndReplayed_data()
    {
        QTest::addColumn<bool>("simplified");
        QTest::addColumn<QString>("locale");
        QTest::newRow("Simplified edition, zh_CN") << true << "zh_CN";
        QTest::newRow("Traditional edition, zh_TW") << false << "zh_TW";
    }
    void listsArriveSavedAndReplayed()
    {
        QFETCH(bool, simplified);
        QFETCH(QString, locale);
        setEditions(
            parseEditionSwitches(simplified ? QStringList { "vxap" } : QStringList { "vxap", "TAIWAN" }, locale));
        WriteSetting(QString(), "SaveInfo", "1");
        SimServer server;
        server.setEdition(simplified ? SimEdition::Simplified : SimEdition::Traditional);
        SimStockTableSettings stocks;
        stocks.format = SimStockFormat::Paged237;
        stocks.count = 300;
        server.setStockTable(stocks);
        server.setLiveRate(0); // the lists stay as sent
        server.setMarketLists(true, SimServer::kDefaultListIntervalMs, true);
        QVERIFY(server.listen());
        QSignalSpy sent(&server, &SimServer::marketListsSent);

        QList<QStringList> shown;
        {
            auto online = start(demo(), ServerTarget { "127.0.0.1", server.port() });
            QTRY_VERIFY_WITH_TIMEOUT(online->stockTableReady(), 15000);
            QCOMPARE(sent.size(), 1);
            const MainMarketLists& lists = *online->marketLists();
            // The categorised lists come last.
            QTRY_VERIFY(!lists.lists().categorised().list(19).records.empty());

            // The same payloads parsed on their own.
            MarketLists expected(simplified, locale != "zh_TW");
            expected.prepareScreeningList();
            MessageDispatcher dispatcher(nullptr);
            routeMarketLists(dispatcher, expected, online->stockTable(), {});
            for (const SimMessage& m : server.marketListMessages(true)) {
                const QByteArray packed = test::zlibPayload(m.payload);
                QByteArray buffer = test::dispatchBuffer(packed, kPayloadCapacity);
                dispatcher.dispatchFrame(m.type, buffer.data(), int(packed.size()));
            }
            for (int i = 0; i < MarketLists::kListDialogCount; ++i) {
                const MarketListModel& model = expected.listDialog(i);
                const TOKBottomDlgEnergy* dialog = lists.listDialog(i);
                QVERIFY2(model.rowCount(MarketListModel::Top) > 0, qPrintable(QString::number(i)));
                QCOMPARE(dialog->windowTitle(), model.caption());
                for (const auto grid : { MarketListModel::Top, MarketListModel::Minus }) {
                    const QTableWidget* table = grid == MarketListModel::Top ? dialog->topGrid() : dialog->minusGrid();
                    const QStringList rows = gridText(table).mid(table->columnCount(), model.rowCount(grid));
                    QCOMPARE(rows, modelRows(model, grid));
                    for (int c = 0; c < model.columnCount(); ++c)
                        QCOMPARE(table->horizontalHeaderItem(c)->text(), fromWire(model.headerText(c)));
                }
            }
            for (int i = 0; i < MarketLists::kInfoDialogCount; ++i) {
                const StockInfoListModel& model = expected.infoDialog(i);
                const TOKBottomDlgBSInfo* dialog = lists.infoDialog(i);
                QVERIFY2(model.count() > 0, qPrintable(QString::number(i)));
                QCOMPARE(dialog->windowTitle(), model.caption());
                QCOMPARE(dialog->grid()->rowCount(), model.count());
                for (int r = 0; r < model.count(); ++r) {
                    for (int c = 0; c < model.columnCount(); ++c)
                        QCOMPARE(dialog->grid()->item(r, c)->text(), fromWire(model.cells(r).value(c)));
                }
            }
            for (int i = 0; i < CategorisedStockLists::kListCount; ++i) {
                QCOMPARE(
                    lists.lists().categorised().list(i).records.size(), expected.categorised().list(i).records.size());
            }
            QCOMPARE(lists.lists().buyRecords().size(), expected.buyRecords().size());
            // The screening results asked whether to show them.
            QCOMPARE(
                m_prompter.questions, QStringList { expected.screeningCaption() + '|' + expected.screeningQuestion() });
            shown = dialogsText(lists);

            // The menu items ask for their lists and show the dialogs.
            QSignalSpy requests(&server, &SimServer::requestReceived);
            const struct {
                const char* item;
                int code; // -1: nothing asked
                bool info;
                int dialog;
            } items[] = {
                { "MenuRealEnergy", SimServer::kCodeRealEnergy, false, MarketLists::kEnergyReal },
                { "MenuDayPickStock", SimServer::kCodeSelectStock, false, MarketLists::kPickEnd },
                { "MenuRealPickStock", SimServer::kCodeSelectStock, false, MarketLists::kPickReal },
                { "MenuHeadFundus", -1, false, MarketLists::kBottomTop },
                { "MenuBuyList", SimServer::kCodeBuySell, true, MarketLists::kBuyList },
                { "MenuMoneyList", SimServer::kCodeGainMoney, true, MarketLists::kGainMoney },
                { "MenuPercentList", SimServer::kCodeGainPercent, true, MarketLists::kGainPercent },
            };
            for (const auto& item : items) {
                QAction* action = online->mainMenu()->action(QLatin1String(item.item));
                if (!action->isVisible())
                    continue; // not in this edition
                QVERIFY2(action->isEnabled(), item.item);
                requests.clear();
                action->trigger();
                QWidget* dialog = item.info ? static_cast<QWidget*>(lists.infoDialog(item.dialog))
                                            : static_cast<QWidget*>(lists.listDialog(item.dialog));
                QVERIFY2(dialog->isVisible(), item.item);
                if (item.code >= 0)
                    QTRY_VERIFY2(codes(requests).contains(item.code), item.item);
            }
            // The pick lists get their three column headers from the menu.
            QCOMPARE(lists.listDialog(MarketLists::kBottomTop)->topGrid()->columnCount(), 3);
            QCOMPARE(lists.listDialog(MarketLists::kBottomTop)->topGrid()->horizontalHeaderItem(1)->text(),
                QString::fromUtf8(simplified ? "代号" : "代號"));
            online->close();
        }

        const QStringList files = QDir(m_dir->workFolder()).entryList(QDir::Files);
        const QString prefix = simplified ? "C_" : "";
        for (const char* name : { "EnergyDay.dat", "EnergyReal.dat", "BuySellStock.dat", "GainMoney.dat",
                 "GainPercent.dat", "SelectStockEnd.dat", "SelectStockReal.dat", "PickStockFromBS.dat",
                 "PickStockFromUser0.dat", "SerchStock.dat" })
            QVERIFY2(files.contains(prefix + name), qPrintable(files.join(' ')));

        m_prompter.questions.clear();
        auto replay = start(offline(), std::nullopt);
        QTRY_VERIFY(replay->findChild<FeedConnection*>()->offlineMode());
        QTRY_VERIFY(replay->stockTableReady() || replay->stockTable().count() > 0);
        QCOMPARE(dialogsText(*replay->marketLists()), shown);
        // Offline, the screening results ask nothing.
        QVERIFY(m_prompter.questions.isEmpty());
    }
};

QTEST_MAIN(tst_MarketListWindow)
#include "tst_marketlistwindow.moc"
