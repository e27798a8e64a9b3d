/*
 * Drives the main window with synthesized keys, clicks and action triggers, then compares what the
 * widgets show with the core state and the stored records. The fixture opens a program over a
 * temporary folder. Settings written to that folder before opening steer the start, and opening a
 * second program over it shows what the first one left on disk. Tree items are addressed by index,
 * with the root at 0, and an item's value serves as the record number for looking up its stored
 * fields. The last test builds the shell and window by hand, because it needs the window to die
 * first.
 */
#include "ui/MainWindow.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QTreeView>

#include <gtest/gtest.h>

#include <set>

#include "commands/CommandTable.h"
#include "support/ProgramWindow.h"
#include "support/FakeDesktop.h"
#include "support/TempDir.h"
#include "text/Gbk.h"
#include "ui/QtText.h"

namespace {

using tavrine::state::AppState;
using tavrine::state::CommandId;
using tavrine::testing::gbk;

class MainWindowTest : public ::testing::Test {
protected:
    // Runs after a failed assertion too. The check covers a test that ends with no program open.
    void TearDown() override {
        if (m_program) m_program->window.close();
    }

    // May be called again in one test to start a second program over the same folder. Reset
    // m_program first: make_unique builds the new program before the assignment destroys the old
    // one, so both would otherwise exist at once. References from an earlier call, including those
    // from state() and child(), dangle afterwards.
    tavrine::ui::MainWindow& open() {
        m_program = std::make_unique<tavrine::testing::ProgramWindow>(m_dir.path());
        m_program->window.show();
        m_program->window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&m_program->window));
        return m_program->window;
    }
    AppState& state() { return m_program->shell.state(); }
    // Looks a widget up by object name and type. It gives null when either does not match, so a
    // wrong T looks the same as a missing control.
    template <typename T>
    T* child(const char* name) {
        return m_program->window.findChild<T*>(QString::fromUtf8(name));
    }
    // Call before open(), so that the file is there when the program starts. The text is given as
    // UTF-8 and written as GBK bytes.
    void writeSettings(const std::string& utf8Ini) {
        tavrine::testing::writeFile(m_dir.file("Tavrine.ini"), gbk(utf8Ini));
    }
    // Reads the name from the record store rather than the tree, so a test can tell a stored
    // rename from one that is only displayed. An absent value reads as an empty string.
    std::string storedName(int recno) {
        return state().library.store.records().textAt(recno, tavrine::store::field::Name).value_or("");
    }
    // Creates a code node with the "2" key and types `name` into its in-place editor, which stays
    // open.
    void startNamingNewNode(const QString& name) {
        auto* tree = child<QTreeView>("树型框");
        tree->setFocus();
        QTest::keyClick(tree, Qt::Key_2);
        QWidget* editor = QApplication::focusWidget();
        // If no editor took the focus, the keys below would go to the tree and act as commands. A
        // failed ASSERT leaves only this helper; the calling test carries on.
        ASSERT_NE(editor, tree);
        // Selects the proposed name, so the typed one replaces it instead of being added to it.
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, name);
    }

    // Declared before m_program so that it is destroyed after it: the program still has its folder
    // while it shuts down.
    tavrine::testing::TempDir m_dir;
    std::unique_ptr<tavrine::testing::ProgramWindow> m_program;
};

TEST_F(MainWindowTest, ShowsEveryControlWithItsName) {
    tavrine::ui::MainWindow& w = open();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Tavrine 1.3"));
    for (const char* name : {"工具条", "状态条", "树型框", "分隔条", "选择夹", "编辑框", "网页框", "列表框"})
        EXPECT_NE(child<QWidget>(name), nullptr) << name;
    auto* tabs = child<QTabWidget>("选择夹");
    ASSERT_EQ(tabs->count(), 3);
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("文本显示"));
    EXPECT_EQ(tabs->tabText(1), QStringLiteral("网页显示"));
    EXPECT_EQ(tabs->tabText(2), QStringLiteral("剪辑区"));
    auto* tree = child<QTreeView>("树型框");
    // The root is the model's only top-level row, so nodes created in later tests lie beneath it.
    ASSERT_EQ(tree->model()->rowCount(), 1);
    EXPECT_EQ(tree->model()->index(0, 0).data().toString(), QStringLiteral("易语言代码"));
    EXPECT_EQ(child<QListWidget>("列表框")->selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_EQ(child<QWidget>("分隔条")->width(), 2);
    EXPECT_TRUE(child<QPlainTextEdit>("编辑框")->toPlainText().startsWith(QStringLiteral("本工具是专为管理易语言代码")));
    ASSERT_EQ(w.pictures().size(), 31u);
    for (const QIcon& picture : w.pictures()) EXPECT_FALSE(picture.pixmap(16, 16).isNull());
}

TEST_F(MainWindowTest, RestoresAPreparedSettingsFile) {
    // 假 is false and 真 is true. The splitter's left edge of 250 shows up twice below: as the
    // tree's width and as the splitter's x, since the tree fills the space to its left.
    writeSettings(
        "[选择夹]\r\n现行选中项=1\r\n[布局]\r\n工具栏=假\r\n分隔条左边=250\r\n保持前端=真\r\n"
        "左边=60\r\n顶边=70\r\n宽度=640\r\n高度=420\r\n");
    tavrine::ui::MainWindow& w = open();
    EXPECT_FALSE(child<QToolBar>("工具条")->isVisible());
    EXPECT_EQ(child<QTabWidget>("选择夹")->currentIndex(), 1);
    EXPECT_EQ(child<QWidget>("树型框")->width(), 250);
    EXPECT_EQ(child<QWidget>("分隔条")->x(), 250);
    EXPECT_EQ(w.size(), QSize(640, 420));
    EXPECT_TRUE(w.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // The stay-on-top setting has two actions, a toolbar button and a menu item, and both must
    // show the restored state.
    EXPECT_TRUE(w.findChild<QAction*>(QStringLiteral("工具条按钮25"))->isChecked());
    EXPECT_TRUE(w.findChild<QAction*>(QStringLiteral("&D.保持前端"))->isChecked());
    EXPECT_FALSE(w.findChild<QAction*>(QStringLiteral("&G.工具栏"))->isChecked());
}

// The tab strip is taller than the layout allows for: the page controls must still end inside
// their page, or the lower scroll bar of the text page is cut off.
TEST_F(MainWindowTest, PageControlsEndInsideTheirPages) {
    writeSettings("[选择夹]\r\n现行选中项=2\r\n");
    tavrine::ui::MainWindow& w = open();
    auto* tabs = child<QTabWidget>("选择夹");
    const auto expectInside = [&](const char* name) {
        QWidget* control = child<QWidget>(name);
        // A control's geometry is relative to its parent, so the page rectangle starts at (0, 0)
        // rather than at the page's own position.
        const QRect page(QPoint(0, 0), control->parentWidget()->size());
        EXPECT_TRUE(page.contains(control->geometry())) << name;
        EXPECT_EQ(control->width(), page.width()) << name;
        EXPECT_EQ(control->height(), page.height()) << name;
    };
    const char* controls[] = {"编辑框", "网页框", "列表框"};
    // Starts with the page restored from the settings, then makes the other two current in turn,
    // so each control is measured while its page is showing.
    for (int tab : {2, 0, 1}) {
        tabs->setCurrentIndex(tab);
        expectInside(controls[tab]);
    }
    // Page 1 is current during the resize. Page 0 is hidden at that moment and is checked only
    // after being brought back, so a size left over from before the resize would show.
    w.resize(700, 500);
    expectInside(controls[1]);
    tabs->setCurrentIndex(0);
    expectInside(controls[0]);
}

// The settings keep the page that a click made current; a right click changes no page.
TEST_F(MainWindowTest, OnlyALeftClickOnATabWritesTheCurrentPage) {
    open();
    auto* tabs = child<QTabWidget>("选择夹");
    QTabBar* bar = tabs->tabBar();
    // The default "-" is no page number, so it tells "nothing stored yet" apart from a stored page
    // 0.
    const auto storedTab = [&] {
        return state().library.settings.read(gbk("选择夹"), gbk("现行选中项"), "-");
    };
    const auto clickTab = [&](int tab, Qt::MouseButton button) {
        QTest::mouseClick(bar, button, Qt::NoModifier, bar->tabRect(tab).center());
    };
    clickTab(2, Qt::RightButton);
    EXPECT_EQ(tabs->currentIndex(), 0);
    EXPECT_EQ(storedTab(), "-");
    clickTab(2, Qt::LeftButton);
    EXPECT_EQ(tabs->currentIndex(), 2);
    EXPECT_EQ(storedTab(), "2");
    // Page 2 is current and stored by now, and the clicks land on tab 1, so an unwanted switch
    // would change both values.
    for (Qt::MouseButton button : {Qt::RightButton, Qt::MiddleButton}) {
        clickTab(1, button);
        EXPECT_EQ(tabs->currentIndex(), 2);
        EXPECT_EQ(storedTab(), "2");
    }
}

TEST_F(MainWindowTest, EveryMenuItemAndToolbarButtonReachesItsCommand) {
    tavrine::ui::MainWindow& w = open();
    std::vector<CommandId> ran;
    // Puts a recorder behind each command id, so triggering an action notes the id instead of
    // doing the command's work. The id is captured by value, the list by reference.
    for (int c = 0; c < tavrine::state::kCommandCount; ++c) {
        state().commands.registerCommand(static_cast<CommandId>(c),
                                         [&ran, c] { ran.push_back(static_cast<CommandId>(c)); });
    }
    const tavrine::commands::Menu* file = tavrine::commands::findMenu(tavrine::state::MenuId::File);
    std::vector<const tavrine::commands::Menu*> menus{file};
    // Walks the menu tree breadth first: submenus are appended to the list while it is being read.
    // The loop uses an index because push_back may reallocate the vector; the inner loop stays
    // valid because it iterates the menu pointed to, not the vector.
    for (size_t m = 0; m < menus.size(); ++m) {
        for (const auto& item : menus[m]->items) {
            if (item.kind == tavrine::commands::MenuItem::Kind::Submenu)
                menus.push_back(tavrine::commands::findMenu(item.submenu));
            if (item.kind != tavrine::commands::MenuItem::Kind::Command) continue;
            auto* action = w.findChild<QAction*>(tavrine::ui::toQString(item.text));
            ASSERT_NE(action, nullptr) << tavrine::text::gbkToUtf8(item.text);
            // Emptied before each trigger, so the comparison with a one-element list also fails
            // when a command runs twice or not at all.
            ran.clear();
            action->trigger();
            EXPECT_EQ(ran, std::vector<CommandId>{item.command}) << tavrine::text::gbkToUtf8(item.text);
        }
    }
    for (const auto& entry : tavrine::commands::toolbarEntries()) {
        // An entry whose click holds something other than a command id gives null here and is
        // skipped.
        const auto* command = std::get_if<CommandId>(&entry.click);
        if (!command) continue;
        auto* action = w.findChild<QAction*>(QStringLiteral("工具条按钮%1").arg(entry.index));
        ASSERT_NE(action, nullptr) << entry.index;
        ran.clear();
        action->trigger();
        EXPECT_EQ(ran, std::vector<CommandId>{*command}) << entry.index;
    }
}

TEST_F(MainWindowTest, InPlaceEditEndsWithEnterOrEscapeAndStoresTheName) {
    open();
    auto* tree = child<QTreeView>("树型框");
    tree->setFocus();
    QTest::keyClick(tree, Qt::Key_2);  // "新建代码" opens the new name for editing
    QWidget* editor = QApplication::focusWidget();
    ASSERT_NE(editor, tree);
    QTest::keyClicks(editor, QStringLiteral("abc"));
    // Goes to the editor, not the tree: it selects "abc", and "first" then overwrites it. Without
    // this step the name would end as "abcfirst".
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, QStringLiteral("first"));
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();  // the view ends an edit through a queued call
    EXPECT_EQ(state().library.tree.text(1), "first");
    EXPECT_EQ(storedName(state().library.tree.value(1)), "first");

    tree->setFocus();
    QTest::keyClick(tree, Qt::Key_2);
    editor = QApplication::focusWidget();
    ASSERT_NE(editor, tree);
    QTest::keyClicks(editor, QStringLiteral("ignored"));
    QTest::keyClick(editor, Qt::Key_Escape);
    QCoreApplication::processEvents();
    // The node and its record exist before the edit begins, so Escape drops only the typed text.
    // The item stays, at index 2 after the root and "first", under its default name.
    EXPECT_EQ(state().library.tree.text(2), gbk("新代码"));
    EXPECT_EQ(storedName(state().library.tree.value(2)), gbk("新代码"));
}

TEST_F(MainWindowTest, ACommandDuringAnInPlaceEditKeepsTheTypedName) {
    tavrine::ui::MainWindow& w = open();
    startNamingNewNode(QStringLiteral("typed"));
    // trigger() runs the action directly, without a click that could take the focus from the
    // editor, so the edit has to be ended by the command's own path.
    w.findChild<QAction*>(QStringLiteral("工具条按钮1"))->trigger();  // "新建代码" while editing
    QCoreApplication::processEvents();
    // The root, the node named "typed" and the one just created, which still has its default name.
    ASSERT_EQ(state().library.tree.count(), 3);
    EXPECT_EQ(state().library.tree.text(1), "typed");
    EXPECT_EQ(storedName(state().library.tree.value(1)), "typed");
    EXPECT_EQ(state().library.tree.text(2), gbk("新代码"));
}

// The close box ends the program as the exit command does, with the name being typed kept.
TEST_F(MainWindowTest, ClosingDuringAnInPlaceEditKeepsTheTypedName) {
    tavrine::ui::MainWindow& w = open();
    startNamingNewNode(QStringLiteral("typed"));
    w.close();
    // Destroys the first program before the second opens, so the name checked below can only have
    // come from the files in the folder.
    m_program.reset();
    open();
    ASSERT_EQ(state().library.tree.count(), 2);
    EXPECT_EQ(state().library.tree.text(1), "typed");
    EXPECT_EQ(storedName(state().library.tree.value(1)), "typed");
}

// Logging off quits the application without closing its windows; the close routine runs all the
// same, with the name being typed kept.
TEST_F(MainWindowTest, TheEndOfTheSessionClosesTheWindowAsTheCloseBoxDoes) {
    open();
    startNamingNewNode(QStringLiteral("typed"));
    // Emits the signal by name, as it is private to its class. The application does not really
    // quit, so the test can go on, and the direct connection means the handlers have finished when
    // the call returns.
    ASSERT_TRUE(QMetaObject::invokeMethod(qApp, "aboutToQuit", Qt::DirectConnection));
    EXPECT_FALSE(m_program->window.isVisible());
    m_program.reset();
    open();
    ASSERT_EQ(state().library.tree.count(), 2);
    EXPECT_EQ(storedName(state().library.tree.value(1)), "typed");
}

// A find hit selected while the find window has the focus shows in the focused colours, also
// where the system's palette greys an unfocused selection out (as the Windows one does).
TEST_F(MainWindowTest, TheTextPageSelectionKeepsItsColoursWithoutTheFocus) {
    // The application palette is shared by the whole test process. It is put back before the
    // expectations, after the edit box's palette has been copied, so the change of palette cannot
    // alter what is compared.
    const QPalette system = QApplication::palette();
    QPalette greyed = system;
    greyed.setColor(QPalette::Inactive, QPalette::Highlight, QColor(0xF0, 0xF0, 0xF0));
    greyed.setColor(QPalette::Inactive, QPalette::HighlightedText, QColor(0x80, 0x80, 0x80));
    QApplication::setPalette(greyed);
    open();
    const QPalette palette = child<QPlainTextEdit>("编辑框")->palette();
    QApplication::setPalette(system);
    for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
        EXPECT_EQ(palette.color(QPalette::Inactive, role), palette.color(QPalette::Active, role))
            << role;
}

TEST_F(MainWindowTest, CollapsingAndExpandingAFolderIsStored) {
    open();
    auto* tree = child<QTreeView>("树型框");
    tree->setFocus();
    QTest::keyClick(tree, Qt::Key_1);  // a folder under the root
    // Enter accepts the proposed name and ends the edit, so that the next key reaches the tree as
    // a command.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCoreApplication::processEvents();
    QTest::keyClick(tree, Qt::Key_2);  // a snippet inside it
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCoreApplication::processEvents();
    // Reads the record afresh at each call. Item 1 is the folder, item 2 the snippet inside it; a
    // missing flag counts as closed.
    auto expandedFlag = [&] {
        return state()
            .library.store.records()
            .logicalAt(state().library.tree.value(1), tavrine::store::field::Expanded)
            .value_or(false);
    };
    const QModelIndex folder = tree->model()->index(0, 0, tree->model()->index(0, 0));
    ASSERT_TRUE(folder.isValid());
    EXPECT_TRUE(expandedFlag());
    // Goes through the view, as a user's click would, so the change has to travel from the widget
    // to the store.
    tree->collapse(folder);
    EXPECT_FALSE(expandedFlag());
    tree->expand(folder);
    EXPECT_TRUE(expandedFlag());
}

TEST_F(MainWindowTest, SelectingAnItemInACollapsedFolderOpensAndStoresIt) {
    open();
    auto* tree = child<QTreeView>("树型框");
    tree->setFocus();
    QTest::keyClick(tree, Qt::Key_1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCoreApplication::processEvents();
    QTest::keyClick(tree, Qt::Key_2);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCoreApplication::processEvents();
    const QModelIndex folder = tree->model()->index(0, 0, tree->model()->index(0, 0));
    tree->collapse(folder);
    // Moves the selection to the root, so that the command below has to select an item hidden in
    // the closed folder.
    state().library.tree.setSelected(0);
    tavrine::commands::dispatchCommand(state().commands,
                                       CommandId::GoToLast);  // the snippet inside the folder
    EXPECT_EQ(state().library.tree.selected(), 2);
    // The view, the core tree and the stored record each hold an expand state, and all three must
    // agree.
    EXPECT_TRUE(tree->isExpanded(folder));
    EXPECT_TRUE(state().library.tree.isExpanded(1));
    EXPECT_TRUE(state()
                    .library.store.records()
                    .logicalAt(state().library.tree.value(1), tavrine::store::field::Expanded)
                    .value_or(false));
}

TEST_F(MainWindowTest, AltZeroPastesTheSystemClipboardAsANewNode) {
    open();
    QGuiApplication::clipboard()->setText(QStringLiteral(".版本 2\n\n.程序集 窗口程序集_主窗口\n"));
    auto* tree = child<QTreeView>("树型框");
    tree->setFocus();
    QTest::keyClick(tree, Qt::Key_0, Qt::AltModifier);
    ASSERT_EQ(state().library.tree.count(), 2);
    // The node takes its name from the .程序集 line: the text after the keyword, not the version line
    // that comes first.
    EXPECT_EQ(state().library.tree.text(1), gbk("窗口程序集_主窗口"));
    EXPECT_EQ(state().library.tree.selected(), 1);
    // Line breaks arrive as the code format's CR LF.
    EXPECT_EQ(state().textPage.codeText, gbk(".版本 2\r\n\r\n.程序集 窗口程序集_主窗口\r\n"));
}

// The shell outlives its window, as in the program: the window's views leave the state as they
// go, and what the core shows afterwards reaches no control of the window.
TEST(MainWindowLifetime, TheShellOutlivesItsWindow) {
    tavrine::testing::TempDir dir;
    tavrine::ui::QtDesktop desktop;
    // The shell is given the desktop's ports, so the desktop is declared first and outlives it.
    // The window sits in a unique_ptr so that it can be destroyed while both still exist.
    tavrine::app::Shell shell(dir.path().string(), desktop.ports());
    auto window = std::make_unique<tavrine::ui::MainWindow>(shell, desktop);
    window->show();
    ASSERT_TRUE(desktop.clipList().isAttached());
    window->close();
    window.reset();
    EXPECT_FALSE(desktop.clipList().isAttached());
    // From here the calls go to ports with no window behind them. They must do nothing, and the
    // queries must answer with zero width and an empty rectangle.
    desktop.clipList().showClipEntries({"text"});
    tavrine::state::MainWindowPort& port = desktop.window();
    tavrine::app::ApplyLayout(shell.layout(), port);
    port.showCodeText("text");
    port.showStatusPart(1, 8, "text");
    port.setCurrentTab(2);
    EXPECT_EQ(port.clientWidth(), 0);
    EXPECT_EQ(port.windowRect(), tavrine::platform::Rect{});
}

}  // namespace
