/*
 * Lets the user put a stock into one of UserListChoice's lists, chosen in a combo box, at one of
 * its places, chosen with radio buttons laid out in two columns. The main window first calls
 * prepare, which loads the lists, asks if a list already holds the code, and sets the stock. It
 * then calls showChooser, which fills the combo box and the place texts and shows the dialog
 * without blocking. Choosing another list in the combo box switches m_choice and redraws the
 * places with none checked. OK runs confirm: it puts the stock at the checked place and passes the
 * current list to the StoreList callback, or informs the user and rejects.
 */
#include "feed/ui/TOKBottomDlgChoiceStock.h"

#include "foundation/Edition.h"
#include "foundation/EditionText.h"
#include "platform/Fonts.h"
#include "platform/widgets/UserPrompter.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

namespace vxap {

namespace {
// Places fill column 0 first, then column 1; with 20 places each column has 10, so place 13 goes
// to row 3 of column 1.
constexpr int kPlacesPerColumn = UserListChoice::kPlaces / 2;
}

TOKBottomDlgChoiceStock::TOKBottomDlgChoiceStock(QWidget* parent, UserPrompter* prompter, StoreList store)
    : QDialog(parent)
    , m_choice(editions().simplifiedEdition)
    , m_prompter(prompter)
    , m_store(std::move(store))
    , m_lists(new QComboBox(this))
    , m_places(new QButtonGroup(this))
{
    setObjectName(QStringLiteral("TOKBottomDlgChoiceStock"));
    // The dialog is application modal but shown with show(), so the caller returns at once and
    // reads the outcome from finished().
    setWindowModality(Qt::ApplicationModal);
    setWindowTitle(m_choice.caption());
    m_lists->setObjectName(QStringLiteral("ComboBoxItemName"));
    auto* label = new QLabel(editionText("請先選擇項目：", "请先选择板块："), this);
    label->setObjectName(QStringLiteral("Label1"));
    auto* group = new QGroupBox(this);
    group->setObjectName(QStringLiteral("RadioGroupStock"));
    // The places line up their codes and names: the main window's fixed
    // pitch font.
    QFont placeFont = mainFont();
    placeFont.setPointSize(11);
    group->setFont(placeFont);
    auto* grid = new QGridLayout(group);
    for (int p = 0; p < UserListChoice::kPlaces; ++p) {
        auto* button = new QRadioButton(group);
        button->setObjectName(QStringLiteral("RadioStock%1").arg(p));
        // Each button's id is its place index, so checkedId() in confirm is the place itself.
        m_places->addButton(button, p);
        grid->addWidget(button, p % kPlacesPerColumn, p / kPlacesPerColumn);
    }
    auto* ok = new QPushButton(editionText("確認 &Y", "确认 &Y"), this);
    auto* cancel = new QPushButton(editionText("放棄 &C", "放弃 &C"), this);
    ok->setObjectName(QStringLiteral("OKBtn"));
    cancel->setObjectName(QStringLiteral("CancelBtn"));
    // Enter in the dialog runs confirm.
    ok->setDefault(true);

    auto* top = new QHBoxLayout;
    top->addWidget(label);
    top->addWidget(m_lists, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(group, 1);
    layout->addLayout(buttons);
    // The window is never narrower than 520 pixels.
    resize(std::max(sizeHint().width(), 520), sizeHint().height());

    connect(ok, &QPushButton::clicked, this, &TOKBottomDlgChoiceStock::confirm);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // activated fires only on the user's choice; showChooser's setCurrentIndex does not trigger
    // it, which is why showChooser calls showPlaces itself.
    connect(m_lists, &QComboBox::activated, this, [this](int index) {
        m_choice.setCurrentList(index);
        showPlaces();
    });
}

QRadioButton* TOKBottomDlgChoiceStock::placeButton(int place) const
{
    // Returns null for an id with no button.
    return qobject_cast<QRadioButton*>(m_places->button(place));
}

bool TOKBottomDlgChoiceStock::prepare(QByteArrayView code, const UserStockTable& lists, const StockNameTable& table)
{
    // The lists are loaded before listHolding, so the duplicate check sees the lists passed in.
    m_choice.load(lists);
    // Only a code already held by some list asks first; a No answer returns before setStock, so
    // m_choice keeps no new stock.
    if (const int holding = m_choice.listHolding(code); holding >= 0) {
        const QString question = editionText(
            "您所選的商品已在 '%1' 項目內,是否還是要增加?", "您所选的商品已在 '%1' 项目内,是否还是要增加?")
                                     .arg(m_choice.listName(holding));
        if (!m_prompter->askYesNo(this, question, QStringLiteral("Question"), true))
            return false;
    }
    // The caption changes only when setStock succeeds.
    if (!m_choice.setStock(code, table))
        return false;
    setWindowTitle(m_choice.caption());
    return true;
}

void TOKBottomDlgChoiceStock::showChooser()
{
    // The combo box is rebuilt on every show, so the list names match the last load.
    m_lists->clear();
    for (int l = 0; l < UserListChoice::kLists; ++l)
        m_lists->addItem(m_choice.listName(l));
    m_lists->setCurrentIndex(m_choice.currentList());
    showPlaces();
    show();
    raise();
    activateWindow();
}

void TOKBottomDlgChoiceStock::showPlaces()
{
    // No place is chosen until the user picks one in this list.
    m_places->setExclusive(false);
    for (int p = 0; p < UserListChoice::kPlaces; ++p) {
        placeButton(p)->setChecked(false);
        placeButton(p)->setText(m_choice.placeText(p));
    }
    m_places->setExclusive(true);
}

void TOKBottomDlgChoiceStock::confirm()
{
    // -1 when no place is checked.
    const int place = m_places->checkedId();
    // A failed putInto is handled like a missing place: the dialog informs the user and closes
    // rejected instead of staying open.
    if (place < 0 || !m_choice.putInto(place)) {
        m_prompter->inform(this,
            editionText("您未選擇取代位置, !!! 請重新選擇一遍 !!!", "您未选择取代位置, !!! 请重新选择一遍 !!!"),
            editionText("訊息", "信息"));
        reject();
        return;
    }
    // The callback is optional; the dialog is accepted whether or not there is a store.
    if (m_store)
        m_store(m_choice.currentList(), m_choice.list(m_choice.currentList()));
    accept();
}

} // namespace vxap
