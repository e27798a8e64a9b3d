/*
 * Drives a clip list through a real list box, the system clipboard and a running shell, and checks
 * that the box and the core's clip area agree. Clicks, keys and menu actions enter through Qt and
 * are then looked for in the core's selection, the box, the clipboard or the fake desktop's
 * records. Core commands go the other way, through the clip list port into the box. Each test
 * starts with 甲, 乙, 丙 and 丁 in rows 0 to 3, none of them put in by hand: they are collected once
 * the port is attached.
 */
#include "ui/ClipListAdapter.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QListWidget>
#include <QMenu>
#include <QTest>

#include <memory>

#include "app/Shell.h"
#include "commands/ClipCommands.h"
#include "support/FakeDesktop.h"
#include "support/TempDir.h"
#include "ui/QtClipListPort.h"
#include "ui/QtText.h"

namespace tavrine::ui {
namespace {

using testing::FakeDesktop;
using testing::gbk;

// The system clipboard, as the shell's clipboard port gives it to the core.
class SystemClipboard : public state::ClipboardPort {
  public:
    // The core works on GBK bytes and Qt on Unicode, so text is converted in both directions here.
    std::string readText() override { return toGbk(QGuiApplication::clipboard()->text()); }
    void writeText(const std::string& text) override {
        QGuiApplication::clipboard()->setText(toQString(text));
    }
};

// A running program with four snippets collected in the clip area, shown by a real list box.
class ClipListAdapterTest : public ::testing::Test {
protected:
    void SetUp() override {
        state::Ports ports = m_desktop.ports();
        // Only the clipboard and the clip list are real; the other four ports stay the fake
        // desktop's, so the tests can read pop-ups and status texts from it.
        m_shell = std::make_unique<app::Shell>(m_dir.path().string(),
                                               state::Ports{.messages = ports.messages,
                                                            .clipboard = m_clipboard,
                                                            .keys = ports.keys,
                                                            .window = ports.window,
                                                            .textEntry = ports.textEntry,
                                                            .clipList = &m_clipListPort});
        m_shell->OnMainWindowCreated();
        // The session, status and clipboard handed over here belong to the shell's state, so the
        // shell must exist first.
        m_adapter = std::make_unique<ClipListAdapter>(&m_list, state().storeSession, state().status,
                                                      state().ports.clipboard);
        // Attaching has to come before collecting, because an entry collected while no list is
        // attached does not show up in the box.
        m_clipListPort.attach(m_list, state().clipArea);
        for (const char* name : {"甲", "乙", "丙", "丁"}) collect(name);
        // Clicks are aimed at item rectangles, so the list needs a size and an exposed window
        // before a test starts.
        m_list.resize(200, 200);
        m_list.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_list));
    }

    state::AppState& state() { return m_shell->state(); }

    // Takes a snippet the way a user does: store a record, hang a node for it under item 0, select
    // it and double-click. For 甲 the stored code is 甲的代码, the text pattern the copy tests expect.
    void collect(const char* utf8Name) {
        store::NodeRecord record;
        record.name = gbk(utf8Name);
        record.icon = 1;
        record.code = gbk(std::string(utf8Name) + "的代码");
        const int recno = state().library.store.addNode(record);
        // The command is given no item, so the new node must be selected before it runs.
        state().library.tree.setSelected(state().library.tree.addItem(0, record.name, 1, 1, recno));
        commands::OnItemDoubleClick(state().storeSession, state().ports.clipList);
    }

    void click(int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
               Qt::MouseButton button = Qt::LeftButton) {
        // The rectangle is in viewport coordinates, which is why the click goes to the viewport
        // and not to the list itself.
        const QPoint at = m_list.visualItemRect(m_list.item(row)).center();
        QTest::mouseClick(m_list.viewport(), button, modifiers, at);
    }

    // Gives one flag per row, the same shape as the clip area's selection, so the two can be
    // compared directly.
    std::vector<bool> listSelection() const {
        std::vector<bool> out;
        for (int row = 0; row < m_list.count(); ++row)
            out.push_back(m_list.item(row)->isSelected());
        return out;
    }

    // Members are destroyed in reverse order: the adapter goes before its list, the list before
    // the shell, and the shell before the ports it was given.
    testing::TempDir m_dir;
    FakeDesktop m_desktop;
    SystemClipboard m_clipboard;
    QtClipListPort m_clipListPort;
    std::unique_ptr<app::Shell> m_shell;
    QListWidget m_list;
    std::unique_ptr<ClipListAdapter> m_adapter;
};

TEST_F(ClipListAdapterTest, ShowsEntriesInOrderAddedWithTheirNames) {
    ASSERT_EQ(m_list.count(), 4);
    EXPECT_EQ(m_list.item(0)->text(), QString::fromUtf8("甲"));
    EXPECT_EQ(m_list.item(3)->text(), QString::fromUtf8("丁"));
    EXPECT_EQ(state().ports.clipList, &m_clipListPort);
}

// The steps build on each other: row 0 is the anchor, Shift extends to rows 0 to 2, Ctrl takes row
// 1 out and then adds row 3, and a plain click leaves row 1 alone.
TEST_F(ClipListAdapterTest, ShiftAndCtrlClicksReachTheCore) {
    click(0);
    EXPECT_EQ(state().clipArea.selection(), (std::vector<bool>{true, false, false, false}));
    click(2, Qt::ShiftModifier);
    EXPECT_EQ(state().clipArea.selection(), (std::vector<bool>{true, true, true, false}));
    click(1, Qt::ControlModifier);
    EXPECT_EQ(state().clipArea.selection(), (std::vector<bool>{true, false, true, false}));
    click(3, Qt::ControlModifier);
    EXPECT_EQ(state().clipArea.selection(), (std::vector<bool>{true, false, true, true}));
    click(1);
    EXPECT_EQ(state().clipArea.selection(), (std::vector<bool>{false, true, false, false}));
}

TEST_F(ClipListAdapterTest, CoreSelectionChangesShowInTheList) {
    click(1);
    // The argument 2 inverts the marks: row 1 alone is selected before, and every row but 1 after.
    commands::setEntrySelection(state().storeSession, state().ports.clipList, 2);
    EXPECT_EQ(listSelection(), (std::vector<bool>{true, false, true, true}));
    EXPECT_EQ(state().clipArea.selection(), listSelection());
}

TEST_F(ClipListAdapterTest, RightButtonOpensClipMenuAndKeepsSelection) {
    click(0);
    click(2, Qt::ControlModifier);
    // Row 1 is not selected, so a right click that selected the row under it would change the
    // result.
    click(1, Qt::NoModifier, Qt::RightButton);
    EXPECT_EQ(state().clipArea.selection(), (std::vector<bool>{true, false, true, false}));
    EXPECT_EQ(listSelection(), state().clipArea.selection());
    ASSERT_EQ(m_desktop.popups.size(), 1u);
    EXPECT_EQ(m_desktop.popups[0].menu, state::MenuId::Clip);
}

TEST_F(ClipListAdapterTest, ClipMenuHasItsEntriesInOrder) {
    QWidget owner;
    QMenu* menu = buildClipMenu(&owner, state().storeSession, state().status,
                                state().ports.clipboard, state().ports.clipList);
    EXPECT_EQ(menu->title(), QString::fromUtf8("&J.剪辑"));
    // Finding the menu by this name shows both that the owner holds it and that its object name
    // equals its title.
    EXPECT_EQ(owner.findChild<QMenu*>(QString::fromUtf8("&J.剪辑")), menu);
    QStringList texts;
    for (QAction* action : menu->actions()) {
        // Separators become "-", so one joined string checks texts, order and grouping together.
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    }
    EXPECT_EQ(texts.join('|'),
              QString::fromUtf8("复制代码|-|移除列表|清空列表|-|选定全部|去选全部|反选全部"));
}

TEST_F(ClipListAdapterTest, CopyCodeFromMenuPutsSelectedCodeOnClipboard) {
    QWidget owner;
    QMenu* menu = buildClipMenu(&owner, state().storeSession, state().status,
                                state().ports.clipboard, state().ports.clipList);
    // A known old text makes sure that a copy which does nothing cannot pass.
    QGuiApplication::clipboard()->setText(QStringLiteral("old"));
    // Row 3 is clicked before row 1, yet 乙 comes first in the result: code is joined in list
    // order, not click order, with an empty line between entries.
    click(3);
    click(1, Qt::ControlModifier);
    auto* copy = menu->findChild<QAction*>(QStringLiteral("clipCopyCode"));
    ASSERT_NE(copy, nullptr);
    copy->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8("乙的代码\r\n\r\n丁的代码"));
    EXPECT_EQ(m_desktop.status[2].text, gbk("已复制。"));
}

// In the list, Ctrl+C is the menu's "复制代码", not the list's copy of the current entry's name.
TEST_F(ClipListAdapterTest, CtrlCInTheListCopiesTheSelectedCode) {
    QGuiApplication::clipboard()->setText(QStringLiteral("old"));
    click(3);
    click(1, Qt::ControlModifier);
    m_list.setFocus();
    QTest::keyClick(&m_list, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8("乙的代码\r\n\r\n丁的代码"));
    EXPECT_EQ(m_desktop.status[2].text, gbk("已复制。"));
    // Copying leaves both entries selected.
    EXPECT_EQ(listSelection(), (std::vector<bool>{false, true, false, true}));
}

TEST_F(ClipListAdapterTest, RemoveFromMenuUpdatesTheList) {
    QWidget owner;
    QMenu* menu = buildClipMenu(&owner, state().storeSession, state().status,
                                state().ports.clipboard, state().ports.clipList);
    // Rows 0 and 2 go, so 乙 and 丁 move up to rows 0 and 1, and neither takes over a removed row's
    // selection.
    click(0);
    click(2, Qt::ControlModifier);
    menu->findChild<QAction*>(QStringLiteral("clipRemoveEntries"))->trigger();
    ASSERT_EQ(m_list.count(), 2);
    EXPECT_EQ(m_list.item(0)->text(), QString::fromUtf8("乙"));
    EXPECT_EQ(m_list.item(1)->text(), QString::fromUtf8("丁"));
    EXPECT_EQ(listSelection(), (std::vector<bool>{false, false}));
    EXPECT_EQ(state().clipArea.selection(), listSelection());
}

// The list goes with its window while the state stays: the port is detached first.
TEST_F(ClipListAdapterTest, ADetachedPortReachesNoList) {
    m_clipListPort.detach();
    EXPECT_FALSE(m_clipListPort.isAttached());
    collect("戊");  // must not reach the list
    // The core still accepts the fifth entry; only the box stays at four.
    EXPECT_EQ(state().clipArea.count(), 5);
    EXPECT_EQ(m_list.count(), 4);
}

}  // namespace
}  // namespace tavrine::ui
