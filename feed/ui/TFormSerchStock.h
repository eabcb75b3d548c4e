#pragma once
// The condition screening dialog: the user's ten conditions, built with the
// item buttons (operand, day, comparator, number, joiner), the server's
// reference conditions to copy from, and the request that sends a condition
// to the service. The editing rules live in ConditionEditor; this dialog only
// presents them and asks the user.

#include "feed/core/ConditionEditor.h"
#include "feed/core/ScreeningConditions.h"

#include <QByteArray>
#include <QDialog>
#include <QTimer>

#include <array>
#include <functional>
#include <optional>
#include <vector>

class QComboBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QToolButton;

namespace vxap {

class UserPrompter;

class TFormSerchStock : public QDialog {
    Q_OBJECT
public:
    // Sends a finished condition of a slot (the main window's 1529).
    using Sender = std::function<void(const QByteArray& condition, int slot)>;
    // The day menu below a button: a digit 0..9, or nullopt when dismissed.
    using DayChooser = std::function<std::optional<int>(QToolButton* button)>;
    // The number input box: the text entered, or nullopt when cancelled.
    using NumberInput = std::function<std::optional<QString>(const QString& initial)>;

    TFormSerchStock(UserDataBlock& block, UserPrompter* prompter, Sender sender, QWidget* parent = nullptr);
    ~TFormSerchStock() override;

    void setDayChooser(DayChooser chooser) { m_dayChooser = std::move(chooser); }
    void setNumberInput(NumberInput input) { m_numberInput = std::move(input); }

    // Type 28 replaced the block: the slot captions follow.
    void blockChanged();
    // Type 252: the reference conditions, replacing the previous ones.
    void setReferenceConditions(std::vector<SERCH_CONDITION_CONTENT> conditions);
    const std::vector<SERCH_CONDITION_CONTENT>& referenceConditions() const { return m_references; }

    int currentSlot() const { return m_slot; }
    const ConditionEditor& editor() const { return m_editor; }
    int highlightedTag() const { return m_highlight; }
    QToolButton* itemButton(int tag) const { return m_items[size_t(tag)]; }

    // Presses an item button as a click or Enter does.
    void pressItem(int tag);
    void backOneItem();
    void clearAll();
    // The reference row (0-based) picked, after the question.
    void pickReference(int row);

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildLayout();
    QWidget* buildItemGroup();
    QWidget* buildReferenceGrid();
    void refreshSlotCaptions();
    // The copy of the ten slots that Cancel and a slot change go back to.
    void takeCopy();
    // The slot becomes current with its text from the copy taken on showing
    // (or kept as it is when restore is false).
    void selectSlot(int slot, bool restore);
    void slotChosen(int index);
    void showCondition();
    void updateButtons();
    void setHighlight(int tag);
    void moveHighlight(int by);
    void storeText();
    bool askNumber();
    void send();
    void restoreAll();
    void moveMarker();
    QString render(const QByteArray& condition) const;

    UserDataBlock& m_block;
    UserPrompter* m_prompter;
    Sender m_sender;
    DayChooser m_dayChooser;
    NumberInput m_numberInput;
    ConditionEditor m_editor;
    std::array<QByteArray, UserDataBlock::kSlotCount> m_copy;
    std::vector<SERCH_CONDITION_CONTENT> m_references;
    int m_slot = 0;
    int m_highlight = 0;
    bool m_shownOnce = false;
    bool m_numberOpen = false;
    QString m_lastNumber;
    int m_markerOffset = 0;
    int m_markerStep = 1;

    QComboBox* m_slots = nullptr;
    QPlainTextEdit* m_memo = nullptr;
    QGroupBox* m_itemGroup = nullptr;
    std::array<QToolButton*, kConditionItemCount> m_items {};
    QTableWidget* m_grid = nullptr;
    std::array<QLabel*, 3> m_markers {};
    QTimer m_markerTimer;
};

} // namespace vxap
