#pragma once
// The settings dialog ("設置"): chart colors, quote columns, the data folder
// with the alert switches, and the decision warning list. Colors, columns
// and switches go to the settings; the warning list goes to the service
// (1530 to the owner) and is kept for the next start. The owner is told
// with 1525 whenever the dialog closes, so that the charts take the colors
// in force.

#include "charts/ChartPalette.h"
#include "feed/core/STOCK_NAME.h"
#include "feed/core/WarningList.h"

#include <QDialog>
#include <QList>

#include <array>
#include <functional>

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace vxap {

class StockNameTable;
class TDlgUserSelectStock;
class UserPrompter;

class TUserSetup : public QDialog {
    Q_OBJECT
public:
    enum Page { kColorPage, kQuotePage, kOtherPage, kWarningPage };
    static constexpr int kPaletteCells = 16;
    static constexpr int kListedColors = 9; // the text background is not listed

    // owner receives 1525 and 1530; table names the stocks (read when used).
    TUserSetup(QWidget* owner, UserPrompter* prompter, std::function<const StockNameTable&()> table);
    ~TUserSetup() override;

    // Shows the dialog (modal, without a nested loop) on a page. With a
    // stock, the warning page takes it into its first free row.
    void openOn(Page page, const STOCK_NAME* stock = nullptr);

    // In force: what OK last stored (or the start-up values).
    const ChartPalette& palette() const { return m_palette; }
    const QList<int>& quoteItems() const { return m_quoteItems; }
    const WarningList& warnings() const { return m_warnings; }
    // Being edited.
    const ChartPalette& editedPalette() const { return m_editedPalette; }
    const WarningList& editedWarnings() const { return m_editedWarnings; }
    int selectedWarningRow() const;

    // The 16 colors of the palette grid.
    static QRgb paletteCellColor(int cell);
    // The quote items the combo offers, as quote grid item numbers.
    static QList<int> offeredQuoteItems(bool simplifiedEdition);
    static QString quoteItemText(int item);

    QTabWidget* pages() const { return m_pages; }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    QWidget* buildColorPage();
    QWidget* buildQuotePage();
    QWidget* buildOtherPage();
    QWidget* buildWarningPage();
    QWidget* buildButtons();

    // Colors.
    void colorItemChosen(int item);
    void paletteCellChosen(int cell);
    void applyColors();
    void setEditedPalette(const ChartPalette& palette);
    // Quote columns.
    void showQuoteItems();
    void quotePositionChosen();
    void quoteItemChosen(int index);
    // The data folder and the switches.
    void storeSwitches();
    // Warnings (TUserSetupWarnings.cpp).
    void showWarningRows();
    void showWarningRow(int row);
    void warningRowChosen();
    void showConditions();
    void conditionToggled(int bit, bool on);
    void priceEdited(bool high, const QString& text);
    bool conditionEntered();
    void checkPriceLeft(QWidget* old, QWidget* now);
    void openPicker(const QString& typed);
    void stockPicked(const STOCK_NAME& stock);
    void removeSelectedStock();
    void addStockOnShow();
    // A row with a checked price box and no value, or -1.
    int rowMissingValue() const;
    bool confirmAndSend();

    UserPrompter* m_prompter;
    std::function<const StockNameTable&()> m_table;
    TDlgUserSelectStock* m_picker = nullptr;

    ChartPalette m_palette;
    ChartPalette m_editedPalette;
    QList<int> m_quoteItems;
    QList<int> m_editedQuoteItems;
    WarningList m_warnings;
    WarningList m_editedWarnings;
    std::optional<STOCK_NAME> m_stockToAdd;
    bool m_accepted = false;
    bool m_showingConditions = false;

    QTabWidget* m_pages = nullptr;
    QListWidget* m_colorItems = nullptr;
    QButtonGroup* m_paletteCells = nullptr;
    QTableWidget* m_quoteGrid = nullptr;
    QComboBox* m_quoteCombo = nullptr;
    QLineEdit* m_saveDir = nullptr;
    std::array<QCheckBox*, 4> m_switches {};
    QTableWidget* m_stockList = nullptr;
    std::array<QCheckBox*, 8> m_conditions {};
    QLineEdit* m_high = nullptr;
    QLineEdit* m_low = nullptr;
};

} // namespace vxap
