#pragma once
// The buttons of ToolBarFunc other than the chart switches: the name list's
// buttons and list sources with their menus, condition screening, warnings,
// user lists, external programs, the common effects menu, the decision help
// and the service's help page. They act on their analysis window and reach
// the main window through the window's host.

#include <QHash>
#include <QObject>
#include <QUrl>

#include <functional>
#include <vector>

class QAction;
class QMenu;
class QToolBar;
class QToolButton;

namespace vxap {

class AnalysisHost;
class FuncToolBar;
class TFormClient;
class UserPrompter;
enum class ListSource;

class FuncButtons : public QObject {
    Q_OBJECT
public:
    // Opens an address outside the program; true when it was handed on.
    using UrlOpener = std::function<bool(const QUrl&)>;

    FuncButtons(TFormClient& window, AnalysisHost& host, FuncToolBar& bar);

    // Questions and notes go through the prompter (message boxes unless set).
    void setPrompter(UserPrompter* prompter) { m_prompter = prompter; }
    void setUrlOpener(UrlOpener opener) { m_openUrl = std::move(opener); }

    // Message 1034: the hints of these buttons for the current state.
    void renewHints();
    // Message 1039: buttons whose page the service named are shown.
    void applyServiceAddresses();
    // The user lists' captions changed (and at the first show).
    void rebuildUserListMenu();
    // Message 1059: ToolButtonCommonStockList shows while the service sent
    // common stock lists.
    void applyCommonStockLists();
    // The window's first list: the user's own, as ToolButtonUserStock.
    void showFirstList();
    // Message 1049: the screening results as the list.
    void showScreeningResults();
    // The button that stands for the list now (none: nullptr).
    QToolButton* markedSource() const { return m_marked; }
    QMenu* commonEffectMenu() const { return m_commonEffects; }

private:
    QToolButton* addButton(QToolBar* row, const char* name, const char* caption, bool sourceButton = false);
    QMenu* addMenu(QToolButton* button, const char* name);
    QAction* addSourceItem(QMenu* menu, const char* name, const char* caption, ListSource source, int ranking = 0);
    void buildListButtons(QToolBar* row);
    void buildSourceMenus(QToolBar* row);
    void buildForeignButtons(QToolBar* row);
    void buildFunctionButtons(QToolBar* row);
    void buildCommonEffects(QToolBar* row);
    void buildHelpButtons(QToolBar* row);
    // After a list source ran: a new list marks its button and shows the
    // name list.
    void sourceTaken(bool taken, QToolButton* button);
    void markSource(QToolButton* button);
    void toggleNameList(bool shown);
    void addUserStock();
    void addWarning();
    void selectMiddle(int number);
    // A common effect clicks a menu item of a toolbar button, while that
    // button can be used.
    void clickThrough(QToolButton* button, const char* itemName);
    void openHelpPage();
    void postRenewHints();

    TFormClient& m_window;
    AnalysisHost& m_host;
    FuncToolBar& m_bar;
    UserPrompter* m_prompter;
    UrlOpener m_openUrl;
    std::vector<QToolButton*> m_sources;
    QHash<QToolButton*, QAction*> m_placed; // each button's place on its row
    QToolButton* m_marked = nullptr;
    QToolButton* m_nameList = nullptr;
    QToolButton* m_userStock = nullptr;
    QToolButton* m_serchStock = nullptr;
    QToolButton* m_energyPlus = nullptr;
    QToolButton* m_selectStock = nullptr;
    QToolButton* m_help = nullptr;
    QToolButton* m_commonLists = nullptr;
    QMenu* m_userLists = nullptr;
    QMenu* m_commonEffects = nullptr;
};

} // namespace vxap
