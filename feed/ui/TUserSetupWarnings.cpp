// The settings dialog's warning page: the 50 rows, their conditions and
// values, the picker that fills a row, and the checks the user is told of.

#include "feed/core/StockNameTable.h"
#include "feed/ui/SetupTexts.h"
#include "feed/ui/TDlgUserSelectStock.h"
#include "feed/ui/TUserSetup.h"
#include "foundation/Edition.h"
#include "foundation/EditionText.h"
#include "platform/widgets/UserPrompter.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTableWidget>
#include <QVBoxLayout>

namespace vxap {

namespace {

// One row of the condition table: the check box's object name, its label text (passed through
// setupText), and the WarningList flag that box sets.
struct Condition {
    const char* name;
    const char* text;
    WarningList::Flag flag;
};

// Order matters: entries 0 and 1 are the two price conditions, which buildWarningPage places
// beside m_high and m_low and which checkPriceLeft pairs with those fields by index; the other six
// go one per grid row from row 2.
constexpr Condition kConditions[8] = {
    { "CheckBoxMaxHigh", "高於或等於此價", WarningList::kMaxHigh },
    { "CheckBoxMinLow", "低於或等於此價", WarningList::kMinLow },
    { "CheckBoxBuyArrow", "參考買進", WarningList::kBuyArrow },
    { "CheckBoxSellArrow", "參考賣出", WarningList::kSellArrow },
    { "CheckBoxFundus", "可能底部", WarningList::kFundus },
    { "CheckBoxHead", "可能頭部", WarningList::kHead },
    { "CheckBoxOverDown", "可能超跌", WarningList::kOverDown },
    { "CheckBoxOverUp", "可能超漲", WarningList::kOverUp },
};

// Decides whether a key typed on the stock list opens the picker: the text must be exactly one
// character that is a digit, an ASCII letter, a space, '*' or '/'. Empty text, such as from a bare
// modifier key, gives false.
bool opensPicker(const QString& text)
{
    if (text.size() != 1)
        return false;
    const QChar c = text.at(0);
    return c.isDigit() || (c.unicode() < 128 && c.isLetter()) || c == QLatin1Char(' ') || c == QLatin1Char('*')
        || c == QLatin1Char('/');
}

} // namespace

// Builds the page but does not fill it: a fixed table of WarningList::kCapacity rows with number
// and name columns, the eight condition boxes, and the two price fields.
QWidget* TUserSetup::buildWarningPage()
{
    auto* page = new QWidget(this);
    m_stockList = new QTableWidget(WarningList::kCapacity, 2, page);
    m_stockList->setObjectName(QStringLiteral("StringGridStockList"));
    m_stockList->setHorizontalHeaderLabels({ setupText("編號"), setupText("      股票名稱") });
    m_stockList->verticalHeader()->hide();
    m_stockList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_stockList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_stockList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_stockList->horizontalHeader()->setStretchLastSection(true);
    m_stockList->setColumnWidth(0, 50);
    // The filter on the table catches Delete and picker keys, and the one on its viewport catches
    // right clicks, because mouse presses arrive at the viewport rather than at the table.
    m_stockList->installEventFilter(this);
    m_stockList->viewport()->installEventFilter(this);

    auto* boxes = new QGridLayout;
    for (std::size_t i = 0; i < m_conditions.size(); ++i) {
        QCheckBox* box = new QCheckBox(setupText(kConditions[i].text), page);
        box->setObjectName(QLatin1String(kConditions[i].name));
        // Focus on any condition widget passes through eventFilter, which refuses it while the
        // selected row holds no stock.
        box->installEventFilter(this);
        m_conditions.at(i) = box;
        const quint32 bit = kConditions[i].flag;
        // Each box captures its own flag, so one slot serves all eight; toggles raised by
        // showConditions itself are dropped there through m_showingConditions.
        connect(box, &QCheckBox::toggled, this, [this, bit](bool on) { conditionToggled(int(bit), on); });
    }
    m_high = new QLineEdit(page);
    m_high->setObjectName(QStringLiteral("EditMaxHigh"));
    m_low = new QLineEdit(page);
    m_low->setObjectName(QStringLiteral("EditMinLow"));
    for (QLineEdit* edit : { m_high, m_low }) {
        edit->installEventFilter(this);
        // Both price fields start disabled; showConditions enables each one only while its flag is
        // set on the selected row.
        edit->setEnabled(false);
    }
    connect(m_high, &QLineEdit::textEdited, this, [this](const QString& text) { priceEdited(true, text); });
    connect(m_low, &QLineEdit::textEdited, this, [this](const QString& text) { priceEdited(false, text); });
    boxes->addWidget(m_conditions.at(0), 0, 0);
    boxes->addWidget(m_high, 0, 1);
    boxes->addWidget(m_conditions.at(1), 1, 0);
    boxes->addWidget(m_low, 1, 1);
    for (std::size_t i = 2; i < m_conditions.size(); ++i)
        boxes->addWidget(m_conditions.at(i), int(i), 0, 1, 2);
    auto* right = new QVBoxLayout;
    right->addLayout(boxes);
    right->addStretch();
    auto* layout = new QHBoxLayout(page);
    layout->addWidget(m_stockList, 3);
    layout->addLayout(right, 2);
    connect(m_stockList, &QTableWidget::currentCellChanged, this, &TUserSetup::warningRowChosen);
    // A double click opens the picker as if a space had been typed.
    connect(m_stockList, &QTableWidget::cellDoubleClicked, this, [this] { openPicker(QStringLiteral(" ")); });
    return page;
}

// Gives -1 when no row is current; every caller checks for that.
int TUserSetup::selectedWarningRow() const
{
    return m_stockList->currentRow();
}

void TUserSetup::showWarningRows()
{
    for (int row = 0; row < WarningList::kCapacity; ++row)
        showWarningRow(row);
}

// Rewrites both cells of one row from m_editedWarnings. A free entry shows an empty name, and a
// code missing from the stock table shows the raw code. Otherwise the text is category, code and
// name, with the sub-code in place of the code in the simplified edition.
void TUserSetup::showWarningRow(int row)
{
    // Column 0 holds the 1-based number padded to three characters, e.g. row 4 shows "  5".
    m_stockList->setItem(row, 0, new QTableWidgetItem(QString::asprintf("%3d", row + 1)));
    const WarningEntry& entry = m_editedWarnings.at(row);
    QString text;
    if (!entry.isFree()) {
        const bool simplified = editions().simplifiedEdition;
        if (const STOCK_NAME* stock = m_table().FindStock(entry.code))
            text = fromWire(CategoryName(StockKind(stock->kind), simplified)) + QLatin1Char(' ')
                + fromWire(simplified ? stock->subCodeText() : stock->codeText()) + QLatin1Char(' ')
                + fromWire(stock->nameText());
        else
            text = fromWire(entry.code);
    }
    m_stockList->setItem(row, 1, new QTableWidgetItem(text));
}

void TUserSetup::warningRowChosen()
{
    showConditions();
}

// Mirrors the selected row's flags into the boxes and fields. With no row a default WarningEntry
// is used, so every box clears. m_showingConditions is held true around the setChecked calls, so
// the toggled signals they raise are not written back by conditionToggled.
void TUserSetup::showConditions()
{
    const int row = selectedWarningRow();
    const WarningEntry entry = row >= 0 ? m_editedWarnings.at(row) : WarningEntry {};
    m_showingConditions = true;
    for (std::size_t i = 0; i < m_conditions.size(); ++i)
        m_conditions.at(i)->setChecked((entry.flags & kConditions[i].flag) != 0);
    m_high->setEnabled((entry.flags & WarningList::kMaxHigh) != 0);
    m_low->setEnabled((entry.flags & WarningList::kMinLow) != 0);
    // A disabled field is emptied instead of showing the stored value.
    m_high->setText(m_high->isEnabled() ? QString::fromLatin1(entry.high) : QString());
    m_low->setText(m_low->isEnabled() ? QString::fromLatin1(entry.low) : QString());
    m_showingConditions = false;
}

// Runs on focus-in of a condition widget: it passes only when a row is selected and holds a stock;
// otherwise the user is told and focus goes back to the list.
bool TUserSetup::conditionEntered()
{
    const int row = selectedWarningRow();
    if (row >= 0 && !m_editedWarnings.at(row).isFree())
        return true;
    m_prompter->inform(this, setupText("請先在警示股表列，設定股票"), QStringLiteral("*** 注意 ***"));
    m_stockList->setFocus();
    return false;
}

// Writes one flag to the selected row, then calls showConditions, which also enables or disables
// the matching price field. On a free row the re-show just unchecks the box the user clicked.
void TUserSetup::conditionToggled(int bit, bool on)
{
    if (m_showingConditions)
        return;
    const int row = selectedWarningRow();
    if (row < 0 || m_editedWarnings.at(row).isFree()) {
        showConditions(); // nothing to set the condition on
        return;
    }
    m_editedWarnings.setFlag(row, WarningList::Flag(bit), on);
    showConditions();
}

// Stores the price on every edit. The value is accepted only if setHigh or setLow returns true and
// the Latin-1 bytes equal the UTF-8 bytes, which holds only for plain ASCII text; a full-width
// digit, for example, fails that comparison. On failure the user is told and the field is reset to
// the stored value.
void TUserSetup::priceEdited(bool high, const QString& text)
{
    const int row = selectedWarningRow();
    if (row < 0)
        return;
    const QByteArray bytes = text.toLatin1();
    const bool stored = high ? m_editedWarnings.setHigh(row, bytes) : m_editedWarnings.setLow(row, bytes);
    if (stored && bytes == text.toUtf8())
        return;
    m_prompter->inform(this, setupText("數據超出限定長度，或數值內容有誤！"), setupText("訊息"));
    QLineEdit* edit = high ? m_high : m_low;
    const WarningEntry& entry = m_editedWarnings.at(row);
    edit->setText(QString::fromLatin1(high ? entry.high : entry.low));
}

// Takes the widget losing focus and the one gaining it. If focus leaves a checked price box and
// its field while the field is empty, the user is told and focus is put back in the field.
void TUserSetup::checkPriceLeft(QWidget* old, QWidget* now)
{
    if (!isVisible() || !old || !now)
        return;
    // OK checks every row itself; Cancel drops the values anyway.
    if (now->objectName() == QLatin1String("ButtonSetupOK") || now->objectName() == QLatin1String("ButtonSetupCancel"))
        return;
    // A price box and its field count as one place.
    for (int i = 0; i < 2; ++i) {
        QCheckBox* box = m_conditions.at(std::size_t(i));
        QLineEdit* edit = i == 0 ? m_high : m_low;
        // Skips pairs the focus is not leaving: the old widget is outside the pair, or the new one
        // is still inside it, so moving between a box and its field gives no warning.
        if ((old != box && old != edit) || now == box || now == edit)
            continue;
        if (box->isChecked() && edit->text().isEmpty()) {
            m_prompter->inform(this, setupText("請檢查，有項目數值未填寫？"), setupText("訊息"));
            edit->setFocus();
        }
    }
}

// Scans the rows in order and returns the first one whose high or low flag is set with an empty
// value, or -1 when every row is complete.
int TUserSetup::rowMissingValue() const
{
    for (int row = 0; row < WarningList::kCapacity; ++row) {
        const WarningEntry& e = m_editedWarnings.at(row);
        if (((e.flags & WarningList::kMaxHigh) && e.high.isEmpty())
            || ((e.flags & WarningList::kMinLow) && e.low.isEmpty()))
            return row;
    }
    return -1;
}

bool TUserSetup::eventFilter(QObject* watched, QEvent* event)
{
    const bool conditionWidget = watched == m_high || watched == m_low
        || std::find(m_conditions.begin(), m_conditions.end(), watched) != m_conditions.end();
    // Returning true swallows the FocusIn, so conditions cannot be edited before a stock is set on
    // the row.
    if (conditionWidget && event->type() == QEvent::FocusIn) {
        if (!conditionEntered())
            return true;
    } else if (watched == m_stockList && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Delete offers to clear the selected row instead of reaching the table.
        if (key->key() == Qt::Key_Delete) {
            removeSelectedStock();
            return true;
        }
        if (opensPicker(key->text())) {
            openPicker(key->text());
            return true;
        }
    } else if (watched == m_stockList->viewport() && event->type() == QEvent::MouseButtonPress) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::RightButton) {
            // A right click first selects the row under the pointer and then offers to remove its
            // stock; below the last row, rowAt gives -1 and the current row is used.
            const int row = m_stockList->rowAt(mouse->position().toPoint().y());
            if (row >= 0)
                m_stockList->setCurrentCell(row, 1);
            removeSelectedStock();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TUserSetup::openPicker(const QString& typed)
{
    // The picker is set up again on every open with the full stock table, and the typed key is fed
    // after showing it, so the search begins with that key.
    m_picker->setup(this, m_table().records());
    m_picker->clearEdit();
    m_picker->showPicker();
    m_picker->typeText(typed);
}

// Puts a picked stock into the selected row. If find locates the code in some row, the user
// confirms the duplicate, shown by that row's 1-based number; if the selected row already holds a
// stock, the user confirms the replacement. A false setStock leaves the row and the display as
// they were.
void TUserSetup::stockPicked(const STOCK_NAME& stock)
{
    const int row = selectedWarningRow();
    if (row < 0)
        return;
    const QByteArray code = stock.codeText();
    if (const int found = m_editedWarnings.find(code); found >= 0) {
        const QString question = setupText("在編號 %1 內發現股票重複，是否需要再次加入！").arg(found + 1);
        if (!m_prompter->askYesNo(this, question, setupText("訊息"), true))
            return;
    }
    if (!m_editedWarnings.at(row).isFree()
        && !m_prompter->askYesNo(this, setupText("是否要更換目前位置股票？"), setupText("訊息"), true))
        return;
    if (!m_editedWarnings.setStock(row, code))
        return;
    showWarningRow(row);
    showConditions();
}

void TUserSetup::removeSelectedStock()
{
    const int row = selectedWarningRow();
    if (row < 0 || m_editedWarnings.at(row).isFree())
        return;
    if (!m_prompter->askYesNo(this, setupText("是否要將目前位置股票，從警示股表列內移除？"), setupText("訊息"), true))
        return;
    m_editedWarnings.clear(row);
    showWarningRow(row);
    showConditions();
}

// Requires m_stockToAdd to hold the stock given to openOn; it is reset first, so a later show does
// not add it again. The stock goes into the first free row through stockPicked, duplicate check
// included; with every row taken the user is told and nothing changes.
void TUserSetup::addStockOnShow()
{
    const STOCK_NAME stock = *m_stockToAdd;
    m_stockToAdd.reset();
    const int row = m_editedWarnings.firstFree();
    if (row < 0) {
        m_prompter->inform(this, setupText("警示股已滿，請先行刪除無須警示股，然後再操作一次"), setupText("訊息"));
        return;
    }
    m_stockList->setCurrentCell(row, 1);
    stockPicked(stock);
}

} // namespace vxap
