// The external programs: the stored list (add or replace by path, moving,
// removing, reading a damaged value), the dialog's faces, and starting a
// program verbatim, never through a shell.

#include "feed/core/ExternalAppList.h"
#include "feed/core/ExternalProgram.h"
#include "feed/ui/MainMenu.h"
#include "feed/ui/TFormExternalApp.h"
#include "feed/ui/TFormMainAP.h"
#include "foundation/C_REGISTER.h"
#include "foundation/Edition.h"
#include "support/FakePrompter.h"
#include "support/SettingsFolder.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace vxap;

namespace {

// An absent key reads as "<absent>", so it is distinguishable from a stored empty value.
QString stored()
{
    return ReadSetting(QStringLiteral("Setup"), QStringLiteral("ExternalApp")).value_or(QStringLiteral("<absent>"));
}

// Writes raw text so tests can seed damaged or changed values.
void store(const QString& text)
{
    WriteSetting(QStringLiteral("Setup"), QStringLiteral("ExternalApp"), text);
}

QStringList titles(const ExternalAppList& list)
{
    QStringList out;
    for (const EXTERNAL_APP& app : list.apps())
        out << app.title;
    return out;
}

// An executable script in dir that writes "ran in <its folder>" to marker.
QString markerScript(const QDir& dir, const QString& name, const QString& marker)
{
    QString path = dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write("#!/bin/sh\necho \"ran in $(pwd)\" > '" + marker.toUtf8() + "'\n");
    f.close();
    // The owner execute bit lets the script be started directly rather than through an
    // interpreter.
    f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    return path;
}

} // namespace

class tst_ExternalApps : public QObject {
    Q_OBJECT

    std::unique_ptr<test::SettingsFolder> m_dir;
    test::FakePrompter m_prompter;

private Q_SLOTS:
    // Before each test, fresh Taiwan edition switches, a fresh settings folder and a fresh
    // prompter, so notices and answers don't carry over between tests.
    void init()
    {
        setEditions(parseEditionSwitches({ "vxap", "TAIWAN" }, "zh_TW"));
        m_dir = std::make_unique<test::SettingsFolder>();
        m_prompter = test::FakePrompter();
    }
    void cleanup() { m_dir.reset(); }

    void addReplacesBySamePath()
    {
        ExternalAppList list;
        list.load();
        QVERIFY(list.apps().isEmpty());
        // Each entry is stored as "title,path,folder;", and addOrReplace returns its index.
        QCOMPARE(list.addOrReplace({ "Broker A", "/opt/a/order", "/opt/a" }), 0);
        QCOMPARE(list.addOrReplace({ "Broker B", "/opt/b/order", "/opt/b" }), 1);
        QCOMPARE(stored(), QStringLiteral("Broker A,/opt/a/order,/opt/a;Broker B,/opt/b/order,/opt/b;"));
        // The same program again: its title and folder change in place.
        QCOMPARE(list.addOrReplace({ "A new", "/opt/a/order", "/srv" }), 0);
        QCOMPARE(titles(list), (QStringList { "A new", "Broker B" }));
        QCOMPARE(stored(), QStringLiteral("A new,/opt/a/order,/srv;Broker B,/opt/b/order,/opt/b;"));
        // Incomplete entries and separators inside a field store nothing.
        QCOMPARE(list.addOrReplace({ "C", "/opt/c", "" }), -1);
        QCOMPARE(list.addOrReplace({ "C,D", "/opt/c", "/opt" }), -1);
        QCOMPARE(list.addOrReplace({ "C", "/opt/c;x", "/opt" }), -1);
        QCOMPARE(list.apps().size(), 2);

        // A list loaded from the stored value must equal the one that wrote it.
        ExternalAppList again;
        again.load();
        QCOMPARE(again.apps(), list.apps());
    }

    void movesStayInsideAndAlwaysStore()
    {
        // A damaged stored value: the first save writes it back clean.
        store(QStringLiteral("A,/a,/;B,/b,/;C,/c,/;"));
        ExternalAppList list;
        list.load();
        // The stored value is changed after loading, so the next store must write the list's own
        // copy.
        store(QStringLiteral("changed elsewhere"));
        // Moving the first entry up keeps index 0, yet it still stores, overwriting the outside
        // change.
        QCOMPARE(list.move(0, true), 0);
        QCOMPARE(titles(list), (QStringList { "A", "B", "C" }));
        QCOMPARE(stored(), QStringLiteral("A,/a,/;B,/b,/;C,/c,/;"));
        // move returns the entry's new index. Moving the last entry down keeps 2, and moving index
        // 0 down gives 1.
        QCOMPARE(list.move(2, false), 2);
        QCOMPARE(list.move(0, false), 1);
        QCOMPARE(titles(list), (QStringList { "B", "A", "C" }));
        QCOMPARE(list.move(2, true), 1);
        QCOMPARE(titles(list), (QStringList { "B", "C", "A" }));
        QCOMPARE(stored(), QStringLiteral("B,/b,/;C,/c,/;A,/a,/;"));
        // An index past the end returns -1.
        QCOMPARE(list.move(3, true), -1);
    }

    void removingTheLastStoresAnEmptyValue()
    {
        ExternalAppList list;
        list.addOrReplace({ "Only", "/bin/true", "/" });
        // An index past the end removes nothing and returns false.
        QVERIFY(!list.remove(1));
        QVERIFY(list.remove(0));
        // Removing the last entry stores an empty string, not an absent key.
        QCOMPARE(stored(), QString());
        ExternalAppList next;
        next.load();
        QVERIFY(next.apps().isEmpty());
    }

    void damagedStoredText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("titles");
        // Records split on ';' and the final separator is optional. A record needs exactly three
        // fields, with a non-blank title and a non-empty path and folder. Records that break these
        // rules, including empty ones, are skipped without dropping the rest.
        QTest::newRow("empty") << "" << QStringList();
        QTest::newRow("no final separator") << "A,/a,/f" << QStringList { "A" };
        QTest::newRow("two fields dropped") << "A,/a;B,/b,/f;" << QStringList { "B" };
        QTest::newRow("four fields dropped") << "A,/a,/f,x;B,/b,/f;" << QStringList { "B" };
        QTest::newRow("empty title or path dropped") << ",/a,/f; ,/a,/f;A,,/f;B,/b,;" << QStringList { "B" };
        QTest::newRow("separators only") << ";;;,,;,,,,;" << QStringList();
        QTest::newRow("empty records between") << ";;A,/a,/f;;;B,/b,/f" << QStringList { "A", "B" };
    }
    void damagedStoredText()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, titles);
        QStringList got;
        for (const EXTERNAL_APP& app : ExternalAppList::parse(text))
            got << app.title;
        QCOMPARE(got, titles);
    }

    // The path is the program, whatever it holds: a shell would split
    // these names and run "x". A ';' cannot be stored in the list (it ends
    // a record) but is started as verbatim as the rest.
    void programStartsVerbatimInItsFolder_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("listed");
        // Both names hold shell metacharacters. The listed one is started through the dialog's run
        // face with Enter, the other through ExternalProgram::start.
        QTest::newRow("from the list, Enter") << "a b$(x)&`x`|x.sh" << true;
        QTest::newRow("started directly") << "a b;$(x)&.sh" << false;
    }
    void programStartsVerbatimInItsFolder()
    {
        QFETCH(QString, name);
        QFETCH(bool, listed);
        QTemporaryDir temp;
        QDir dir(temp.path());
        QVERIFY(dir.mkdir("work"));
        const QString marker = dir.filePath("marker");
        const QString script = markerScript(dir, name, marker);
        QVERIFY(!script.isEmpty());
        const EXTERNAL_APP app { "Script", script, dir.filePath("work") };
        if (listed) {
            ExternalAppList list;
            QCOMPARE(list.addOrReplace(app), 0);
            TFormExternalApp dialog(nullptr, &m_prompter);
            dialog.showFace(TFormExternalApp::Face::Run);
            // The run face opens with the first entry current, so Enter starts it.
            QCOMPARE(dialog.listBox()->currentRow(), 0);
            QTest::keyClick(dialog.listBox(), Qt::Key_Return);
        } else {
            QVERIFY(ExternalProgram::start(app));
        }
        // The program runs on its own, so the check waits until the marker appears.
        QTRY_VERIFY(QFile::exists(marker));
        QFile f(marker);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The working folder the script reports must be the entry's folder, not the test's.
        QCOMPARE(f.readAll().trimmed(), "ran in " + dir.filePath("work").toUtf8());
        QVERIFY(m_prompter.notices.isEmpty());
        // The script and its marker, nothing else.
        QCOMPARE(dir.entryList(QDir::Files).size(), 2);
        QCOMPARE(QDir(dir.filePath("work")).entryList(QDir::Files), QStringList());
    }

    void missingProgramSaysSo()
    {
        ExternalAppList list;
        // The stored path does not exist, so Run must report it.
        list.addOrReplace({ "Gone", "/nonexistent/broker order", "/nonexistent" });
        TFormExternalApp dialog(nullptr, &m_prompter);
        dialog.showFace(TFormExternalApp::Face::Run);
        QTest::mouseClick(dialog.findChild<QPushButton*>("ButtonRun"), Qt::LeftButton);
        QCOMPARE(m_prompter.notices.size(), 1);
        // A single notice is shown, and it ends with the missing path.
        QVERIFY(m_prompter.notices.first().endsWith(QStringLiteral("/nonexistent/broker order")));
    }

    // The setup face through its buttons: Browse fills the fields, Add
    // stores, a missing field is refused, Remove asks with No as the answer
    // that keeps it; closing returns the dialog to the run face.
    void setupFaceEditsTheList()
    {
        TFormExternalApp dialog(nullptr, &m_prompter);
        // Browse uses this asker instead of a file dialog. Title and folder are then derived from
        // the returned path.
        dialog.setFileAsker([](QWidget*) { return QStringLiteral("/opt/broker/bin/order"); });
        dialog.showFace(TFormExternalApp::Face::Setup);
        QVERIFY(dialog.findChild<QGroupBox*>("GroupBoxExternalAppSetup")->isVisible());
        QVERIFY(!dialog.findChild<QPushButton*>("ButtonRun")->isVisible());

        QTest::mouseClick(dialog.findChild<QPushButton*>("ButtonBrowse"), Qt::LeftButton);
        // The title is the path's file name and the folder is its directory.
        QCOMPARE(dialog.titleEdit()->text(), QStringLiteral("order"));
        QCOMPARE(dialog.folderEdit()->text(), QStringLiteral("/opt/broker/bin"));
        dialog.titleEdit()->clear();
        // With the title empty, Add shows one notice and stores nothing.
        QTest::mouseClick(dialog.findChild<QPushButton*>("ButtonAdd"), Qt::LeftButton);
        QCOMPARE(
            m_prompter.notices, QStringList { QStringLiteral("訊息|顯示名稱、文件名稱、文件位置，需要填入相關資料") });
        QVERIFY(dialog.list().apps().isEmpty());
        dialog.titleEdit()->setText(QStringLiteral("Broker"));
        QTest::mouseClick(dialog.findChild<QPushButton*>("ButtonAdd"), Qt::LeftButton);
        QCOMPARE(dialog.listBox()->count(), 1);
        // A successful Add clears the path field.
        QVERIFY(dialog.pathEdit()->text().isEmpty());
        QCOMPARE(stored(), QStringLiteral("Broker,/opt/broker/bin/order,/opt/broker/bin;"));

        // Clicking the entry (already the current one) fills the fields.
        const QRect first = dialog.listBox()->visualItemRect(dialog.listBox()->item(0));
        QTest::mouseClick(dialog.listBox()->viewport(), Qt::LeftButton, {}, first.center());
        QCOMPARE(dialog.pathEdit()->text(), QStringLiteral("/opt/broker/bin/order"));
        m_prompter.answer = false;
        // With the prompter answering No, Remove asks once and keeps the entry. Yes removes it and
        // stores an empty value.
        QTest::mouseClick(dialog.findChild<QPushButton*>("ButtonRemove"), Qt::LeftButton);
        QCOMPARE(m_prompter.questions.last(), QStringLiteral("詢問|是否移除 Remove /opt/broker/bin/order ?"));
        QCOMPARE(dialog.listBox()->count(), 1);
        m_prompter.answer = true;
        QTest::mouseClick(dialog.findChild<QPushButton*>("ButtonRemove"), Qt::LeftButton);
        QCOMPARE(dialog.listBox()->count(), 0);
        QCOMPARE(stored(), QString());

        dialog.close();
        // Closing switches the dialog back to the run face, so the next show opens on Run.
        QCOMPARE(dialog.face(), TFormExternalApp::Face::Run);
        dialog.show();
        QVERIFY(!dialog.findChild<QGroupBox*>("GroupBoxExternalAppSetup")->isVisible());
        QVERIFY(dialog.findChild<QPushButton*>("ButtonRun")->isVisible());
        QVERIFY(dialog.windowFlags() & Qt::WindowStaysOnTopHint);
    }

    // A tool button starts its program when one is installed, and is
    // disabled with the names looked for when none is.
    void toolButtonsFollowWhatIsInstalled()
    {
        TFormExternalApp dialog(nullptr, &m_prompter);
        const struct {
            const char* button;
            ExternalProgram::Tool tool;
        } tools[] = {
            { "SpeedButtonCalc", ExternalProgram::Tool::Calculator },
            { "SpeedButtonNotepad", ExternalProgram::Tool::Notepad },
            { "SpeedButtonWordPad", ExternalProgram::Tool::WordPad },
        };
        for (const auto& t : tools) {
            const auto* button = dialog.findChild<QToolButton*>(t.button);
            QVERIFY(button);
            // find returns an empty string when none of the tool's candidates is installed.
            const QString found = ExternalProgram::find(t.tool);
            QCOMPARE(button->isEnabled(), !found.isEmpty());
            // The tooltip names the path found, or else the tool's first candidate.
            QVERIFY(button->toolTip().contains(found.isEmpty() ? ExternalProgram::candidates(t.tool).first() : found));
        }
    }

    // The main window: the menu item opens the setup face, the analysis
    // windows' call the run face, of the one dialog.
    void reachedFromTheMainWindow()
    {
        MainWindowOptions options;
        options.prompter = &m_prompter;
        options.loginAtStart = false;
        TFormMainAP window(options);
        // The menu item opens the setup face. openExternalApps, reached through AnalysisHost,
        // reopens the same dialog on the run face.
        QAction* item = window.mainMenu()->action(QStringLiteral("MenuExternalAppSetup"));
        QVERIFY(item->isEnabled());
        item->trigger();
        auto* dialog = window.findChild<TFormExternalApp*>();
        QVERIFY(dialog && dialog->isVisible());
        QCOMPARE(dialog->face(), TFormExternalApp::Face::Setup);
        dialog->close();
        AnalysisHost& host = window;
        host.openExternalApps();
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->face(), TFormExternalApp::Face::Run);
        // The window holds exactly one TFormExternalApp, so both ways reuse it.
        QCOMPARE(window.findChildren<TFormExternalApp*>().size(), 1);
    }
};

QTEST_MAIN(tst_ExternalApps)
#include "tst_externalapps.moc"
