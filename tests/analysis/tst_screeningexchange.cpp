// Condition screening end to end against the simulated service over
// loopback: the login brings the ten conditions and the reference
// conditions, an analysis window's screening menu opens the dialog on its
// slot, the condition goes out as request 254, and the stocks that pass it
// arrive as the analysis window's screening list.

#include "analysis/ui/StringGridStockName.h"
#include "feed/core/MarketLists.h"
#include "feed/ui/MainMenu.h"
#include "feed/ui/MainScreening.h"
#include "feed/ui/TFormSerchStock.h"
#include "sim/SimScreening.h"
#include "support/AnalysisWindowFixture.h"
#include "support/NameListFixtures.h"

#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

using namespace vxap;
using namespace vxap::test;

class tst_ScreeningExchange : public QObject, public AnalysisWindowFixture {
    Q_OBJECT

    // Chooses an item of the name list's menu; what the item opens modally
    // is handled by `inside` once it is open.
    bool choose(TFormClient* client, const char* name, const std::function<void()>& inside = {})
    {
        bool found = false;
        QTimer::singleShot(0, client, [&found, name, inside] {
            auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            QAction* item = popup ? popup->findChild<QAction*>(QLatin1String(name)) : nullptr;
            found = item != nullptr;
            if (popup)
                popup->close();
            if (inside)
                QTimer::singleShot(0, inside);
            if (item)
                item->trigger();
        });
        Q_EMIT client->nameList()->customContextMenuRequested(QPoint(5, 5));
        return found;
    }

private Q_SLOTS:
    void init()
    {
        setUpService();
        m_server->setScreeningConditions(true);
    }
    void cleanup() { tearDown(); }

    void conditionSentAndResultsListed()
    {
        TFormClient* c = start();
        QVERIFY(c);
        TFormSerchStock* dialog = m_main->screening()->dialog();
        QTRY_COMPARE(m_main->screening()->block().slot(0), QByteArray("(C0>O1)&(B0)"));
        QTRY_COMPARE(dialog->referenceConditions().size(), std::size_t(5));

        // The menu's third entry opens the dialog on slot 2 without a question.
        int shownSlot = -1;
        QByteArray shownText;
        const bool chosen = choose(c, "MenuSerchFunc3", [&] {
            if (!QTest::qWaitFor([dialog] { return dialog->isVisible() && dialog->currentSlot() == 2; }, 5000)) {
                dialog->reject();
                return;
            }
            shownSlot = dialog->currentSlot();
            shownText = dialog->editor().text();
            dialog->findChild<QPushButton*>(QStringLiteral("BitBtnOK"))->click();
        });
        QVERIFY(chosen);
        QTRY_COMPARE(shownSlot, 2);
        QVERIFY(m_prompter.questions.isEmpty());
        const QByteArray condition = m_main->screening()->block().slot(2);
        QCOMPARE(shownText, condition);

        QTRY_COMPARE(requests(sim::SimScreening::kRequestCode).size(), 1);
        const sim::SimRequest request = requests(sim::SimScreening::kRequestCode).first();
        QCOMPARE(request.body, "2;" + condition + ';');

        // The service's answer, judged on the same market.
        const sim::SimStockTable table = m_server->stockTable();
        QList<QByteArray> wanted = sim::SimScreening(table, m_server->market()).answer(request.body).split(';');
        wanted.removeAll(QByteArray());
        QVERIFY(!wanted.isEmpty());
        QTRY_VERIFY(!m_main->marketLists().infoDialog(MarketLists::kScreening).records().empty());

        QVERIFY(choose(c, "MenuKindSerchStockShow"));
        QList<QByteArray> shown = codesOf(c->listRecords());
        std::sort(shown.begin(), shown.end());
        std::sort(wanted.begin(), wanted.end());
        QCOMPARE(shown, wanted);
    }

    // From the main menu: Cancel after an edit sends nothing and restores
    // the slot; the next OK sends the restored condition.
    void mainMenuCancelThenSend()
    {
        QVERIFY(start());
        TFormSerchStock* dialog = m_main->screening()->dialog();
        QTRY_COMPARE(m_main->screening()->block().slot(0), QByteArray("(C0>O1)&(B0)"));
        const auto openAndPress = [this, dialog](bool edit, const char* button) {
            QTimer::singleShot(0, dialog, [dialog, edit, button] {
                if (!QTest::qWaitFor([dialog] { return dialog->isVisible(); }, 5000)) {
                    dialog->reject();
                    return;
                }
                if (edit)
                    dialog->backOneItem();
                dialog->findChild<QPushButton*>(QLatin1String(button))->click();
            });
            m_main->mainMenu()->action(QStringLiteral("MenuSerchStockSetup"))->trigger();
        };
        openAndPress(true, "BitBtnCancel");
        QTRY_COMPARE(dialog->result(), int(QDialog::Rejected));
        QTRY_VERIFY(!dialog->isVisible());
        QCOMPARE(m_main->screening()->block().slot(0), QByteArray("(C0>O1)&(B0)"));
        openAndPress(false, "BitBtnOK");
        QTRY_COMPARE(requests(sim::SimScreening::kRequestCode).size(), 1);
        QCOMPARE(requests(sim::SimScreening::kRequestCode).first().body, QByteArray("0;(C0>O1)&(B0);"));
    }
};

QTEST_MAIN(tst_ScreeningExchange)
#include "tst_screeningexchange.moc"
