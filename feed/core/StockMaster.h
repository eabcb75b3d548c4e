#pragma once
// The main window's stock master: owns the stock name table, takes the
// stock messages from the dispatcher (types 3, 237, 238 and 254), saves the
// files they call for while saving is on, replays those files offline, keeps
// the user stock pages in step with the table and tells the analysis windows
// (1035, 1039, 1526).
//
// What belongs to widgets (opening analysis windows, the stock choice
// dialog, the message browser) is reached through callbacks, so the whole
// path runs in tests without a window.

#include "feed/core/StockNameTable.h"

#include <functional>

namespace vxap {

class AnalysisWindows;
class DataFiles;
class MessageDispatcher;
class UserStockTable;

class StockMaster {
public:
    // States are saved only from payloads longer than this.
    static constexpr int kStateSaveThreshold = 1000;
    // From this client version on, offline replay reads the paged table file.
    static constexpr double kVersionPagedFile = 1.21;

    struct Callbacks {
        // The two group tables of the account configuration.
        std::function<GroupTables()> groupTables;
        // How many analysis windows to open after a load when none is open.
        std::function<int()> windowsToRestore;
        // Hide the start-up panel and open count windows (message 1135).
        std::function<void(int count)> openWindows;
        // Optional: refresh the stock choice dialog after each load.
        std::function<void()> refreshStockChoice;
        // Optional: after a paged load reopened windows, show the message
        // browser 3 seconds later.
        std::function<void()> scheduleMessageBrowser;
    };

    // Registers the routes of types 3, 237, 238 and 254 on dispatcher (and
    // removes them again when destroyed). files is where offline replay
    // reads; saving goes through the dispatcher's saver. The edition in force
    // (editions()) decides the table's rules and the file names.
    StockMaster(MessageDispatcher* dispatcher, AnalysisWindows* windows, const DataFiles* files);
    ~StockMaster();
    StockMaster(const StockMaster&) = delete;
    StockMaster& operator=(const StockMaster&) = delete;

    void setCallbacks(Callbacks callbacks) { m_callbacks = std::move(callbacks); }
    // The user stock pages to keep in step with the table (not owned).
    void setUserStocks(UserStockTable* userStocks) { m_userStocks = userStocks; }
    void setClientVersion(double version) { m_clientVersion = version; }

    StockNameTable& table() { return m_table; }
    const StockNameTable& table() const { return m_table; }
    bool ready() const { return m_table.ready(); }
    // Before each after-login request burst: no window opens until a new
    // table has been loaded.
    void clearReady() { m_table.clearReady(); }

    // The handlers as the dispatcher calls them.
    void handleStockNames(const char* payload, int length);
    void handleStockPages(const char* payload, int length, int variant);
    void handleStockStates(const char* payload, int length);

    // Copies the table's records over the user stock entries, refreshes the
    // stock choice, opens windows when none is open, posts 1039.
    void reapply();

    // Offline replay: the table file of this client version ("SNameNew.dat"
    // from version 1.21 on, else "StockName.dat"; from 1.21 on "StockName.dat"
    // is the fallback when there is no usable record file) and
    // "StockState.dat", by the edition's names. False when no file is usable.
    bool replayStockTable();
    bool replayStates();

    // The edition's file names.
    static QString stockNameFile();
    static QString recordFile();
    static QString stateFile();

private:
    void completed(bool paged);

    MessageDispatcher* m_dispatcher;
    AnalysisWindows* m_windows;
    const DataFiles* m_files;
    UserStockTable* m_userStocks = nullptr;
    Callbacks m_callbacks;
    StockNameTable m_table;
    double m_clientVersion;
};

} // namespace vxap
