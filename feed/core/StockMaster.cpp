/*
 * Connects dispatcher routes to the stock name table and drives what follows each completed load.
 * A finished table message or paged set calls completed, which tells the windows and then runs
 * reapply to update the user stocks, the stock choice and the window opening. State messages apply
 * only once the table is ready. Offline replay reads the saved files back through the same table
 * loaders and completed, so both paths end in the same notifications.
 */
#include "feed/core/StockMaster.h"

#include "feed/core/AnalysisWindows.h"
#include "feed/core/DataFiles.h"
#include "feed/core/LoginReply.h"
#include "feed/core/MessageDispatcher.h"
#include "foundation/Edition.h"
#include "foundation/FrameTypes.h"
#include "foundation/PayloadCodec.h"
#include "platform/AppMessage.h"

namespace vxap {

StockMaster::StockMaster(MessageDispatcher* dispatcher, AnalysisWindows* windows, const DataFiles* files)
    : m_dispatcher(dispatcher)
    , m_windows(windows)
    , m_files(files)
    , m_table(editions().simplifiedEdition)
    , m_clientVersion(clientVersionNumber())
{
    // Without a dispatcher no routes are set, and the destructor checks the same condition before
    // removing them.
    if (!m_dispatcher)
        return;
    using D = MessageDispatcher::Decompression;
    m_dispatcher->setRoute(frametype::kStockNames,
        { D::Required, [](const char*, int) { return stockNameFile(); },
            [this](char* p, int n) { handleStockNames(p, n); } });
    // These routes have no file-name function. Paged tables are saved as the record file once
    // complete, and states are saved inside their handler.
    m_dispatcher->setRoute(frametype::kStockPagesFields,
        { D::Required, {}, [this](char* p, int n) { handleStockPages(p, n, StockNameTable::kPagedVariantFields); } });
    m_dispatcher->setRoute(frametype::kStockPagesText,
        { D::Required, {}, [this](char* p, int n) { handleStockPages(p, n, StockNameTable::kPagedVariantText); } });
    m_dispatcher->setRoute(
        frametype::kStockStates, { D::Required, {}, [this](char* p, int n) { handleStockStates(p, n); } });
}

StockMaster::~StockMaster()
{
    if (!m_dispatcher)
        return;
    for (quint8 type :
        { frametype::kStockNames, frametype::kStockPagesFields, frametype::kStockPagesText, frametype::kStockStates })
        m_dispatcher->removeRoute(type);
}

QString StockMaster::stockNameFile()
{
    return DataFiles::editionName(QStringLiteral("StockName.dat"));
}
QString StockMaster::recordFile()
{
    return DataFiles::chinaName(QStringLiteral("SNameNew.dat"));
}
QString StockMaster::stateFile()
{
    return DataFiles::chinaName(QStringLiteral("StockState.dat"));
}

void StockMaster::handleStockNames(const char* payload, int length)
{
    if (m_table.LoadStockNames(payload, length) == StockNameTable::LoadOutcome::Completed)
        completed(false);
}

void StockMaster::handleStockPages(const char* payload, int length, int variant)
{
    // Without the callback, empty group tables are passed.
    const GroupTables groups = m_callbacks.groupTables ? m_callbacks.groupTables() : GroupTables {};
    // Incomplete page sets return here, so nothing is saved or announced until the last page
    // arrives.
    if (m_table.LoadStockNamesPaged(payload, length, variant, groups) != StockNameTable::LoadOutcome::Completed)
        return;
    // This saves the assembled records rather than the payload, which is what loadRecordFile reads
    // back during replay.
    if (m_dispatcher)
        m_dispatcher->saveIfEnabled(recordFile(), m_table.recordBytes());
    completed(true);
}

void StockMaster::handleStockStates(const char* payload, int length)
{
    // States arriving before a table is ready are dropped, and they are not saved either.
    if (!m_table.ready())
        return;
    if (m_dispatcher && length > kStateSaveThreshold)
        m_dispatcher->saveIfEnabled(stateFile(), QByteArray(payload, length));
    m_table.ApplyStockStates(payload, length);
    if (m_windows)
        m_windows->PostToWindows(msg::kStockStates, 0, 0);
}

void StockMaster::completed(bool paged)
{
    if (m_windows)
        m_windows->PostToWindows(msg::kStockNamesLoaded, 0, 0);
    // This is taken before reapply, which may open windows and so make openCount non-zero.
    const bool windowsWereClosed = m_table.ready() && m_windows && m_windows->openCount() == 0;
    reapply();
    // The message browser is scheduled only after a paged load that found no window open.
    if (paged && windowsWereClosed && m_callbacks.scheduleMessageBrowser)
        m_callbacks.scheduleMessageBrowser();
}

void StockMaster::reapply()
{
    // The user stocks are updated before the stock choice refresh and the window opening, so both
    // see the new records.
    if (m_userStocks)
        m_table.reapply(*m_userStocks);
    if (m_callbacks.refreshStockChoice)
        m_callbacks.refreshStockChoice();
    // Windows open only when the table is ready and none is open. With no windowsToRestore
    // callback the count is 0.
    if (m_table.ready() && m_windows && m_windows->openCount() == 0 && m_callbacks.openWindows)
        m_callbacks.openWindows(m_callbacks.windowsToRestore ? m_callbacks.windowsToRestore() : 0);
    if (m_windows)
        m_windows->PostToWindows(msg::kStockNamesReady, 0, 0);
}

bool StockMaster::replayStockTable()
{
    if (!m_files)
        return false;
    const auto replay = [this](bool paged) {
        const std::optional<QByteArray> bytes = m_files->readWhole(paged ? recordFile() : stockNameFile());
        if (!bytes)
            return false;
        const StockNameTable::LoadOutcome outcome
            = paged ? m_table.loadRecordFile(*bytes) : m_table.LoadStockNames(bytes->constData(), int(bytes->size()));
        if (outcome != StockNameTable::LoadOutcome::Completed)
            return false;
        completed(paged);
        return true;
    };
    // A service that sends the single-message table leaves no record file:
    // its saved table is still worth showing.
    if (m_clientVersion >= kVersionPagedFile)
        return replay(true) || replay(false);
    // Older versions read only "StockName.dat".
    return replay(false);
}

bool StockMaster::replayStates()
{
    // States need a ready table, so replayStockTable must succeed first.
    if (!m_files || !m_table.ready())
        return false;
    const std::optional<QByteArray> bytes = m_files->readWhole(stateFile());
    if (!bytes)
        return false;
    m_table.ApplyStockStates(bytes->constData(), int(bytes->size()));
    if (m_windows)
        m_windows->PostToWindows(msg::kStockStates, 0, 0);
    return true;
}

} // namespace vxap
