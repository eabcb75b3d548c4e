/*
 * Keeps a user-edited list of external programs in an ExternalAppList and starts them from a
 * stay-on-top dialog. Each entry holds a title, a path and a folder. The dialog also has buttons
 * for the desktop tools that ExternalProgram can find. The constructor loads the list and mirrors
 * it into the list box. Picking a row copies that entry into the three edit fields. Add, remove
 * and move change m_list first and then rebuild the list box around the row they return. The
 * dialog has two faces, and the toggle button, showFace and hideEvent switch between them; the run
 * face hides the editing group and shows the run button. Return or Enter in the list box, a double
 * click, or the run button all end in runSelected.
 */
#include "feed/ui/TFormExternalApp.h"

#include "feed/core/ExternalProgram.h"
#include "foundation/ChineseConvert.h"
#include "foundation/Edition.h"
#include "platform/widgets/UserPrompter.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace vxap {

namespace {

// Point size of the help text under the list, set in the constructor.
constexpr int kHelpFontSize = 11;

// The dialog's texts are written in Traditional form and shown in the
// edition's form.
QString appText(const char* traditional)
{
    // Each caller passes UTF-8 Traditional text; in the simplified edition it is converted with
    // toSimplified, otherwise it is shown as written.
    const QString text = QString::fromUtf8(traditional);
    return editions().simplifiedEdition ? toSimplified(text) : text;
}

QString askProgramFile(QWidget* parent)
{
    // Programs here rarely end in ".exe": every file is offered first.
    const QString all = appText("所有文件(*)");
    // The filter string lists "all files" last; passing it as the selected filter is what makes it
    // the one in force when the file dialog opens.
    QString selected = all;
    return QFileDialog::getOpenFileName(parent, appText("增加新程序 Browse"), QString(),
        appText("執行文件(*.exe);;快捷文件(*.lnk);;") + all, &selected);
}

} // namespace

// Every child widget is made in the initialiser list with its group box or the dialog as parent,
// so Qt deletes them with the dialog. m_askFile starts as askProgramFile, and setFileAsker can
// replace it.
TFormExternalApp::TFormExternalApp(QWidget* parent, UserPrompter* prompter)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint)
    , m_prompter(prompter)
    , m_askFile(askProgramFile)
    , m_setup(new QGroupBox(appText("程序管理 Setup (新增,或修改,完成後請按 '加入' 鍵)"), this))
    , m_run(new QGroupBox(appText("程序執行 Execute"), this))
    , m_listBox(new QListWidget(m_run))
    , m_title(new QLineEdit(m_setup))
    , m_path(new QLineEdit(m_setup))
    , m_folder(new QLineEdit(m_setup))
    , m_runButton(new QPushButton(appText("執行 Yes"), this))
{
    setObjectName(QStringLiteral("TFormExternalApp"));
    setWindowTitle(appText("外部功能(下單) Foreign function"));
    m_setup->setObjectName(QStringLiteral("GroupBoxExternalAppSetup"));
    m_run->setObjectName(QStringLiteral("GroupBoxExternalAppRun"));
    m_listBox->setObjectName(QStringLiteral("ListBoxAppList"));
    m_title->setObjectName(QStringLiteral("EditTitle"));
    m_path->setObjectName(QStringLiteral("EditFileName"));
    m_folder->setObjectName(QStringLiteral("EditFileDir"));
    m_runButton->setObjectName(QStringLiteral("ButtonRun"));
    // With autoDefault off, Enter never presses this button. In the list box, Enter is handled by
    // eventFilter instead.
    m_runButton->setAutoDefault(false);
    // Lets eventFilter see key presses in the list box before the list box handles them.
    m_listBox->installEventFilter(this);

    auto* fields = new QFormLayout;
    fields->addRow(appText("顯示名稱 Title"), m_title);
    fields->addRow(appText("執行文件位置與名稱 File name"), m_path);
    fields->addRow(appText("執行文件位置 File Dir"), m_folder);
    auto* browse = new QPushButton(appText("增加新程序 Browse"), m_setup);
    auto* add = new QPushButton(appText("加入"), m_setup);
    auto* remove = new QPushButton(appText("移除"), m_setup);
    auto* up = new QToolButton(m_setup);
    auto* down = new QToolButton(m_setup);
    browse->setObjectName(QStringLiteral("ButtonBrowse"));
    add->setObjectName(QStringLiteral("ButtonAdd"));
    remove->setObjectName(QStringLiteral("ButtonRemove"));
    up->setObjectName(QStringLiteral("SpeedButtonMoveUp"));
    down->setObjectName(QStringLiteral("SpeedButtonMoveDown"));
    up->setArrowType(Qt::UpArrow);
    down->setArrowType(Qt::DownArrow);
    up->setToolTip(appText("上移 Move Up"));
    down->setToolTip(appText("下移 Move down"));
    auto* setupButtons = new QHBoxLayout;
    // The setup buttons are taken out of the default-button handling in the same way as the run
    // button.
    for (QPushButton* b : { browse, add, remove }) {
        b->setAutoDefault(false);
        setupButtons->addWidget(b);
    }
    setupButtons->addWidget(up);
    setupButtons->addWidget(down);
    auto* setupLayout = new QVBoxLayout(m_setup);
    setupLayout->addLayout(fields);
    setupLayout->addLayout(setupButtons);

    auto* toggle = new QToolButton(m_run);
    toggle->setObjectName(QStringLiteral("SpeedButtonAddForeignFunction"));
    toggle->setText(appText("加"));
    toggle->setToolTip(appText("加入外部(下單)程序 AddFunction"));
    auto* tools = new QHBoxLayout;
    tools->addWidget(toggle);
    // The tool enum travels as an int; addToolButton casts it back.
    addToolButton("SpeedButtonCalc", "計算機 Calc", int(ExternalProgram::Tool::Calculator), tools);
    addToolButton("SpeedButtonNotepad", "記事本 Notepad", int(ExternalProgram::Tool::Notepad), tools);
    addToolButton("SpeedButtonWordPad", "寫字版 WordPad", int(ExternalProgram::Tool::WordPad), tools);
    tools->addStretch();
    auto* help = new QLabel(
        appText("    用戶先下載所需交易系統，安裝完成後，點擊“加”，選擇“增加新程序”按鈕，選定交易系統軟件，"
                "選擇“加入”按鈕後，即可植入至決策系統平臺。后續可根據決策指令直接點擊下單，"
                "調用交易系統進入下單環節。"),
        m_run);
    help->setObjectName(QStringLiteral("StaticTextHelp"));
    help->setWordWrap(true);
    QFont helpFont = help->font();
    helpFont.setPointSize(kHelpFontSize);
    help->setFont(helpFont);
    auto* runLayout = new QVBoxLayout(m_run);
    runLayout->addLayout(tools);
    // Stretch factor 1 gives the list box all extra height when the dialog grows.
    runLayout->addWidget(m_listBox, 1);
    runLayout->addWidget(help);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_setup);
    layout->addWidget(m_run, 1);
    layout->addWidget(m_runButton, 0, Qt::AlignHCenter);
    resize(460, 420);

    connect(browse, &QPushButton::clicked, this, &TFormExternalApp::browse);
    connect(add, &QPushButton::clicked, this, &TFormExternalApp::addProgram);
    connect(remove, &QPushButton::clicked, this, &TFormExternalApp::removeProgram);
    connect(up, &QToolButton::clicked, this, [this] { moveProgram(true); });
    connect(down, &QToolButton::clicked, this, [this] { moveProgram(false); });
    // The "加" button flips between the two faces without showing or hiding the dialog.
    connect(toggle, &QToolButton::clicked, this, [this] {
        m_face = m_face == Face::Run ? Face::Setup : Face::Run;
        applyFace();
    });
    connect(m_runButton, &QPushButton::clicked, this, &TFormExternalApp::runSelected);
    // fillList blocks this signal while it rebuilds the box, so a rebuild never overwrites the
    // fields the user is editing.
    connect(m_listBox, &QListWidget::currentRowChanged, this, &TFormExternalApp::fillFields);
    // A click on the entry already current fills the fields again.
    connect(m_listBox, &QListWidget::itemClicked, this, [this] { fillFields(m_listBox->currentRow()); });
    connect(m_listBox, &QListWidget::itemDoubleClicked, this, &TFormExternalApp::runSelected);

    // fillList selects row 0 with signals blocked, so the fields stay empty after construction.
    // applyFace then finds row 0 already current.
    m_list.load();
    fillList(0);
    applyFace();
}

// The button is only enabled when ExternalProgram::find returns a path for the tool. Otherwise it
// is disabled, and its tooltip lists the candidate names that were looked for. The found path is
// captured by value, so each click starts that same file.
void TFormExternalApp::addToolButton(const char* name, const char* caption, int tool, QLayout* layout)
{
    auto* button = new QToolButton(m_run);
    button->setObjectName(QLatin1String(name));
    button->setText(appText(caption));
    const QString program = ExternalProgram::find(ExternalProgram::Tool(tool));
    if (program.isEmpty()) {
        button->setEnabled(false);
        button->setToolTip(appText("本機未安裝此程序: ")
            + ExternalProgram::candidates(ExternalProgram::Tool(tool)).join(QLatin1String(", ")));
    } else {
        button->setToolTip(program);
        connect(button, &QToolButton::clicked, this, [this, program] {
            // A desktop tool is started with an empty title and an empty folder.
            if (!ExternalProgram::start({ QString(), program, QString() }))
                tell(appText("無法啟動程序: ") + program);
        });
    }
    layout->addWidget(button);
}

// Calling raise and activateWindow as well brings an already open dialog to the front in the new
// face.
void TFormExternalApp::showFace(Face face)
{
    m_face = face;
    applyFace();
    show();
    raise();
    activateWindow();
}

void TFormExternalApp::applyFace()
{
    // In the setup face the list stays visible above the editing group; only the run button is
    // hidden.
    const bool setup = m_face == Face::Setup;
    m_setup->setVisible(setup);
    m_runButton->setVisible(!setup);
    if (!setup) {
        // In the run face the first entry is selected and the list takes focus, so Enter runs it
        // at once.
        if (m_listBox->count() > 0)
            m_listBox->setCurrentRow(0);
        m_listBox->setFocus();
    }
}

void TFormExternalApp::hideEvent(QHideEvent* event)
{
    // Opened again, the dialog starts in the run face.
    m_face = Face::Run;
    // The face is reset on hide rather than on show, so a later plain show() also opens in the run
    // face.
    applyFace();
    QDialog::hideEvent(event);
}

void TFormExternalApp::fillList(int selected)
{
    // With signals blocked, clear() and setCurrentRow emit no currentRowChanged, so fillFields is
    // not reached from here.
    const QSignalBlocker blocker(m_listBox);
    m_listBox->clear();
    for (const EXTERNAL_APP& app : m_list.apps())
        m_listBox->addItem(app.title);
    // An out-of-range index leaves no row current. For example, -1 after a removal, or 0 on an
    // empty list.
    if (selected >= 0 && selected < m_listBox->count())
        m_listBox->setCurrentRow(selected);
}

void TFormExternalApp::fillFields(int row)
{
    // currentRowChanged sends -1 when the box has no current row; that case and stale rows are
    // ignored.
    if (row < 0 || row >= m_list.apps().size())
        return;
    const EXTERNAL_APP& app = m_list.apps().at(row);
    m_title->setText(app.title);
    m_path->setText(app.path);
    m_folder->setText(app.folder);
}

void TFormExternalApp::clearFields()
{
    m_title->clear();
    m_path->clear();
    m_folder->clear();
}

void TFormExternalApp::tell(const QString& text)
{
    m_prompter->inform(this, text, appText("訊息"));
}

void TFormExternalApp::browse()
{
    // If an empty asker was set, Browse does nothing.
    const QString file = m_askFile ? m_askFile(this) : QString();
    if (file.isEmpty())
        return;
    const QFileInfo info(file);
    // For example, choosing C:/Broker/order.exe fills path "C:\Broker\order.exe", folder
    // "C:\Broker" and title "order.exe". The user can still edit the title before pressing Add.
    m_path->setText(QDir::toNativeSeparators(info.absoluteFilePath()));
    m_folder->setText(QDir::toNativeSeparators(info.absolutePath()));
    m_title->setText(info.fileName());
}

void TFormExternalApp::addProgram()
{
    // The fields are taken exactly as typed; the two checks below decide whether they can be
    // stored.
    const EXTERNAL_APP app { m_title->text(), m_path->text(), m_folder->text() };
    // The message asks for all three fields to be filled in.
    if (!ExternalAppList::complete(app)) {
        QApplication::beep();
        tell(appText("顯示名稱、文件名稱、文件位置，需要填入相關資料"));
        return;
    }
    // The stored list separates fields with ',' and records with ';'.
    if (!ExternalAppList::storable(app)) {
        QApplication::beep();
        tell(appText("顯示名稱、文件名稱、文件位置，不可含有 ',' 或 ';'"));
        return;
    }
    // The returned index is selected when the box is rebuilt, so the added or updated entry stays
    // highlighted.
    const int index = m_list.addOrReplace(app);
    clearFields();
    // A success also beeps, as the two refusals above do.
    QApplication::beep();
    fillList(index);
}

void TFormExternalApp::removeProgram()
{
    const int row = m_listBox->currentRow();
    if (row < 0 || row >= m_list.apps().size())
        return;
    // The question names the entry by its path, not by its title.
    const QString question = QStringLiteral("%1 Remove %2 ?").arg(appText("是否移除"), m_list.apps().at(row).path);
    if (!m_prompter->askYesNo(this, question, appText("詢問"), true))
        return;
    m_list.remove(row);
    clearFields();
    // After a removal no row is current, which matches the fields just cleared.
    fillList(-1);
}

void TFormExternalApp::moveProgram(bool up)
{
    const int row = m_listBox->currentRow();
    // move gets the current row and the direction; the row it returns is selected in the rebuilt
    // list.
    if (row < 0)
        return;
    fillList(m_list.move(row, up));
}

void TFormExternalApp::runSelected()
{
    const int row = m_listBox->currentRow();
    if (row < 0 || row >= m_list.apps().size())
        return;
    const EXTERNAL_APP& app = m_list.apps().at(row);
    // A start failure is reported with the stored path, the value most likely to be wrong.
    if (!ExternalProgram::start(app))
        tell(appText("無法啟動程序: ") + app.path);
}

bool TFormExternalApp::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_listBox && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // The key is consumed by returning true, so the dialog's own Enter handling does not act
        // as well.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            runSelected();
            return true;
        }
    }
    // Every other event goes to the base class untouched.
    return QDialog::eventFilter(watched, event);
}

} // namespace vxap
