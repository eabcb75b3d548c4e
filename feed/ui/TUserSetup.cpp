/*
 * Runs the settings dialog with four tabs: chart colors, quote grid items, other switches with the
 * data folder, and decision warnings. Colors, quote items and warnings each have a committed copy,
 * loaded in the constructor, and an edited copy. Each non-spontaneous show resets the edited
 * copies from the committed ones, and the pages change only the edited copies. OK runs
 * confirmAndSend, which checks the warnings, writes everything to the settings and posts the
 * warning list to the owner; any other close restores the committed palette in done. The four
 * switches bypass this: they are stored on each click.
 */
#include "feed/ui/TUserSetup.h"

#include "feed/core/QuoteItemSetting.h"
#include "feed/core/SetupSwitches.h"
#include "feed/ui/SetupTexts.h"
#include "feed/ui/TDlgUserSelectStock.h"
#include "foundation/C_REGISTER.h"
#include "foundation/Edition.h"
#include "platform/AppMessage.h"
#include "platform/widgets/UserPrompter.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace vxap {

namespace {

// The quote grid is 7 rows of 5 columns. Position p sits at row p / 5, column p % 5, so position
// 12 is row 2, column 2.
constexpr int kQuoteRows = 7;
constexpr int kQuoteColumns = 5;
// Palette cells are laid out 8 to a row, so cell 9 lands at row 1, column 1.
constexpr int kPaletteColumns = 8;

// The combo's texts by quote grid item number (1-based).
constexpr const char* kQuoteItemTexts[] = { "  現價", "  漲跌", "  現量", " 成交量", "  最高", "  最低", "  開盤",
    "  昨收", "  買一", "  賣一", "  金額", " 買一量", "  買二", " 買二量", "  買三", " 買三量", "  買四", " 買四量",
    "  買五", " 買五量", " 賣一量", "  賣二", " 賣二量", "  賣三", " 賣三量", "  賣四", " 賣四量", " 賣五", " 賣五量",
    " 未平倉", "  均價", " 總買量", " 總賣量", "  漲停", "  跌停", "  代號" };

// One text per listed chart color. The list row is used directly as the item index for
// chartPaletteColor and setChartPaletteColor.
constexpr const char* kColorItemTexts[TUserSetup::kListedColors] = { "K線圖形背景", "K陽線", "K陰線", "K十字線",
    "參考買進箭頭", "參考賣出箭頭", "決策價線", "導航陽線", "導航陰線" };

// Not auto default, so Enter in a field does not press one of these buttons.
QPushButton* namedButton(const char* name, const char* text, QWidget* parent)
{
    auto* button = new QPushButton(setupText(text), parent);
    button->setObjectName(QLatin1String(name));
    button->setAutoDefault(false);
    return button;
}

} // namespace

// Out-of-range cells are clamped: -3 gives the first cell (black), and a number past the end gives
// the last (white).
QRgb TUserSetup::paletteCellColor(int cell)
{
    static constexpr QRgb kCells[kPaletteCells]
        = { qRgb(0, 0, 0), qRgb(128, 0, 0), qRgb(0, 128, 0), qRgb(128, 128, 0), qRgb(0, 0, 128), qRgb(128, 0, 128),
              qRgb(0, 128, 128), qRgb(128, 128, 128), qRgb(192, 192, 192), qRgb(255, 0, 0), qRgb(0, 255, 0),
              qRgb(255, 255, 0), qRgb(0, 0, 255), qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255) };
    return kCells[std::clamp(cell, 0, kPaletteCells - 1)];
}

QList<int> TUserSetup::offeredQuoteItems(bool simplifiedEdition)
{
    // The Traditional edition offers no average price and no bid and ask
    // totals.
    QList<int> items;
    // Items run from 1 to 36, one per text. The Traditional edition skips 31 to 33 and so offers
    // 33.
    for (int item = 1; item <= int(std::size(kQuoteItemTexts)); ++item) {
        if (simplifiedEdition || item < 31 || item > 33)
            items.append(item);
    }
    return items;
}

// Numbers outside 1 to 36, such as 0 for a position with no item, give four spaces, so the cell
// shows blank.
QString TUserSetup::quoteItemText(int item)
{
    if (item < 1 || item > int(std::size(kQuoteItemTexts)))
        return QStringLiteral("    ");
    return setupText(kQuoteItemTexts[item - 1]);
}

// Loads the committed palette, quote items and warnings, and starts the edited copies equal to
// them. The stock picker is a child of this dialog and reports its choice back through event().
TUserSetup::TUserSetup(QWidget* owner, UserPrompter* prompter, std::function<const StockNameTable&()> table)
    : QDialog(owner)
    , m_prompter(prompter)
    , m_table(std::move(table))
    , m_picker(new TDlgUserSelectStock(this, prompter))
    , m_palette(readChartPalette())
    , m_editedPalette(m_palette)
    , m_quoteItems(QuoteItemSetting::load())
    , m_editedQuoteItems(m_quoteItems)
    , m_warnings(WarningList::load())
    , m_editedWarnings(m_warnings)
{
    setObjectName(QStringLiteral("UserSetup"));
    setWindowTitle(setupText("設置"));
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControlSetup"));
    m_pages->addTab(buildColorPage(), setupText("顏色設置"));
    m_pages->addTab(buildQuotePage(), setupText("報價欄位設置"));
    m_pages->addTab(buildOtherPage(), setupText("其他設置"));
    m_pages->addTab(buildWarningPage(), setupText("決策警示設置"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pages);
    layout->addWidget(buildButtons());
    // Watches focus changes across the application for checkPriceLeft; the destructor cuts this
    // connection.
    connect(qApp, &QApplication::focusChanged, this, &TUserSetup::checkPriceLeft);
    resize(620, 470);
}

TUserSetup::~TUserSetup()
{
    // QDialog's destructor hides the dialog, which moves the focus: the
    // application must not call back into the part already destroyed.
    disconnect(qApp, &QApplication::focusChanged, this, nullptr);
}

QWidget* TUserSetup::buildColorPage()
{
    auto* page = new QWidget(this);
    m_colorItems = new QListWidget(page);
    m_colorItems->setObjectName(QStringLiteral("ListBoxColorItem"));
    for (const char* text : kColorItemTexts)
        m_colorItems->addItem(setupText(text));
    auto* grid = new QWidget(page);
    grid->setObjectName(QStringLiteral("CColorGrid"));
    auto* cells = new QGridLayout(grid);
    cells->setSpacing(2);
    m_paletteCells = new QButtonGroup(this);
    m_paletteCells->setExclusive(true);
    for (int cell = 0; cell < kPaletteCells; ++cell) {
        auto* button = new QPushButton(grid);
        button->setObjectName(QStringLiteral("ColorCell%1").arg(cell));
        button->setCheckable(true);
        button->setAutoDefault(false);
        button->setFixedSize(30, 30);
        const QColor color(paletteCellColor(cell));
        button->setStyleSheet(QStringLiteral("QPushButton { background: %1; border: 1px solid gray; }"
                                             "QPushButton:checked { border: 3px solid #3070FF; }")
                                  .arg(color.name()));
        m_paletteCells->addButton(button, cell);
        cells->addWidget(button, cell / kPaletteColumns, cell % kPaletteColumns);
    }
    auto* buttons = new QHBoxLayout;
    QPushButton* apply = namedButton("ButtonColorApply", "運用/測試 Apply", page);
    QPushButton* defaults = namedButton("ButtonColorDefault", "預設值 Default", page);
    QPushButton* dark = namedButton("ButtonColorDark", "深色 Dark", page);
    buttons->addWidget(apply);
    buttons->addWidget(defaults);
    buttons->addWidget(dark);
    buttons->addStretch();
    auto* right = new QVBoxLayout;
    right->addWidget(grid);
    right->addStretch();
    right->addLayout(buttons);
    auto* layout = new QHBoxLayout(page);
    layout->addWidget(m_colorItems);
    layout->addLayout(right);

    connect(m_colorItems, &QListWidget::currentRowChanged, this, &TUserSetup::colorItemChosen);
    connect(m_paletteCells, &QButtonGroup::idClicked, this, &TUserSetup::paletteCellChosen);
    connect(apply, &QPushButton::clicked, this, &TUserSetup::applyColors);
    // Default and Dark only replace the edited palette and reselect the current item's cell.
    // Nothing is stored until Apply or OK.
    connect(defaults, &QPushButton::clicked, this, [this] { setEditedPalette(ChartPalette {}); });
    connect(dark, &QPushButton::clicked, this, [this] { setEditedPalette(darkChartPalette()); });
    return page;
}

QWidget* TUserSetup::buildQuotePage()
{
    auto* page = new QWidget(this);
    m_quoteGrid = new QTableWidget(kQuoteRows, kQuoteColumns, page);
    m_quoteGrid->setObjectName(QStringLiteral("StringGridQuoteItem"));
    m_quoteGrid->horizontalHeader()->hide();
    m_quoteGrid->verticalHeader()->hide();
    m_quoteGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_quoteGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_quoteGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_quoteCombo = new QComboBox(page);
    m_quoteCombo->setObjectName(QStringLiteral("ComboBoxQuoteItem"));
    // The combo keeps each item number as its data, which quotePositionChosen and quoteItemChosen
    // look up.
    for (int item : offeredQuoteItems(editions().simplifiedEdition))
        m_quoteCombo->addItem(quoteItemText(item), item);
    QPushButton* defaults = namedButton("ButtonQuoteDefault", "預設值 Default", page);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_quoteCombo);
    bottom->addStretch();
    bottom->addWidget(defaults);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(m_quoteGrid);
    layout->addLayout(bottom);

    connect(m_quoteGrid, &QTableWidget::itemSelectionChanged, this, &TUserSetup::quotePositionChosen);
    connect(m_quoteCombo, &QComboBox::activated, this, &TUserSetup::quoteItemChosen);
    // Resets only the edited order; OK stores it.
    connect(defaults, &QPushButton::clicked, this, [this] {
        m_editedQuoteItems = QuoteItemSetting::defaultOrder();
        showQuoteItems();
    });
    return page;
}

QWidget* TUserSetup::buildOtherPage()
{
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(new QLabel(setupText("資料儲存位置(供盤後查詢使用):"), page));
    m_saveDir = new QLineEdit(page);
    m_saveDir->setObjectName(QStringLiteral("EditSaveDir"));
    layout->addWidget(m_saveDir);
    constexpr const char* kSwitches[4][2] = {
        { "CheckBoxWarningShow", "關閉  警示視窗顯示" },
        { "CheckBoxSoundShow", "關閉  警示聲響" },
        { "CheckBoxSpeechShow", "關閉  警示語音" },
        { "CheckBoxHintMinK", "關閉  決策日分線提示說明" },
    };
    // m_switches follows the order of kSwitches, which storeSwitches and showEvent rely on:
    // warning window, sound, speech, minute hint.
    for (std::size_t i = 0; i < m_switches.size(); ++i) {
        m_switches.at(i) = new QCheckBox(setupText(kSwitches[i][1]), page);
        m_switches.at(i)->setObjectName(QLatin1String(kSwitches[i][0]));
        layout->addWidget(m_switches.at(i));
        // The switches take effect at once; Cancel leaves them.
        connect(m_switches.at(i), &QCheckBox::clicked, this, &TUserSetup::storeSwitches);
    }
    layout->addStretch();
    return page;
}

QWidget* TUserSetup::buildButtons()
{
    auto* box = new QWidget(this);
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    QPushButton* ok = namedButton("ButtonSetupOK", "確定更改 Yes", box);
    QPushButton* cancel = namedButton("ButtonSetupCancel", "放棄 No", box);
    layout->addStretch();
    layout->addWidget(ok);
    layout->addWidget(cancel);
    // OK closes only when confirmAndSend accepts the inputs; otherwise the dialog stays open on
    // the row to fix.
    connect(ok, &QPushButton::clicked, this, [this] {
        if (confirmAndSend())
            accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    return box;
}

void TUserSetup::openOn(Page page, const STOCK_NAME* stock)
{
    // The stock is kept so showEvent can add it when the dialog opens.
    if (stock)
        m_stockToAdd = *stock;
    else
        m_stockToAdd.reset();
    m_pages->setCurrentIndex(page);
    setWindowModality(Qt::ApplicationModal);
    // A dialog that is already open gets no new showEvent, so the stock is added here and the
    // edits in progress stay.
    if (isVisible()) {
        if (stock)
            addStockOnShow();
        return;
    }
    // open() returns at once; showEvent then resets the pages and adds any kept stock.
    open();
}

void TUserSetup::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A spontaneous show, such as the window system restoring the window, keeps the edits. Only a
    // show the program asks for resets the pages from the committed values.
    if (event->spontaneous())
        return;
    m_accepted = false;
    m_editedPalette = m_palette;
    // Row 0 is selected and its cell checked by hand, because setCurrentRow does not signal when
    // the row is already 0.
    m_colorItems->setCurrentRow(0);
    colorItemChosen(0);
    m_editedQuoteItems = m_quoteItems;
    showQuoteItems();
    m_saveDir->setText(ReadSetting(QString(), QStringLiteral("NewWorkDir")).value_or(QString()));
    const SetupSwitches switches = SetupSwitches::load();
    const bool values[4] = { switches.noWarningWindow, switches.noSound, switches.noSpeech, switches.noMinuteHint };
    for (std::size_t i = 0; i < m_switches.size(); ++i)
        m_switches.at(i)->setChecked(values[i]);
    m_editedWarnings = m_warnings;
    showWarningRows();
    m_stockList->setCurrentCell(0, 1);
    showConditions();
    if (m_stockToAdd)
        addStockOnShow();
}

bool TUserSetup::event(QEvent* event)
{
    // Every AppMessage is consumed here. Only the picker's WM_PICK_STOCK with a record of exactly
    // STOCK_NAME::kRecordSize bytes adds a stock; other messages are dropped.
    if (event->type() == AppMessage::eventType()) {
        const auto* message = static_cast<AppMessage*>(event);
        if (message->number() == TDlgUserSelectStock::WM_PICK_STOCK) {
            const QByteArray record = message->payloadBytes();
            if (record.size() == STOCK_NAME::kRecordSize)
                stockPicked(STOCK_NAME::fromBytes(record.constData()));
        }
        return true;
    }
    return QDialog::event(event);
}

void TUserSetup::done(int result)
{
    if (result != QDialog::Accepted) {
        // Back to what was in force when the dialog opened (Apply may have
        // stored the edited colors).
        if (readChartPalette() != m_palette)
            writeChartPalette(m_palette);
        m_editedPalette = m_palette;
        m_editedWarnings = m_warnings;
    }
    // The picker is hidden whatever the result.
    m_picker->hide();
    // The owner is told in both cases, so it rereads the colors after an Apply was undone or after
    // OK stored them.
    if (QWidget* owner = parentWidget())
        postAppMessage(owner, msg::kSettingsChanged);
    QDialog::done(result);
}

void TUserSetup::colorItemChosen(int item)
{
    if (item < 0)
        return;
    const QRgb color = chartPaletteColor(m_editedPalette, item);
    int chosen = 0; // a color that is not in the palette selects the first cell
    for (int cell = 0; cell < kPaletteCells; ++cell) {
        // The first cell with the same color wins. Checking it here emits no idClicked, so the
        // palette itself is not changed.
        if (paletteCellColor(cell) == color) {
            chosen = cell;
            break;
        }
    }
    m_paletteCells->button(chosen)->setChecked(true);
}

void TUserSetup::paletteCellChosen(int cell)
{
    // The color goes to the edited palette only. With no item selected, the click is ignored.
    const int item = m_colorItems->currentRow();
    if (item >= 0)
        setChartPaletteColor(m_editedPalette, item, paletteCellColor(cell));
}

void TUserSetup::setEditedPalette(const ChartPalette& palette)
{
    m_editedPalette = palette;
    colorItemChosen(m_colorItems->currentRow());
}

// Stores the edited colors and tells the owner, so the charts show them; a later Cancel puts the
// committed colors back in done.
void TUserSetup::applyColors()
{
    writeChartPalette(m_editedPalette);
    if (QWidget* owner = parentWidget())
        postAppMessage(owner, msg::kSettingsChanged);
}

void TUserSetup::showQuoteItems()
{
    // Each position gets a fresh cell. value() gives 0 past the end of the list, which shows as
    // blank.
    for (int position = 0; position < QuoteItemSetting::kPositions; ++position) {
        auto* cell = new QTableWidgetItem(quoteItemText(m_editedQuoteItems.value(position)));
        m_quoteGrid->setItem(position / kQuoteColumns, position % kQuoteColumns, cell);
    }
}

void TUserSetup::quotePositionChosen()
{
    const int position = m_quoteGrid->currentRow() * kQuoteColumns + m_quoteGrid->currentColumn();
    // An item the combo does not offer, such as 31 in the Traditional edition, leaves the combo
    // where it was.
    const int index = m_quoteCombo->findData(m_editedQuoteItems.value(position));
    if (index >= 0)
        m_quoteCombo->setCurrentIndex(index);
}

void TUserSetup::quoteItemChosen(int index)
{
    // Nothing happens without a selected grid cell and a combo entry.
    if (m_quoteGrid->currentRow() < 0 || m_quoteGrid->currentColumn() < 0 || index < 0)
        return;
    const int position = m_quoteGrid->currentRow() * kQuoteColumns + m_quoteGrid->currentColumn();
    // Positions beyond the end of the edited list cannot be set.
    if (position >= m_editedQuoteItems.size())
        return;
    m_editedQuoteItems[position] = m_quoteCombo->itemData(index).toInt();
    m_quoteGrid->item(m_quoteGrid->currentRow(), m_quoteGrid->currentColumn())
        ->setText(quoteItemText(m_editedQuoteItems.at(position)));
}

void TUserSetup::storeSwitches()
{
    // Builds all four switches from the check boxes, so each click stores the full set.
    SetupSwitches switches;
    switches.noWarningWindow = m_switches.at(0)->isChecked();
    switches.noSound = m_switches.at(1)->isChecked();
    switches.noSpeech = m_switches.at(2)->isChecked();
    switches.noMinuteHint = m_switches.at(3)->isChecked();
    switches.store();
}

bool TUserSetup::confirmAndSend()
{
    // A price condition without its price would alert at any price.
    if (const int row = rowMissingValue(); row >= 0) {
        m_pages->setCurrentIndex(kWarningPage);
        m_stockList->setCurrentCell(row, 1);
        m_prompter->inform(this, setupText("請檢查，有項目數值未填寫？"), setupText("訊息"));
        return false;
    }
    // Reached only after the check passes. Colors, quote items, switches, folder and warnings are
    // then stored in that order.
    m_palette = m_editedPalette;
    writeChartPalette(m_palette);
    m_quoteItems = m_editedQuoteItems;
    QuoteItemSetting::store(m_quoteItems);
    storeSwitches();
    const QString folder = m_saveDir->text().trimmed();
    // An empty folder keeps the one stored before. A folder that is given is created if missing
    // and then recorded.
    if (!folder.isEmpty()) {
        QDir().mkpath(folder);
        WriteSetting(QString(), QStringLiteral("NewWorkDir"), folder);
    }
    m_warnings = m_editedWarnings;
    m_warnings.store();
    const QByteArray text = m_warnings.uploadText();
    // Sent empty too: the service then forgets the stocks removed.
    if (QWidget* owner = parentWidget())
        postAppMessage(owner, msg::kPackedRequest, QVariant(text), 0, int(text.size()));
    return true;
}

} // namespace vxap
