/*
 * Edits screening conditions held in the slots of a UserDataBlock. Item buttons, the keyboard or
 * hovering feed a ConditionEditor, and after each accepted step its text is written straight into
 * the current slot and rendered into the memo and the slot list. Each time the dialog is shown it
 * copies every slot, and a rejected close or a confirmed slot switch restores from that copy.
 * Reference conditions supplied through setReferenceConditions can replace the current slot.
 * Sending a finished condition hands it to the Sender and accepts. A timer swings a red marker
 * beside the label of the step the editor is at.
 */
#include "feed/ui/TFormSerchStock.h"

#include "foundation/ChineseConvert.h"
#include "foundation/Edition.h"
#include "foundation/EditionText.h"
#include "platform/AppMessage.h"
#include "platform/widgets/UserPrompter.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace vxap {

namespace {

// kColumns is both the number of item buttons per grid row and the distance the Up and Down keys
// move the highlight.
constexpr int kColumns = 5;
// The marker timer period in milliseconds, about thirty marker steps a second.
constexpr int kMarkerMs = 33;
// This many leading reference rows get a bold number with a '*' in front.
constexpr int kReferenceBoldRows = 4;
// Design widths of the reference grid's three columns. The two text columns also set how many
// bytes fit on one wrapped line.
constexpr std::array<int, 3> kGridWidths { 25, 290, 290 };

// Indexed by condition tag, so the button made for tag n takes the nth name.
constexpr const char* kButtonNames[kConditionItemCount] = { "SpeedButtonOpen", "SpeedButtonHigh", "SpeedButtonLow",
    "SpeedButtonClose", "SpeedButtonVolume", "SpeedButtonDecision", "SpeedButtonDirection", "SpeedButtonLargeEnergy",
    "SpeedButtonMainEnergy", "SpeedButtonEnergyPercent", "SpeedButtonDecisionPercent", "SpeedButtonDirectionPercent",
    "SpeedButtonUpDownPercent", "SpeedButtonUpDown", "SpeedButtonValue", "SpeedButtonAspectPercent",
    "SpeedButtonBuySellTrend", "SpeedButtonStockEnergy", "SpeedButtonStockEnergyAvg", "SpeedButtonEnergyAvg",
    "SpeedButtonBuyArrow", "SpeedButtonSellArrow", "SpeedButtonHead", "SpeedButtonFundus", "SpeedButtonOverRaise",
    "SpeedButtonOverFall", "SpeedButtonKeepBuy", "SpeedButtonKeepSell", "SpeedButtonMoreBuy", "SpeedButtonMoreSell",
    "SpeedButtonGreaterThan", "SpeedButtonEqual", "SpeedButtonLessThan", "SpeedButtonOperateAND",
    "SpeedButtonOperateOR" };

// Entries for days 0 to 9. The index is stored as the action's data and becomes the day passed to
// pressOperand.
constexpr const char* kDayEntries[10]
    = { "今  日 &Today", "前一日 Pre-&1Day", "前二日 Pre-&2Day", "前三日 Pre-&3Day", "前四日 Pre-&4Day",
          "前五日 Pre-&5Day", "前六日 Pre-&6Day", "前七日 Pre-&7Day", "前八日 Pre-&8Day", "前九日 Pre-&9Day" };

// One step label per marker, in marker order. moveMarker shows the marker of the current step.
constexpr const char* kStepTexts[3] = { "請選擇項目", "請輸入數值", "請選擇判斷項目" };

// The dialog's texts: the Traditional source, in Simplified characters in
// the Simplified edition.
QString uiText(const char* traditional)
{
    const QString text = QString::fromUtf8(traditional);
    return editions().simplifiedEdition ? toSimplified(text) : text;
}

QPixmap markerImage()
{
    // A 16 by 16 transparent image with a left-pointing red triangle. Its width is also the
    // distance moveMarker swings the marker.
    QPixmap image(16, 16);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::red);
    painter.setPen(Qt::NoPen);
    painter.drawPolygon(QPolygon({ QPoint(15, 2), QPoint(15, 14), QPoint(3, 8) }));
    return image;
}

} // namespace

// The block is held by reference and edited in place. The default day menu and number box are
// installed here and can be replaced through the setters. Captions and button states are filled
// only after buildLayout, because both use its widgets.
TFormSerchStock::TFormSerchStock(UserDataBlock& block, UserPrompter* prompter, Sender sender, QWidget* parent)
    : QDialog(parent)
    , m_block(block)
    , m_prompter(prompter)
    , m_sender(std::move(sender))
{
    setObjectName(QStringLiteral("TFormSerchStock"));
    setWindowTitle(uiText("智能選股：智能機器人 = 人工 + 智能 = 專屬您的黑馬（僅對高端用戶開發）大陸台灣日本通用"));
    // The menu pops up just below the button. The chosen action's data is the day, and dismissing
    // the menu gives nullopt.
    m_dayChooser = [this](QToolButton* button) -> std::optional<int> {
        QMenu menu(this);
        menu.setObjectName(QStringLiteral("PopupMenuDayList"));
        for (int day = 0; day < 10; ++day)
            menu.addAction(uiText(kDayEntries[day]))->setData(day);
        const QAction* chosen = menu.exec(button->mapToGlobal(QPoint(0, button->height())));
        if (!chosen)
            return std::nullopt;
        return chosen->data().toInt();
    };
    // Gives nullopt on cancel and otherwise the text unchecked; askNumber does the validation.
    m_numberInput = [this](const QString& initial) -> std::optional<QString> {
        bool ok = false;
        const QString text = QInputDialog::getText(
            this, uiText("數值參數"), uiText("請輸入被比較數值："), QLineEdit::Normal, initial, &ok);
        if (!ok)
            return std::nullopt;
        return text;
    };
    buildLayout();
    m_markerTimer.setInterval(kMarkerMs);
    connect(&m_markerTimer, &QTimer::timeout, this, &TFormSerchStock::moveMarker);
    refreshSlotCaptions();
    updateButtons();
}

TFormSerchStock::~TFormSerchStock() = default;

void TFormSerchStock::buildLayout()
{
    // The 9pt font is set on the dialog before any widget exists, so every child inherits it.
    // large is the 11pt variant.
    QFont small = font();
    small.setPointSize(9);
    setFont(small);
    QFont large = small;
    large.setPointSize(11);

    m_slots = new QComboBox(this);
    m_slots->setObjectName(QStringLiteral("ComboBoxFuncName"));
    m_slots->setFont(large);
    connect(m_slots, &QComboBox::activated, this, &TFormSerchStock::slotChosen);

    m_memo = new QPlainTextEdit(this);
    m_memo->setObjectName(QStringLiteral("MemoFuncContent"));
    m_memo->setReadOnly(true);
    m_memo->setFont(large);
    m_memo->setFocusPolicy(Qt::NoFocus); // the arrow keys move the highlight instead
    // The memo is capped at four lines of the large font.
    m_memo->setMaximumHeight(QFontMetrics(large).height() * 4);

    auto* clear = new QPushButton(uiText("清除內容 &D"), this);
    clear->setObjectName(QStringLiteral("SpeedButtonSerchStockClearAll"));
    connect(clear, &QPushButton::clicked, this, &TFormSerchStock::clearAll);
    auto* back = new QPushButton(uiText("退回(BS)"), this);
    back->setObjectName(QStringLiteral("SpeedButtonSerchStockBackOneItem"));
    connect(back, &QPushButton::clicked, this, &TFormSerchStock::backOneItem);
    // With no focus on any button, keyboard focus stays on the dialog, so keyPressEvent receives
    // the arrows, Enter and Backspace.
    for (QPushButton* button : { clear, back })
        button->setFocusPolicy(Qt::NoFocus);

    auto* pick = new QPushButton(uiText("選條件&S"), this);
    pick->setObjectName(QStringLiteral("BitBtnSelSerchItem"));
    connect(pick, &QPushButton::clicked, this, [this] { pickReference(m_grid->currentRow()); });
    auto* ok = new QPushButton(uiText("要求找尋 &Y"), this);
    ok->setObjectName(QStringLiteral("BitBtnOK"));
    connect(ok, &QPushButton::clicked, this, &TFormSerchStock::send);
    auto* cancel = new QPushButton(uiText("返回 &C"), this);
    cancel->setObjectName(QStringLiteral("BitBtnCancel"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // autoDefault is off, so none of these buttons becomes the dialog's default button for Enter.
    for (QPushButton* button : { pick, ok, cancel }) {
        button->setFocusPolicy(Qt::NoFocus);
        button->setAutoDefault(false);
    }

    auto* top = new QHBoxLayout;
    top->addWidget(m_slots, 1);
    top->addWidget(clear);
    top->addWidget(back);

    auto* steps = new QVBoxLayout;
    const QPixmap marker = markerImage();
    static constexpr const char* kMarkerNames[3] = { "ImageSerchStock1", "ImageSerchStock2", "ImageSerchStock3" };
    for (int i = 0; i < 3; ++i) {
        auto* row = new QHBoxLayout;
        m_markers[size_t(i)] = new QLabel(this);
        m_markers[size_t(i)]->setObjectName(QLatin1String(kMarkerNames[i]));
        m_markers[size_t(i)]->setPixmap(marker);
        // The label is twice the image width, which leaves room for the left margin moveMarker
        // sets, anywhere from 0 to the image width.
        m_markers[size_t(i)]->setFixedSize(marker.width() * 2, marker.height());
        m_markers[size_t(i)]->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        row->addWidget(m_markers[size_t(i)]);
        row->addWidget(new QLabel(uiText(kStepTexts[i]), this), 1);
        steps->addLayout(row);
    }
    steps->addStretch();

    auto* middle = new QHBoxLayout;
    middle->addWidget(buildItemGroup());
    middle->addLayout(steps);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(pick);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_memo);
    layout->addLayout(middle);
    layout->addWidget(buildReferenceGrid(), 1);
    layout->addLayout(buttons);
}

QWidget* TFormSerchStock::buildItemGroup()
{
    m_itemGroup = new QGroupBox(this);
    m_itemGroup->setObjectName(QStringLiteral("GroupBoxItemList"));
    QFont large = font();
    large.setPointSize(11);
    m_itemGroup->setFont(large);
    auto* grid = new QGridLayout(m_itemGroup);
    grid->setSpacing(2);
    const bool simplified = editions().simplifiedEdition;
    // Buttons fill the grid row by row, kColumns to a row, so tag 7 sits at row 1, column 2.
    for (int tag = 0; tag < kConditionItemCount; ++tag) {
        const ConditionItem& item = conditionItem(tag);
        auto* button = new QToolButton(m_itemGroup);
        button->setObjectName(QLatin1String(kButtonNames[tag]));
        button->setText(QString::fromUtf8(simplified ? item.simplified : item.traditional));
        button->setFocusPolicy(Qt::NoFocus);
        button->setMinimumSize(84, 28);
        // The filter lets the pointer entering an enabled button move the highlight there.
        button->installEventFilter(this);
        connect(button, &QToolButton::clicked, this, [this, tag] { pressItem(tag); });
        grid->addWidget(button, tag / kColumns, tag % kColumns);
        m_items[size_t(tag)] = button;
    }
    return m_itemGroup;
}

QWidget* TFormSerchStock::buildReferenceGrid()
{
    m_grid = new QTableWidget(0, 3, this);
    m_grid->setObjectName(QStringLiteral("StringGridStorageList"));
    m_grid->setToolTip(uiText("雙擊此列，選擇此參考條件"));
    QFont gridFont = font();
    gridFont.setPointSize(10);
    m_grid->setFont(gridFont);
    m_grid->setHorizontalHeaderLabels({ QStringLiteral("No."), uiText("條 件 內 容"), uiText("說  明") });
    m_grid->verticalHeader()->hide();
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setFocusPolicy(Qt::NoFocus);
    m_grid->setStyleSheet(QStringLiteral("QTableWidget { background: yellow; color: black; }"
                                         "QTableWidget::item:selected { background: red; color: white; }"));
    m_grid->setTextElideMode(Qt::ElideNone);
    // Starts at 3 and adds each column width. The frames are added separately below.
    int width = 3;
    for (int column = 0; column < 3; ++column) {
        // The number column fits "*10" in fonts wider than the grid was laid out for.
        const int columnWidth = column == 0
            ? std::max(kGridWidths[0], QFontMetrics(gridFont).horizontalAdvance(QStringLiteral("*10")) + 8)
            : kGridWidths[size_t(column)];
        m_grid->setColumnWidth(column, columnWidth);
        width += columnWidth;
    }
    m_grid->setMinimumWidth(width + m_grid->frameWidth() * 2);
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { pickReference(row); });
    return m_grid;
}

// RenderCondition yields code-page bytes, which are then turned into a QString for the edition.
QString TFormSerchStock::render(const QByteArray& condition) const
{
    return fromCodePage(RenderCondition(condition, editions().simplifiedEdition), editions().simplifiedEdition);
}

void TFormSerchStock::refreshSlotCaptions()
{
    // arg with width 2 pads the slot number, so slot 0 reads " 1".
    const QString format = uiText("條件%1 ");
    m_slots->clear();
    for (int slot = 0; slot < UserDataBlock::kSlotCount; ++slot)
        m_slots->addItem(format.arg(slot + 1, 2) + render(m_block.slot(slot)));
    // clear() reset the combo's index, so the current slot is selected again.
    m_slots->setCurrentIndex(m_slot);
}

void TFormSerchStock::blockChanged()
{
    // While the dialog is hidden only the captions change. The copy is taken afresh when it is
    // next shown.
    if (isVisible()) {
        // The new block is what Cancel and a slot change go back to.
        takeCopy();
        m_editor.load(m_block.slot(m_slot));
        showCondition();
        updateButtons();
    }
    refreshSlotCaptions();
}

void TFormSerchStock::takeCopy()
{
    for (int slot = 0; slot < UserDataBlock::kSlotCount; ++slot) {
        const QByteArray text = m_block.slot(slot);
        // A slot whose text reaches kSlotSize bytes is copied as empty, so restoring it empties
        // that slot.
        m_copy[size_t(slot)] = text.size() >= UserDataBlock::kSlotSize ? QByteArray() : text;
    }
}

void TFormSerchStock::setReferenceConditions(std::vector<SERCH_CONDITION_CONTENT> conditions)
{
    m_references = std::move(conditions);
    // Rows are sized first so that setItem can fill each row below.
    m_grid->setRowCount(int(m_references.size()));
    const QFontMetrics metrics(m_grid->font());
    // A byte of a line is the width of "1"; where the digit is narrower than
    // half a Chinese character (our fonts, unlike the fixed-pitch ones the
    // grid was laid out for), half that character is taken instead, so that
    // wrapped lines fit their cell.
    const int digitWidth = std::max(
        { 1, metrics.horizontalAdvance(QLatin1Char('1')), (metrics.horizontalAdvance(QChar(u'國')) + 1) / 2 });
    const int lineHeight = metrics.height() + 3;
    const bool simplified = editions().simplifiedEdition;
    for (int row = 0; row < int(m_references.size()); ++row) {
        const SERCH_CONDITION_CONTENT& entry = m_references[size_t(row)];
        const int number = row + 1;
        auto* no = new QTableWidgetItem(
            number <= kReferenceBoldRows ? QStringLiteral("*%1").arg(number, 2) : QStringLiteral("%1").arg(number, 3));
        if (number <= kReferenceBoldRows) {
            QFont bold = m_grid->font();
            bold.setBold(true);
            no->setFont(bold);
        }
        m_grid->setItem(row, 0, no);
        const std::array<QByteArray, 2> cells { RenderCondition(entry.condition, simplified), entry.description };
        int lines = 1;
        for (int column = 1; column <= 2; ++column) {
            // Bytes per line are the column width divided by the byte width, rounded down to even
            // so a double-byte character is never cut. For example, 290 / 7 = 41 becomes 40.
            const int perLine = (kGridWidths[size_t(column)] / digitWidth) & ~1;
            const QList<QByteArray> wrapped = wrapDoubleByteLines(cells[size_t(column - 1)], perLine);
            QStringList text;
            for (const QByteArray& line : wrapped)
                text << fromCodePage(line, simplified);
            // The row needs as many lines as its longer cell.
            lines = std::max(lines, int(wrapped.size()));
            m_grid->setItem(row, column, new QTableWidgetItem(text.join(QLatin1Char('\n'))));
        }
        // Qt wraps further where the font draws wider than measured here.
        m_grid->resizeRowToContents(row);
        // The row gets whichever is taller: Qt's content height or the line count times the font
        // height plus 3.
        m_grid->setRowHeight(row, std::max(m_grid->rowHeight(row), lines * lineHeight));
    }
}

void TFormSerchStock::selectSlot(int slot, bool restore)
{
    // With restore, the slot's text is reset from the copy, dropping edits made to it since the
    // dialog was shown. The editor then reloads from the block.
    m_slot = slot;
    if (restore)
        m_block.setSlot(slot, m_copy[size_t(slot)]);
    m_slots->setCurrentIndex(slot);
    m_editor.load(m_block.slot(slot));
    showCondition();
    updateButtons();
}

void TFormSerchStock::slotChosen(int index)
{
    // An index out of range, or the slot already current, does nothing.
    if (index < 0 || index >= UserDataBlock::kSlotCount || index == m_slot)
        return;
    if (!m_prompter->askYesNo(
            this, uiText("是否將條件 %1 的內容取代目前的條件內容？").arg(index + 1), uiText("詢問"), false)) {
        // Answering No puts the combo back on the current slot, since activation has already moved
        // it.
        m_slots->setCurrentIndex(m_slot);
        return;
    }
    selectSlot(index, true);
}

void TFormSerchStock::showCondition()
{
    m_memo->setPlainText(render(m_editor.text()));
    // The cursor goes to the end so the latest item stays in view.
    m_memo->moveCursor(QTextCursor::End);
    // Keeps the current slot's caption in step with the text being edited.
    m_slots->setItemText(m_slot, uiText("條件%1 ").arg(m_slot + 1, 2) + render(m_editor.text()));
}

void TFormSerchStock::updateButtons()
{
    for (int tag = 0; tag < kConditionItemCount; ++tag) {
        // Every button's pressed look is cleared, and the highlight goes to the editor's first
        // enabled tag.
        m_items[size_t(tag)]->setEnabled(m_editor.enabled(tag));
        m_items[size_t(tag)]->setDown(false);
    }
    setHighlight(m_editor.firstEnabledTag());
}

void TFormSerchStock::setHighlight(int tag)
{
    m_highlight = tag;
    for (int i = 0; i < kConditionItemCount; ++i)
        m_items[size_t(i)]->setAutoRaise(i != tag); // the highlighted one raised, the others flat
}

void TFormSerchStock::moveHighlight(int by)
{
    // A move that would land outside the tags or on a disabled button is ignored. Moves of one
    // step cross rows: Right from tag 4 goes to tag 5.
    const int tag = m_highlight + by;
    if (tag < 0 || tag >= kConditionItemCount || !m_editor.enabled(tag))
        return;
    setHighlight(tag);
}

void TFormSerchStock::storeText()
{
    // Every accepted edit reaches the block at once. Only a rejected close, or a restore on a slot
    // change, undoes it from the copy.
    m_block.setSlot(m_slot, m_editor.text());
    showCondition();
    updateButtons();
}

void TFormSerchStock::pressItem(int tag)
{
    if (tag < 0 || tag >= kConditionItemCount || !m_editor.enabled(tag))
        return;
    // Once the editor holds kMaxClauses clauses, the user is told so and nothing is added.
    if (m_editor.clauseCount() >= ConditionEditor::kMaxClauses) {
        m_prompter->inform(
            this, uiText("目前設定的搜尋項目已滿，如果要修改，請按退回(BS)功能"), uiText("--- 訊息 ---"));
        return;
    }
    // Number items go through the input box and day items through the day menu. Anything else is
    // pressed as a symbol. The block is written only when the editor reports Appended.
    if (m_editor.wantsNumber(tag)) {
        if (askNumber())
            storeText();
        return;
    }
    if (m_editor.wantsDay(tag)) {
        const std::optional<int> day = m_dayChooser(m_items[size_t(tag)]);
        if (day && m_editor.pressOperand(tag, *day) == ConditionEditor::Result::Appended)
            storeText();
        return;
    }
    if (m_editor.pressSymbol(tag) == ConditionEditor::Result::Appended)
        storeText();
}

bool TFormSerchStock::askNumber()
{
    // While the box is open, moveMarker shows the marker of the number step.
    m_numberOpen = true;
    bool appended = false;
    // The box reopens until the user cancels or enters a number that validNumber accepts. Each
    // reopening starts from the last accepted number.
    for (;;) {
        const std::optional<QString> entered = m_numberInput(m_lastNumber);
        if (!entered)
            break;
        const QByteArray number = entered->toLatin1();
        if (entered->size() == number.size() && ConditionEditor::validNumber(number)) {
            // Only an accepted entry becomes the initial text of the next box.
            m_lastNumber = *entered;
            appended = m_editor.pressNumber(number) == ConditionEditor::Result::Appended;
            break;
        }
        m_prompter->error(this, uiText("您輸入的值有誤，請重新輸入"), uiText("--- 訊息 ---"));
    }
    m_numberOpen = false;
    return appended;
}

void TFormSerchStock::backOneItem()
{
    // The shortened text is stored straight away, like any other edit.
    m_editor.back();
    storeText();
}

void TFormSerchStock::clearAll()
{
    // The question defaults to No.
    if (!m_prompter->askYesNo(this, uiText("是否要將目前編輯中的條件內容清除？"), uiText("--- 詢問 ---"), false))
        return;
    m_editor.clear();
    storeText();
}

void TFormSerchStock::pickReference(int row)
{
    if (row < 0 || row >= int(m_references.size()))
        return;
    // Unlike clearing, this question defaults to Yes. The 0-based row is shown to the user as row
    // + 1.
    if (!m_prompter->askYesNo(this, uiText("是否要將選定的項目 %1 參考條件，取代目前的條件內容？").arg(row + 1),
            uiText("--- 詢問 ---"), true))
        return;
    // The reference replaces the current slot's text. restore is false so the new text is kept,
    // not reset from the copy.
    m_block.setSlot(m_slot, m_references[size_t(row)].condition);
    selectSlot(m_slot, false);
}

void TFormSerchStock::send()
{
    const QByteArray condition = m_block.slot(m_slot);
    // A condition counts as finished only when it ends with ')'. Otherwise the user gets an error
    // and the dialog stays open.
    if (!condition.endsWith(')')) {
        m_prompter->error(this, uiText("您設定的條件尚未完成，請檢查修改..."), uiText("*** 注意 ***"));
        return;
    }
    m_prompter->inform(this, uiText("請按確定後，您所設計的條件將會送到遠端計算，稍後才會取得結果。"), uiText("注意"));
    // Without a Sender nothing is sent, but the dialog still accepts, so hideEvent keeps the
    // edits.
    if (m_sender)
        m_sender(condition, m_slot);
    refreshSlotCaptions();
    accept();
}

void TFormSerchStock::restoreAll()
{
    for (int slot = 0; slot < UserDataBlock::kSlotCount; ++slot)
        m_block.setSlot(slot, m_copy[size_t(slot)]);
    refreshSlotCaptions();
    m_editor.load(m_block.slot(m_slot));
}

bool TFormSerchStock::event(QEvent* event)
{
    if (event->type() == AppMessage::eventType()) {
        const auto* message = static_cast<AppMessage*>(event);
        if (message->number() == msg::kSelectCondition) {
            // Selects the slot in wParam, restoring it from the copy, without asking the user. The
            // message is consumed even when the slot is out of range.
            const auto slot = message->wParam();
            if (slot >= 0 && slot < UserDataBlock::kSlotCount)
                selectSlot(int(slot), true);
            return true;
        }
    }
    return QDialog::event(event);
}

void TFormSerchStock::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Each showing takes a fresh copy, so Cancel returns the slots to how they were when the
    // dialog opened. Only the first showing selects slot 0; later showings keep the current slot
    // and editor.
    takeCopy();
    refreshSlotCaptions();
    if (!m_shownOnce) {
        m_shownOnce = true;
        selectSlot(0, true);
    }
    // The marker is placed at once instead of waiting for the first tick.
    moveMarker();
    m_markerTimer.start();
}

void TFormSerchStock::hideEvent(QHideEvent* event)
{
    m_markerTimer.stop();
    // A rejected close, such as Cancel or Escape, puts every slot back from the copy. An accepted
    // close keeps the edits.
    if (result() == QDialog::Rejected)
        restoreAll();
    QDialog::hideEvent(event);
}

void TFormSerchStock::keyPressEvent(QKeyEvent* event)
{
    // Left and Right move the highlight by one, and Up and Down by a row of kColumns. Enter
    // presses the highlighted item and Backspace removes the last item. Every other key goes to
    // QDialog, where Escape rejects.
    switch (event->key()) {
    case Qt::Key_Left:
        moveHighlight(-1);
        return;
    case Qt::Key_Right:
        moveHighlight(1);
        return;
    case Qt::Key_Up:
        moveHighlight(-kColumns);
        return;
    case Qt::Key_Down:
        moveHighlight(kColumns);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        pressItem(m_highlight);
        return;
    case Qt::Key_Backspace:
        backOneItem();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

bool TFormSerchStock::eventFilter(QObject* watched, QEvent* event)
{
    // Entering an enabled item button moves the highlight there. The event is still passed on.
    if (event->type() == QEvent::Enter) {
        for (int tag = 0; tag < kConditionItemCount; ++tag) {
            if (watched == m_items[size_t(tag)] && m_editor.enabled(tag))
                setHighlight(tag);
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFormSerchStock::moveMarker()
{
    int step = 0; // "請選擇項目"
    // Step 1 while the number box is open, step 2 whenever the editor is past the Operand phase,
    // else step 0.
    if (m_numberOpen)
        step = 1;
    else if (m_editor.phase() != ConditionEditor::Phase::Operand)
        step = 2;
    const int range = m_markers[0]->pixmap().width();
    // The offset bounces between 0 and the image width. Starting at 0 with step 1 it runs 1, 2 …
    // 16, the step flips, and it runs back down to 0.
    m_markerOffset += m_markerStep;
    if (m_markerOffset <= 0 || m_markerOffset >= range)
        m_markerStep = -m_markerStep;
    for (int i = 0; i < 3; ++i) {
        QLabel* marker = m_markers[size_t(i)];
        marker->setVisible(i == step);
        // The margin is the width minus the offset, so offset 16 puts the triangle at the left
        // edge and offset 0 shifts it 16 pixels right. All markers share the margin, and only the
        // current step's marker is visible.
        marker->setContentsMargins(range - m_markerOffset, 0, 0, 0);
    }
}

} // namespace vxap
