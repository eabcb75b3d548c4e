/*
 * Parses the ASCII market list payloads, with records split by ';' and fields by ',', into fixed
 * arrays of list and information models, and feeds the categorised lists. Each apply method first
 * clears or resets its target models, so a message always replaces their contents instead of
 * adding to them. Stock codes are resolved through the StockNameTable, and rows whose code it does
 * not know are dropped. baseFileName is shared by savedFileName, which the dispatcher's save step
 * uses, and by replay, so files written online are found again offline and run through the same
 * handlers. The prepare methods only set column titles, headers and captions for the menu items
 * that open the dialogs.
 */
#include "feed/core/MarketLists.h"

#include "feed/core/DataFiles.h"
#include "feed/core/StockNameTable.h"
#include "foundation/ChineseConvert.h"
#include "foundation/EditionText.h"
#include "foundation/FrameTypes.h"
#include "foundation/WireNumber.h"

#include <QList>

namespace vxap {

namespace {
// Returns an empty view for a null payload or a length of zero or less. Otherwise the view stops
// at the first zero byte inside the length; for example "AB\0C" with length 4 gives "AB".
QByteArrayView payloadText(const char* payload, int length)
{
    if (!payload || length <= 0)
        return {};
    return QByteArrayView(payload, qsizetype(qstrnlen(payload, std::size_t(length))));
}

// Keeps empty pieces and yields at least one piece, because the loop runs once even for empty
// text. For example, "a;;b" gives "a", "", "b"; "a;" gives "a", ""; "" gives one empty piece.
QList<QByteArrayView> split(QByteArrayView text, char separator)
{
    QList<QByteArrayView> pieces;
    qsizetype from = 0;
    while (from <= text.size()) {
        const qsizetype at = text.indexOf(separator, from);
        const qsizetype end = at < 0 ? text.size() : at;
        pieces << text.sliced(from, end - from);
        from = end + 1;
    }
    return pieces;
}

// The non-empty ';'-records of a text.
QList<QByteArrayView> records(QByteArrayView text)
{
    QList<QByteArrayView> out;
    // For example, "a;;b;" gives only "a" and "b".
    for (QByteArrayView r : split(text, ';')) {
        if (!r.isEmpty())
            out << r;
    }
    return out;
}

// Copies each piece into an owned QByteArray so the cells outlive the payload buffer. There is at
// least one cell even for an empty record, since split never returns an empty list.
QList<QByteArray> fields(QByteArrayView record)
{
    QList<QByteArray> out;
    for (QByteArrayView f : split(record, ','))
        out << f.toByteArray();
    return out;
}

// Where one type 22 section's rows go: the dialog, which grid of it, and the label text shown in
// each row.
struct LabelledSection {
    int dialog;
    MarketListModel::Grid grid;
    const char* label;
};

// Sections 2 to 5, 10 and 11 of type 22: a code per record, shown with a label.
const LabelledSection* labelledSection(int section)
{
    // Indexed by section - 2: section 2 goes to bottom/top Top with "1", 3 to bottom/top Minus
    // with "3", 4 to oversold/overbought Top with "2", and 5 to oversold/overbought Minus with
    // "4".
    static constexpr LabelledSection sections[] = {
        { MarketLists::kBottomTop, MarketListModel::Top, "1" },
        { MarketLists::kBottomTop, MarketListModel::Minus, "3" },
        { MarketLists::kOversoldOverbought, MarketListModel::Top, "2" },
        { MarketLists::kOversoldOverbought, MarketListModel::Minus, "4" },
    };
    static constexpr LabelledSection lasting[] = {
        { MarketLists::kLastingLongShort, MarketListModel::Top, "5" },
        { MarketLists::kLastingLongShort, MarketListModel::Minus, "6" },
    };
    if (section >= 2 && section <= 5)
        return &sections[section - 2];
    // For example, section 11 picks lasting[1], the long/short dialog's Minus grid with label "6".
    // Any other section gets nullptr and is handled by the caller.
    if (section == 10 || section == 11)
        return &lasting[section - 10];
    return nullptr;
}

// Zero counts as not positive. a > 0 and b > 0 gives "4", a > 0 and b <= 0 gives "3", a <= 0 and b
// > 0 gives "1", and both <= 0 gives "2".
const char* strongWeakLabel(double a, double b)
{
    if (a > 0)
        return b > 0 ? "4" : "3";
    return b > 0 ? "1" : "2";
}

QString baseFileName(quint8 type, QByteArrayView payload)
{
    switch (type) {
    case frametype::kEnergyDay:
        return QStringLiteral("EnergyDay.dat");
    case frametype::kEnergyReal:
        return QStringLiteral("EnergyReal.dat");
    case frametype::kBuySellLists:
        return QStringLiteral("BuySellStock.dat");
    case frametype::kGainMoney:
        return QStringLiteral("GainMoney.dat");
    case frametype::kGainPercent:
        return QStringLiteral("GainPercent.dat");
    case frametype::kPickLists:
        // "REAL" anywhere in the payload selects the real-time file; applyPickList uses the same
        // test to choose its dialog.
        return payload.contains(QByteArrayView("REAL")) ? QStringLiteral("SelectStockReal.dat")
                                                        : QStringLiteral("SelectStockEnd.dat");
    case frametype::kStrongWeakLists:
        return QStringLiteral("PickStockFromBS.dat");
    case frametype::kUserConditionList:
        // One file per list number, read from the start of the payload; replay reads the numbers 0
        // to kUserConditionFiles - 1.
        return QStringLiteral("PickStockFromUser%1.dat").arg(wireInteger<int>(payload));
    case frametype::kScreeningResults:
        return QStringLiteral("SerchStock.dat");
    default:
        // An empty name tells the dispatcher not to save the payload.
        return QString();
    }
}
} // namespace

// Every slot gets a copy of one model built with the edition flag.
MarketLists::MarketLists(bool simplifiedEdition, bool nonTraditionalLocale)
    : m_simplified(simplifiedEdition)
    , m_nonTraditionalLocale(nonTraditionalLocale)
{
    m_lists.fill(MarketListModel(simplifiedEdition));
    m_info.fill(StockInfoListModel(simplifiedEdition));
}

// The locale flag chooses the caption language. The edition flag m_simplified separately chooses
// header texts and their code page.
QString MarketLists::localeText(const char* traditional, const char* simplified) const
{
    return QString::fromUtf8(m_nonTraditionalLocale ? simplified : traditional);
}

int MarketLists::applyEnergyRanking(quint8 type, const char* payload, int length)
{
    // Any type other than the day type fills the real-time dialog.
    const int index = type == frametype::kEnergyDay ? kEnergyDay : kEnergyReal;
    MarketListModel& list = m_lists[std::size_t(index)];
    list.clear();
    if (index == kEnergyDay) {
        list.setCaption(localeText("近日-力道能量前(後)30名排行", "近日-力道能量前(後)30名排行"));
        // Only the day ranking sets a grid shape.
        list.setGridShape(2, 3);
    } else {
        list.setCaption(localeText("即時-力道能量前(後)30名排行", "即时-力道能量前(後)30名排行"));
    }
    int row = 0;
    for (QByteArrayView record : records(payloadText(payload, length)))
        list.addRow(fields(record), row++, kEnergySignColumn);
    return index;
}

void MarketLists::applyBuySellLists(const char* payload, int length, const StockNameTable& table)
{
    StockInfoListModel& buy = m_info[kBuyList];
    StockInfoListModel& sell = m_info[kSellList];
    // Both lists are reset even if the payload has no records, so an empty message empties them.
    buy.reset(table.count());
    sell.reset(table.count());
    for (QByteArrayView record : records(payloadText(payload, length))) {
        QList<QByteArray> cells = fields(record);
        if (cells.size() < 2)
            continue; // a record needs its side and a code
        // The first field picks the side and is removed. A value above zero goes to buy; zero or
        // negative goes to sell. The remaining cells, starting with the code, form the entry.
        StockInfoListModel& list = wireDecimal(cells.takeFirst()) > 0 ? buy : sell;
        list.addEntry(cells, list.count());
    }
    buy.setCaption(localeText("參考買進各股", "参考买进各股"), buy.count());
    sell.setCaption(localeText("參考賣出各股", "参考卖出各股"), sell.count());

    // The record vectors are rebuilt from scratch after the lists are filled. Codes that FindStock
    // does not know are left out, so a vector can be shorter than its list.
    auto rebuild = [&table](const StockInfoListModel& list, std::vector<STOCK_NAME>& out) {
        out.clear();
        for (const STOCK_NAME& r : list.records()) {
            if (const STOCK_NAME* found = table.FindStock(r.codeText()))
                out.push_back(*found);
        }
    };
    rebuild(buy, m_buyRecords);
    rebuild(sell, m_sellRecords);
}

int MarketLists::applyGainRanking(quint8 type, const char* payload, int length, const StockNameTable& table)
{
    // Any type other than the amount type fills the rate dialog.
    const int index = type == frametype::kGainMoney ? kGainMoney : kGainPercent;
    StockInfoListModel& list = m_info[std::size_t(index)];
    list.reset(table.count());
    list.setColumnCount(kGainColumns);
    int row = 0;
    for (QByteArrayView record : records(payloadText(payload, length))) {
        const QList<QByteArray> cells = fields(record);
        // Only the first kGainColumns cells of a record are kept. Extra cells are ignored; a short
        // record leaves its missing cells unset, but still takes a row.
        for (int column = 0; column < kGainColumns && column < cells.size(); ++column)
            list.addCell(cells.at(column), column, row);
        ++row;
    }
    return index;
}

void MarketLists::prepareGainList(bool byRate, bool offline, int tableCount)
{
    StockInfoListModel& list = m_info[byRate ? kGainPercent : kGainMoney];
    list.setColumnCount(kGainColumns);
    const char* const titles[2][kGainColumns] = {
        { "    代號    ", "    名稱    ", "  獲利金額  ", "  獲利比率  " },
        { "    代号    ", "    名称    ", "  获利金额  ", "  获利比率  " },
    };
    for (int column = 0; column < kGainColumns; ++column)
        list.setTitle(column, toCodePage(QString::fromUtf8(titles[m_simplified ? 1 : 0][column]), m_simplified));
    // Offline the replayed list is kept, and its count is used in the caption.
    if (!offline)
        list.reset(tableCount);
    const QString caption = byRate ? localeText("獲利(比率)排名列表(100名)", "获利(比率)排名列表(100名)")
                                   : localeText("獲利(金額)排名列表(100名)", "获利(金额)排名列表(100名)");
    list.setCaption(caption, list.count());
}

void MarketLists::prepareListDialog(int dialog)
{
    // Dialogs outside 0 to 9 are ignored, including the server-titled dialog, whose headers come
    // from its payload.
    if (dialog < 0 || dialog >= kServerTitled)
        return;
    struct Headers {
        int columns;
        const char* traditional[5];
        const char* simplified[5];
    };
    static constexpr Headers energy { 5, { "代號", "名稱", "價格", "力道能量", "漲跌幅" },
        { "代号", "名称", "价格", "力道能量", "涨跌幅" } };
    static constexpr Headers labelled { 3, { "狀態", "代號", "名稱" }, { "状态", "代号", "名称" } };
    static constexpr Headers ratio { 4, { "代號", "名稱", "主力能量比", "大戶能量比" },
        { "代号", "名称", "主力能量比", "大户能量比" } };
    // Dialogs 0 and 1 get the five energy headers, dialogs 7 and 8 the four ratio headers, and
    // dialogs 2 to 6 and 9 the three labelled headers.
    const Headers& h = dialog <= kEnergyReal                         ? energy
        : dialog == kEnergyRatio3Days || dialog == kEnergyRatio6Days ? ratio
                                                                     : labelled;
    MarketListModel& list = m_lists[std::size_t(dialog)];
    list.setColumnCount(h.columns);
    for (int column = 0; column < h.columns; ++column) {
        // Only empty headers are filled, so headers already set are left as they are.
        if (list.headerText(column).isEmpty()) {
            const char* text = m_simplified ? h.simplified[column] : h.traditional[column];
            list.setHeaderText(column, toCodePage(QString::fromUtf8(text), m_simplified));
        }
    }
}

void MarketLists::prepareScreeningList()
{
    StockInfoListModel& list = m_info[kScreening];
    const char* const titles[2][3] = {
        { "  代號  ", "  名稱  ", "      狀態      " },
        { "  代号  ", "  名称  ", "      状态      " },
    };
    list.setColumnCount(3);
    for (int column = 0; column < 3; ++column)
        list.setTitle(column, toCodePage(QString::fromUtf8(titles[m_simplified ? 1 : 0][column]), m_simplified));
}

int MarketLists::applyPickList(const char* payload, int length, const StockNameTable& table)
{
    const QByteArrayView text = payloadText(payload, length);
    // The dialog, caption and saved file name all depend on "REAL" appearing anywhere in the text.
    const bool realTime = text.contains(QByteArrayView("REAL"));
    MarketListModel& list = m_lists[realTime ? kPickReal : kPickEnd];
    list.clear();
    list.setCaption(realTime ? localeText("日線即時參考選股", "日线即时参考选股")
                             : localeText("日線盤後參考選股", "日线盘後参考选股"));
    const QList<QByteArrayView> all = split(text, ';');
    // split keeps empty pieces here. They give a single empty field and are dropped by the size
    // check below.
    for (qsizetype i = 1; i < all.size(); ++i) { // the first field is a header
        const QList<QByteArray> f = fields(all.at(i));
        if (f.size() < 2)
            continue;
        if (const STOCK_NAME* r = table.LookupStockRecord(f.at(0))) {
            const QByteArray& label = f.at(1);
            // A label starting with '-' puts the row in the Minus grid; any other label goes to
            // Top.
            list.addLabelledRow(*r, label, label.startsWith('-') ? MarketListModel::Minus : MarketListModel::Top);
        }
    }
    // Rows are sorted after all are added, so record order in the payload does not decide the
    // display order.
    list.sortRows();
    return realTime ? kPickReal : kPickEnd;
}

void MarketLists::applyStrongWeakLists(const char* payload, int length, const StockNameTable& table)
{
    m_lists[kPickBuySell].setCaption(localeText("即時參考買賣選股", "即时参考买卖选股"));
    m_lists[kBottomTop].setCaption(localeText("即時參考可能底部,頭部表列", "即时参考关注底部,头部表列"));
    m_lists[kOversoldOverbought].setCaption(localeText("即時參考超跌,超漲表列", "即时参考超跌,超涨表列"));
    m_lists[kEnergyRatio3Days].setCaption(
        localeText("參考主力，大戶能量比(近3日排名)", "参考主力，大户能量比(近3日排名)"));
    m_lists[kEnergyRatio6Days].setCaption(
        localeText("參考主力，大戶能量比(近6日排名)", "参考主力，大户能量比(近6日排名)"));
    m_lists[kLastingLongShort].setCaption(localeText("參考可能持續多方(空方)表列", "参考可能继续持仓(空仓)表列"));
    // Each message is the whole state of these lists.
    for (int i = kPickBuySell; i <= kLastingLongShort; ++i)
        m_lists[std::size_t(i)].clear();

    // Sections are numbered from 1; a leading ':' only opens the first.
    QByteArrayView text = payloadText(payload, length);
    if (text.startsWith(':'))
        text = text.sliced(1);
    // For example, ":A;B:C" loses its leading ':' and gives section 1 "A;B" and section 2 "C".
    // Sections past kLastStrongWeakSection are ignored.
    const QList<QByteArrayView> sections = split(text, ':');
    for (int section = 1; section <= sections.size() && section <= kLastStrongWeakSection; ++section) {
        for (QByteArrayView record : records(sections.at(section - 1))) {
            const QList<QByteArray> f = fields(record);
            // fields returns at least one cell, so f.at(0) exists even for a one-field record.
            // Unknown codes skip the whole record.
            const STOCK_NAME* r = table.LookupStockRecord(f.at(0));
            if (!r)
                continue;
            if (section == 1) {
                if (f.size() < 3)
                    continue;
                // Section 1 records carry a code and two values. The sign of a picks the grid, and
                // both signs pick the label through strongWeakLabel.
                const double a = wireDecimal(f.at(1));
                const double b = wireDecimal(f.at(2));
                m_lists[kPickBuySell].addLabelledRow(
                    *r, strongWeakLabel(a, b), a > 0 ? MarketListModel::Top : MarketListModel::Minus);
            } else if (const LabelledSection* s = labelledSection(section)) {
                m_lists[std::size_t(s->dialog)].addLabelledRow(*r, s->label, s->grid);
            } else { // sections 6 to 9: code and two values
                if (f.size() < 3)
                    continue;
                // Sections 6 and 7 fill the 3-day ratio dialog, and 8 and 9 the 6-day one. An even
                // section goes to Top and an odd one to Minus; for example, section 7 goes to the
                // 3-day dialog's Minus grid.
                const int dialog = section <= 7 ? kEnergyRatio3Days : kEnergyRatio6Days;
                const auto grid = section % 2 == 0 ? MarketListModel::Top : MarketListModel::Minus;
                m_lists[std::size_t(dialog)].addValueRow(*r, { f.at(1), f.at(2) }, grid);
            }
        }
    }
    for (int i = kPickBuySell; i <= kLastingLongShort; ++i)
        m_lists[std::size_t(i)].sortRows();
}

int MarketLists::applyUserConditionList(const char* payload, int length, const StockNameTable& table)
{
    const QList<QByteArrayView> all = split(payloadText(payload, length), ';');
    // The first ';' piece is the header "number,title,column headers...". split returns at least
    // one piece, so all.at(0) exists even for an empty payload.
    const QList<QByteArray> header = fields(all.at(0));
    // Without a title field or with an empty number, -1 is returned before the list is touched.
    if (header.size() < 2 || header.at(0).isEmpty())
        return -1;
    const int number = wireInteger<int>(header.at(0));
    MarketListModel& list = m_lists[kServerTitled];

    QString title = fromCodePage(header.at(1), m_simplified);
    // A simplified edition running under a traditional locale converts the title once more to
    // simplified characters.
    if (m_simplified && !m_nonTraditionalLocale)
        title = toSimplified(title);
    list.setCaption(title);
    // Code and name come first, the server's columns from column 2 on.
    const int headers = int(std::min<qsizetype>(header.size() - 2, MarketListModel::kMaxColumns - 2));
    list.setColumnCount(3 + headers);
    for (int k = 0; k < headers; ++k)
        list.setHeaderText(k + 2, header.at(k + 2));

    list.clear();
    for (qsizetype i = 1; i < all.size(); ++i) {
        if (all.at(i).isEmpty())
            continue;
        QList<QByteArray> f = fields(all.at(i));
        // The code is taken off the front of each record; the remaining fields become the row's
        // values.
        if (const STOCK_NAME* r = table.LookupStockRecord(f.takeFirst()))
            list.addValueRow(*r, f, MarketListModel::Top);
    }
    list.sortRows();
    return number;
}

int MarketLists::applyScreeningResults(const char* payload, int length, const StockNameTable& table)
{
    StockInfoListModel& list = m_info[kScreening];
    list.reset(table.count());
    int row = 0;
    // Each record is a bare code. The row's state text comes from the table record's state, not
    // from the payload.
    for (QByteArrayView code : records(payloadText(payload, length))) {
        const STOCK_NAME* r = table.FindStock(code);
        if (!r)
            continue;
        list.addCell(code.toByteArray(), 0, row);
        list.addCell(r->nameText(), 1, row);
        list.addCell(screeningStateText(r->state), 2, row);
        ++row;
    }
    list.setCaption(screeningCaption(), list.count());
    // The count covers only codes the table knew, and that is what callers see as the number of
    // results.
    return list.count();
}

QByteArray MarketLists::screeningStateText(int state) const
{
    struct StateText {
        const char* traditional;
        const char* simplified;
    };
    static constexpr StateText texts[] = {
        { "參考買進", "参考买进" }, // 1
        { "參考賣出", "参考卖出" }, { "可能頭部", "可能头部" }, { "可能底部", "可能底部" }, { "可能超漲", "可能超涨" },
        { "可能超跌", "可能超跌" }, { "可能有效買", "可能有效买" }, { "可能有效賣", "可能有效卖" },
        { "可能(中空)短多", "可能(中空)短多" }, { "可能(中多)短空", "可能(中多)短空" }, // 10
        { nullptr, nullptr }, // 11 has no text
        { "可能(中多)短多", "可能(中多)短多" }, { "可能(中空)短空", "可能(中空)短空" }, // 13
    };
    // States 1 to 13 are valid. State 11 and states outside the range give an empty text.
    if (state < 1 || state > int(std::size(texts)) || !texts[state - 1].traditional)
        return QByteArray();
    const StateText& t = texts[state - 1];
    return toCodePage(QString::fromUtf8(m_simplified ? t.simplified : t.traditional), m_simplified);
}

QString MarketLists::screeningCaption() const
{
    return QString::fromUtf8("智能選股");
}

QString MarketLists::screeningQuestion() const
{
    return localeText("已接收到智能選股，是否要立即查看？", "已接收到智能选股，是否要立即查看？");
}

QString MarketLists::screeningNothingFound() const
{
    return localeText("抱歉，沒有任何股符合您設定的智能選股。", "抱歉，没有任何股符合您设定的智能选股。");
}

QString MarketLists::savedFileName(quint8 type, QByteArrayView payload)
{
    const QString base = baseFileName(type, payload);
    // Edition naming applies only to saved types; other types keep the empty name.
    return base.isEmpty() ? base : DataFiles::editionName(base);
}

void MarketLists::replay(const DataFiles& files, const StockNameTable& table)
{
    // A file that cannot be read skips its handler, so the list keeps its current contents.
    auto run = [&files](const QString& base, auto handler) {
        if (const std::optional<QByteArray> bytes = files.readWhole(DataFiles::editionName(base)))
            handler(bytes->constData(), int(bytes->size()));
    };
    namespace ft = frametype;
    // Handler return values are dropped and no events are raised here, so the caller must refresh
    // its dialogs after replay.
    run(baseFileName(ft::kBuySellLists, {}), [&](const char* p, int n) { applyBuySellLists(p, n, table); });
    run(baseFileName(ft::kGainMoney, {}), [&](const char* p, int n) { applyGainRanking(ft::kGainMoney, p, n, table); });
    run(baseFileName(ft::kGainPercent, {}),
        [&](const char* p, int n) { applyGainRanking(ft::kGainPercent, p, n, table); });
    run(baseFileName(ft::kEnergyDay, {}), [&](const char* p, int n) { applyEnergyRanking(ft::kEnergyDay, p, n); });
    run(baseFileName(ft::kEnergyReal, {}), [&](const char* p, int n) { applyEnergyRanking(ft::kEnergyReal, p, n); });
    // Each pick file goes through applyPickList, which chooses its dialog from "REAL" in the
    // content, not from the file name.
    for (const char* base : { "SelectStockEnd.dat", "SelectStockReal.dat" })
        run(QString::fromLatin1(base), [&](const char* p, int n) { applyPickList(p, n, table); });
    run(baseFileName(ft::kStrongWeakLists, {}), [&](const char* p, int n) { applyStrongWeakLists(p, n, table); });
    for (int i = 0; i < kUserConditionFiles; ++i) {
        run(QStringLiteral("PickStockFromUser%1.dat").arg(i),
            [&](const char* p, int n) { applyUserConditionList(p, n, table); });
    }
    // Categorised lists have no saved file and are not replayed.
    run(baseFileName(ft::kScreeningResults, {}), [&](const char* p, int n) { applyScreeningResults(p, n, table); });
}

} // namespace vxap
