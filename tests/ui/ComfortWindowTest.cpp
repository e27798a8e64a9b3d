#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QTreeView>

#include <gtest/gtest.h>

#include <functional>

#include "commands/CommandTable.h"
#include "support/ProgramWindow.h"
#include "support/FakeDesktop.h"
#include "support/TempDir.h"
#include "support/TreeNotation.h"
#include "ui/MainWindow.h"
#include "ui/NodeTreeModel.h"
#include "ui/NodeTreeView.h"
#include "ui/QtText.h"

// The code colouring and the find hits in the real main window, on the offscreen platform.
namespace {

using tavrine::state::AppState;
using tavrine::testing::gbk;
using tavrine::ui::toGbk;

bool hasColours(const QPlainTextEdit& edit) {
    for (QTextBlock b = edit.document()->begin(); b.isValid(); b = b.next())
        if (!b.layout()->formats().isEmpty()) return true;
    return false;
}

// 200 numbered lines, then one that holds the hit: far below what the box shows at first.
std::string longCode() {
    std::string code;
    for (int i = 0; i < 200; ++i) code += "第" + std::to_string(i) + "行 ' 备注\r\n";
    return code + "末尾 target 尾";
}

class ComfortWindowTest : public ::testing::Test {
  protected:
    void TearDown() override {
        if (m_program) m_program->window.close();
    }

    // The store holds `notation` and the settings file `utf8Ini`; the root is selected.
    tavrine::ui::MainWindow& open(const std::string& notation, const std::string& utf8Ini = {}) {
        if (!notation.empty()) {
            EXPECT_TRUE(
                tavrine::testing::TreeNotation::writeStore(m_dir.file("Tavrine.edb"), notation));
        }
        if (!utf8Ini.empty()) tavrine::testing::writeFile(m_dir.file("Tavrine.ini"), gbk(utf8Ini));
        m_program = std::make_unique<tavrine::testing::ProgramWindow>(m_dir.path());
        m_program->window.show();
        m_program->window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&m_program->window));
        return m_program->window;
    }
    void reopen() {
        m_program->window.close();
        m_program.reset();
        open({});
    }
    AppState& state() { return m_program->shell.state(); }
    QPlainTextEdit* editBox() {
        return m_program->window.findChild<QPlainTextEdit*>(QStringLiteral("编辑框"));
    }
    QTreeView* tree() { return m_program->window.findChild<QTreeView*>(QStringLiteral("树型框")); }
    QAction* colouringItem() {
        return m_program->window.findChild<QAction*>(QStringLiteral("&H.代码着色       Ctrl + H"));
    }
    tavrine::ui::NodeTreeModel& model() {
        return m_program->window.findChild<tavrine::ui::NodeTreeView*>()->nodeModel();
    }
    // Where a drag over item `index` is: its middle is onto it, its top edge before it.
    QPoint onItem(int index) { return tree()->visualRect(model().indexOf(index)).center(); }
    QPoint beforeItem(int index) {
        return tree()->visualRect(model().indexOf(index)).topLeft() + QPoint(20, 1);
    }
    // A drag of `data` that enters the tree at `at` and rests there, dropped when `drop`; what the
    // tree answered, and the action it took (IgnoreAction when it refused). The drop is made
    // once the events after it have run, as after the toolkit's own drag.
    Qt::DropAction drag(const QMimeData& data, QPoint at, Qt::DropActions offered, bool drop) {
        QWidget* viewport = tree()->viewport();
        QDragEnterEvent enter(at, offered, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &enter);
        QDragMoveEvent move(at, offered, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
        if (!move.isAccepted()) return Qt::IgnoreAction;
        if (!drop) return move.dropAction();
        QDropEvent dropped(at, offered, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &dropped);
        QApplication::processEvents();
        return dropped.isAccepted() ? dropped.dropAction() : Qt::IgnoreAction;
    }
    std::unique_ptr<QMimeData> branchOf(int index) {
        return std::unique_ptr<QMimeData>(model().mimeData({model().indexOf(index)}));
    }
    std::string storedCode(int index) { return stored(index, tavrine::store::field::Code); }
    std::string stored(int index, int field) {
        return state().library.store.records().textAt(state().library.tree.value(index), field).value_or("");
    }
    // The in-place editor opened on item `index`, with `typed` in place of its name.
    QLineEdit* editName(int index, const QString& typed) {
        state().library.tree.setSelected(index);
        m_program->desktop.window().beginLabelEdit(index);
        auto* editor = qobject_cast<QLineEdit*>(tree()->indexWidget(tree()->currentIndex()));
        if (!editor) return nullptr;
        editor->selectAll();
        QTest::keyClicks(editor, typed);
        return editor;
    }
    // The pop-up menu that `press` opens, closed again: its name and its top left corner.
    std::pair<QString, QPoint> menuOpenedBy(const std::function<void()>& press) {
        std::pair<QString, QPoint> seen;
        QTimer::singleShot(0, [&seen] {
            if (QWidget* popup = QApplication::activePopupWidget()) {
                seen = {popup->objectName(), popup->pos()};
                popup->close();
            }
        });
        press();
        QApplication::processEvents();
        return seen;
    }

    tavrine::testing::TempDir m_dir;
    std::unique_ptr<tavrine::testing::ProgramWindow> m_program;
};

// The menu item is checkable, starts checked and is remembered across a restart, and Ctrl+H in
// the tree does the same; the text is never touched by it. A text with a non-breaking blank would
// come back from the box with a plain blank in its place, so any echo of the recolouring would
// change what is stored.
TEST_F(ComfortWindowTest, TheMenuItemSwitchesTheColoursAndTheTextStaysAsItIs) {
    open("@+(A=x ＝ “a\u00A0b” ' 备注,B=y)");
    state().library.tree.setSelected(1);
    QAction* item = colouringItem();
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->isCheckable());
    EXPECT_TRUE(item->isChecked());
    EXPECT_TRUE(hasColours(*editBox()));

    item->trigger();
    EXPECT_FALSE(item->isChecked());
    EXPECT_FALSE(hasColours(*editBox()));
    EXPECT_EQ(state().library.settings.read(gbk("显示"), gbk("代码着色")), gbk("假"));
    item->trigger();
    EXPECT_TRUE(item->isChecked());
    EXPECT_TRUE(hasColours(*editBox()));
    item->trigger();

    state().library.tree.setSelected(2);  // writes the text page back, if it had changed
    EXPECT_EQ(storedCode(1), gbk("x ＝ “a\u00A0b” ' 备注"));
    EXPECT_EQ(state().history.undoable(), nullptr);

    reopen();
    EXPECT_FALSE(colouringItem()->isChecked());
    state().library.tree.setSelected(1);
    EXPECT_FALSE(hasColours(*editBox()));
    tree()->setFocus();
    QTest::keyClick(tree(), Qt::Key_H, Qt::ControlModifier);  // the same from the keyboard
    EXPECT_TRUE(colouringItem()->isChecked());
    EXPECT_TRUE(hasColours(*editBox()));
}

TEST_F(ComfortWindowTest, FindNextSelectsAHitInTheCodeAndScrollsItIntoView) {
    open("@+(长=" + longCode() + ",target名=无)");
    tavrine::search::FindSettings& f = state().find.settings;
    f.target = 1;  // code
    f.content = "target";
    tree()->setFocus();
    QTest::keyClick(tree(), Qt::Key_F3);
    ASSERT_EQ(state().library.tree.selected(), 1);
    QPlainTextEdit* box = editBox();
    const QTextCursor cursor = box->textCursor();
    EXPECT_EQ(cursor.selectedText(), QStringLiteral("target"));
    EXPECT_EQ(cursor.block().blockNumber(), 200);
    EXPECT_GT(box->verticalScrollBar()->value(), 0);
    EXPECT_TRUE(box->viewport()->rect().contains(box->cursorRect()));
    EXPECT_EQ(QApplication::focusWidget(), tree());  // F3 goes on from the tree

    f.target = 2;  // names and code: the next node's name holds the text
    QTest::keyClick(tree(), Qt::Key_F3);
    ASSERT_EQ(state().library.tree.selected(), 2);
    EXPECT_FALSE(box->textCursor().hasSelection());
}

// Root 0 → {目标 1, B 2 → B1 3}.
TEST_F(ComfortWindowTest, ABranchDraggedOntoAFolderMovesIntoItAndIsThereAfterARestart) {
    open("@+(F:目标,B+(F:B1))");
    EXPECT_EQ(branchOf(0), nullptr);  // the root is never dragged
    EXPECT_EQ(drag(*branchOf(2), onItem(3), Qt::MoveAction, false), Qt::IgnoreAction);
    EXPECT_EQ(drag(*branchOf(2), beforeItem(0), Qt::MoveAction, false), Qt::IgnoreAction);

    EXPECT_EQ(drag(*branchOf(2), onItem(1), Qt::MoveAction, true), Qt::MoveAction);
    const tavrine::tree::NodeTree& t = state().library.tree;
    ASSERT_EQ(t.count(), 4);
    EXPECT_EQ(t.parent(2), 1);
    EXPECT_EQ(t.text(2), "B");
    EXPECT_EQ(t.selected(), 2);
    EXPECT_TRUE(t.isExpanded(2));
    EXPECT_EQ(model().treeIndexOf(tree()->currentIndex()), 2);

    EXPECT_EQ(drag(*branchOf(3), beforeItem(1), Qt::MoveAction, true), Qt::MoveAction);
    EXPECT_EQ(t.text(1), "B1");
    reopen();
    EXPECT_EQ(state().library.tree.text(1), "B1");
    EXPECT_EQ(state().library.tree.text(3), "B");
    EXPECT_EQ(state().library.tree.parent(3), 2);
}

// Text offered for a move, as an editor offers its selection, is taken as a copy, so its source
// keeps it.
TEST_F(ComfortWindowTest, TextDroppedFromAnotherProgramBecomesANewNodeAndStaysWithItsSource) {
    open("@+(F:目标,A)");
    QMimeData text;
    text.setText(QStringLiteral(".子程序 拖入\n返回 (1)"));
    EXPECT_EQ(drag(text, onItem(1), Qt::CopyAction | Qt::MoveAction, true), Qt::CopyAction);
    const tavrine::tree::NodeTree& t = state().library.tree;
    ASSERT_EQ(t.count(), 4);
    EXPECT_EQ(t.parent(2), 1);
    EXPECT_EQ(t.text(2), gbk("拖入"));
    EXPECT_EQ(storedCode(2), gbk(".子程序 拖入\r\n返回 (1)"));

    QMimeData empty;
    empty.setText(QString());
    EXPECT_EQ(drag(empty, onItem(1), Qt::CopyAction, false), Qt::IgnoreAction);
    // A source that would only let it go as a move keeps it: the drop is refused.
    EXPECT_EQ(drag(text, onItem(1), Qt::MoveAction, true), Qt::IgnoreAction);
    EXPECT_EQ(t.count(), 4);
}

// A command key typed into the name editor stores the typed name as Enter would and then runs
// its command, which sees the new name; the editor's own editing keys and other keys stay the
// name's. Each row types "renamed " and the key's name, with the key's name selected.
TEST_F(ComfortWindowTest, ACommandKeyInTheNameEditorStoresTheNameAndThenRunsItsCommand) {
    struct EditorKeyCase {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool endsEdit;
        const char* storedName;
        std::function<bool(AppState&)> ran;
    };
    open("@+(A,B)");
    const bool colouring = state().textPage.codeColouring;
    const std::string codeBefore = storedCode(1);
    const int nodesBefore = state().library.tree.count();
    QClipboard* clipboard = QGuiApplication::clipboard();
    const EditorKeyCase cases[] = {
        {"Ctrl+T", Qt::Key_T, Qt::ControlModifier, true, "renamed Ctrl+T",
         [](AppState& s) {
             return s.clipArea.count() == 1 && s.clipArea.entry(0).text == "renamed Ctrl+T";
         }},
        {"Ctrl+H", Qt::Key_H, Qt::ControlModifier, true, "renamed Ctrl+H",
         [colouring](AppState& s) { return s.textPage.codeColouring != colouring; }},
        {"Alt+Up", Qt::Key_Up, Qt::AltModifier, true, "renamed Alt+Up",
         [](AppState& s) { return s.library.tree.selected() == 0; }},
        {"Ctrl+Down", Qt::Key_Down, Qt::ControlModifier, true, "renamed Ctrl+Down",
         [](AppState& s) { return s.library.tree.selected() == 2; }},
        {"Ctrl+V", Qt::Key_V, Qt::ControlModifier, false, "renamed .子程序 PASTED",
         [this, &codeBefore](AppState&) { return storedCode(1) == codeBefore; }},
        {"Ctrl+C", Qt::Key_C, Qt::ControlModifier, false, "renamed Ctrl+C",
         [clipboard](AppState&) { return clipboard->text() == QStringLiteral("Ctrl+C"); }},
        {"Alt+0", Qt::Key_0, Qt::AltModifier, true, "renamed Alt+0",
         [nodesBefore](AppState& s) { return s.library.tree.count() == nodesBefore + 1; }},
    };
    for (const EditorKeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        clipboard->setText(QStringLiteral(".子程序 PASTED"));
        const QString keyName = QString::fromLatin1(c.name);
        const QPointer<QLineEdit> editor = editName(1, QStringLiteral("renamed ") + keyName);
        ASSERT_NE(editor, nullptr);
        editor->setSelection(editor->text().size() - keyName.size(), keyName.size());
        QTest::keyClick(editor, c.key, c.modifiers);
        EXPECT_EQ(!editor || !editor->isVisible(), c.endsEdit);
        if (editor && editor->isVisible()) {
            QTest::keyClick(editor, Qt::Key_Return);
            QApplication::processEvents();  // Enter ends the edit once the editor has had the key
        }
        EXPECT_EQ(state().library.tree.text(1), toGbk(QString::fromUtf8(c.storedName)));
        EXPECT_EQ(stored(1, tavrine::store::field::Name), toGbk(QString::fromUtf8(c.storedName)));
        EXPECT_TRUE(c.ran(state()));
    }

    // A digit and Shift with an arrow edit the name; the tree makes no node of them.
    const int nodes = state().library.tree.count();
    QLineEdit* editor = editName(1, QStringLiteral("name"));
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_2);
    QTest::keyClick(editor, Qt::Key_Left, Qt::ShiftModifier);
    QTest::keyClick(editor, Qt::Key_3);
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();  // Enter ends the edit once the editor has had the key
    EXPECT_EQ(state().library.tree.count(), nodes);
    EXPECT_EQ(stored(1, tavrine::store::field::Name), "name3");
}

// Shift+F10 and the context-menu key open "&W.文件" just below the selected item.
TEST_F(ComfortWindowTest, ShiftF10AndTheMenuKeyOpenTheFileMenuAtTheSelectedItem) {
    open("@+(A,B,C)");
    state().library.tree.setSelected(2);
    tree()->setFocus();
    const QRect item = tree()->visualRect(tree()->currentIndex());
    const QPoint below = tree()->viewport()->mapToGlobal(item.topLeft()) + QPoint(3, item.height());
    for (const auto& [key, modifiers] : {std::pair{Qt::Key_F10, Qt::ShiftModifier},
                                         std::pair{Qt::Key_Menu, Qt::NoModifier}}) {
        SCOPED_TRACE(key);
        const auto [menu, at] = menuOpenedBy([&] { QTest::keyClick(tree(), key, modifiers); });
        EXPECT_EQ(menu, QStringLiteral("&W.文件"));
        EXPECT_EQ(at, below);
    }
    EXPECT_EQ(state().library.tree.selected(), 2);
}

}  // namespace
