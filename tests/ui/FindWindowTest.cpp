/*
 * Drives the real find window against a shell whose desktop is a fake, and checks its controls,
 * its live editing of the shared find settings and what closing it stores. Each test gets a fresh
 * shell over a temporary directory. Windows are opened either directly or through the commands
 * that reach the desktop's `openFindWindow`, and both ways use the same owner widget, so the tests
 * find the window again as that owner's child. The window and the assertions work on the one
 * `AppState` held by the shell, which must exist before a window is opened.
 */
#include "ui/FindWindow.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <memory>

#include "app/Shell.h"
#include "commands/FindCommands.h"
#include "support/FakeDesktop.h"
#include "support/TempDir.h"
#include "support/TreeNotation.h"

namespace {

using tavrine::testing::gbk;
using tavrine::testing::utf8;

// A desktop whose find window is the real one, owned by a stand-in main window.
class DesktopWithFindWindow : public tavrine::testing::FakeDesktop {
public:
    QWidget owner;
    // Null until `SetUp` has built the shell. `openFindWindow` dereferences it without a check, so
    // no command may open the window earlier.
    tavrine::state::AppState* state = nullptr;
    void openFindWindow(bool modal) override {
        // The base call comes first because a modal open does not return until the window is
        // dismissed.
        FakeDesktop::openFindWindow(modal);
        tavrine::ui::FindWindow::open(state->storeSession, state->status, state->find, &owner,
                                      modal);
    }
};

class FindWindowTest : public ::testing::Test {
protected:
    // The order matters: the shell is built from the desktop's ports, and only then is there a
    // state for the desktop to point at.
    void SetUp() override {
        m_shell = std::make_unique<tavrine::app::Shell>(m_dir.path().string(), m_desktop.ports());
        m_shell->OnMainWindowCreated();
        m_desktop.state = &state();
    }
    // Runs before the fixture's members are destroyed, so a window a test left open closes while
    // the shell state it was opened with still exists.
    void TearDown() override { tavrine::ui::FindWindow::closeFor(&m_desktop.owner); }

    tavrine::state::AppState& state() { return m_shell->state(); }
    // Opens modelessly, so control returns to the test at once. The window is looked up among the
    // owner's children, and the result is null if none is there.
    tavrine::ui::FindWindow* openWindow() {
        tavrine::ui::FindWindow::open(state().storeSession, state().status, state().find,
                                      &m_desktop.owner, false);
        return m_desktop.owner.findChild<tavrine::ui::FindWindow*>();
    }
    // Looks the widget up by object name and type among all descendants. A wrong name or a type
    // that does not match gives null, which most callers dereference directly.
    template <typename T>
    static T* control(QWidget* window, const char* name) {
        return window->findChild<T*>(QString::fromUtf8(name));
    }
    std::string setting(const char* key) {
        return utf8(state().library.settings.read(gbk("查找"), gbk(key), "<none>"));
    }

    // Members are destroyed in reverse order: the shell goes first, then the desktop whose ports
    // it was given, then the directory it was opened on. Keep this order.
    tavrine::testing::TempDir m_dir;
    DesktopWithFindWindow m_desktop;
    std::unique_ptr<tavrine::app::Shell> m_shell;
};

struct ControlCase {
    const char* name;
    const char* caption;
    // Position and size relative to the find window, as x, y, width, height.
    QRect place;
};

TEST_F(FindWindowTest, HasTheControlsOfItsDesign) {
    tavrine::ui::FindWindow* window = openWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("查找"));
    EXPECT_EQ(window->size(), QSize(376, 166));
    EXPECT_EQ(window->parentWidget(), &m_desktop.owner);
    EXPECT_FALSE(window->isModal());
    const ControlCase cases[] = {
        {"标签1", "查找对象：", {8, 8, 60, 20}},          {"选择框项目", "节点(&X)", {80, 8, 64, 20}},
        {"选择框代码", "代码(&D)", {184, 8, 72, 20}},      {"标签3", "查找模式：", {8, 34, 60, 20}},
        {"单选框常规", "常规(&C)", {80, 34, 72, 20}},      {"单选框通配符", "通配符(&T)", {184, 34, 98, 20}},
        {"单选框正则", "正则(&Z)", {281, 34, 72, 20}},     {"标签2", "查找内容：", {8, 60, 60, 20}},
        {"编辑框内容", "", {80, 60, 176, 20}},             {"按钮查找", "查找(&K)", {280, 58, 64, 24}},
        {"标签4", "查找选项：", {8, 88, 60, 20}},          {"选择框区分大小写", "区分大小写(&Q)", {80, 88, 104, 20}},
        {"选择框精确匹配", "精确匹配(&P)", {184, 88, 93, 20}}, {"标签5", "通配正则：", {8, 117, 60, 20}},
        {"选择框匹配多行", "匹配多行(&P)", {80, 117, 104, 20}}, {"选择框全局匹配", "全局匹配(&J)", {184, 117, 93, 20}},
        {"超级链接框1", "关于查找位置", {280, 113, 80, 24}},
    };
    for (const ControlCase& c : cases) {
        QWidget* w = control<QWidget>(window, c.name);
        ASSERT_NE(w, nullptr) << c.name;
        EXPECT_EQ(w->geometry(), c.place) << c.name;
        QString caption;
        if (auto* button = qobject_cast<QAbstractButton*>(w)) caption = button->text();
        // Labels may hold rich text, so tags are stripped before comparing: `<a>x</a>` counts as
        // `x`.
        if (auto* label = qobject_cast<QLabel*>(w)) caption = label->text().remove(QRegularExpression("<[^>]*>"));
        if (auto* edit = qobject_cast<QLineEdit*>(w)) caption = edit->text();
        EXPECT_EQ(caption.toStdString(), c.caption) << c.name;
    }
}

TEST_F(FindWindowTest, ControlsShowTheSettings) {
    // In order: target, mode, content, case sensitive, exact, multi-line, global. Target 1 means
    // code only, and mode 1 means wildcard. The flags alternate so that two neighbouring boxes
    // wired the wrong way round would show.
    state().find.settings = {1, 1, gbk("取*和"), true, false, true, false};
    tavrine::ui::FindWindow* window = openWindow();
    EXPECT_FALSE(control<QCheckBox>(window, "选择框项目")->isChecked());
    EXPECT_TRUE(control<QCheckBox>(window, "选择框代码")->isChecked());
    EXPECT_TRUE(control<QRadioButton>(window, "单选框通配符")->isChecked());
    EXPECT_EQ(control<QLineEdit>(window, "编辑框内容")->text(), QStringLiteral("取*和"));
    EXPECT_TRUE(control<QCheckBox>(window, "选择框区分大小写")->isChecked());
    EXPECT_FALSE(control<QCheckBox>(window, "选择框精确匹配")->isChecked());
    EXPECT_TRUE(control<QCheckBox>(window, "选择框匹配多行")->isChecked());
    EXPECT_FALSE(control<QCheckBox>(window, "选择框全局匹配")->isChecked());
}

TEST_F(FindWindowTest, ControlsEditTheSettingsLive) {
    tavrine::ui::FindWindow* window = openWindow();
    // A reference, not a copy, so each check below sees what the click before it changed.
    const tavrine::search::FindSettings& f = state().find.settings;
    // The window starts with names checked and code clear, which is target 0. Adding code gives 2,
    // both; clearing names then leaves 1, code only. Clearing names first would pass through the
    // state with neither box checked.
    control<QCheckBox>(window, "选择框代码")->click();
    EXPECT_EQ(f.target, 2);
    control<QCheckBox>(window, "选择框项目")->click();
    EXPECT_EQ(f.target, 1);
    control<QRadioButton>(window, "单选框正则")->click();
    EXPECT_EQ(f.mode, 2);
    control<QRadioButton>(window, "单选框通配符")->click();
    EXPECT_EQ(f.mode, 1);
    control<QLineEdit>(window, "编辑框内容")->insert(QStringLiteral("取和"));
    EXPECT_EQ(utf8(f.content), "取和");
    control<QCheckBox>(window, "选择框区分大小写")->click();
    control<QCheckBox>(window, "选择框精确匹配")->click();
    control<QCheckBox>(window, "选择框匹配多行")->click();
    control<QCheckBox>(window, "选择框全局匹配")->click();
    EXPECT_TRUE(f.caseSensitive && f.exactMatch && f.multiLineMatch && f.globalMatch);
    // Nothing reaches the file while the window is open.
    EXPECT_EQ(setting("查找对象"), "<none>");
}

TEST_F(FindWindowTest, BothTargetBoxesClearedReopenWithBothChecked) {
    tavrine::ui::FindWindow* window = openWindow();
    control<QCheckBox>(window, "选择框项目")->click();  // names was checked: now neither
    ASSERT_FALSE(control<QCheckBox>(window, "选择框代码")->isChecked());
    // The state outlives the window, so the second window is built from what the first one left
    // there.
    tavrine::ui::FindWindow::closeFor(&m_desktop.owner);
    window = openWindow();
    EXPECT_TRUE(control<QCheckBox>(window, "选择框项目")->isChecked());
    EXPECT_TRUE(control<QCheckBox>(window, "选择框代码")->isChecked());
}

TEST_F(FindWindowTest, ClosingWritesTheSettings) {
    tavrine::ui::FindWindow* window = openWindow();
    control<QRadioButton>(window, "单选框正则")->click();
    QTest::keyClicks(control<QLineEdit>(window, "编辑框内容"), QStringLiteral("a+"));
    control<QCheckBox>(window, "选择框精确匹配")->click();
    window->close();
    // Closing only schedules the window's deletion, and no event loop runs here to carry it out.
    // Without this flush the owner would still have the child in the next check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(m_desktop.owner.findChild<tavrine::ui::FindWindow*>(), nullptr);
    EXPECT_EQ(setting("查找对象"), "0");
    EXPECT_EQ(setting("查找模式"), "2");
    EXPECT_EQ(setting("查找内容"), "a+");
    // Flags are stored as the words 真 and 假, not as digits.
    EXPECT_EQ(setting("精确匹配"), "真");
    EXPECT_EQ(setting("区分大小写"), "假");
}

TEST_F(FindWindowTest, OpeningAgainBringsTheOpenWindowToTheFront) {
    tavrine::ui::FindWindow* first = openWindow();
    first->showMinimized();
    // Takes the command's route through the window port, with the same owner as the first open, so
    // a second child would show up in the count below.
    tavrine::commands::OpenFindWindow(state().ports.window);
    EXPECT_EQ(m_desktop.owner.findChildren<tavrine::ui::FindWindow*>().size(), 1);
    EXPECT_FALSE(first->isMinimized());
    EXPECT_TRUE(first->isVisible());
}

TEST_F(FindWindowTest, FindNextWithoutContentOpensTheWindowModally) {
    state().find.settings.content.clear();
    bool sawModal = false;
    // Must be queued before the command runs: the modal window blocks inside its own event loop,
    // and the timer fires there. Rejecting the window ends that loop; otherwise the command would
    // never return.
    QTimer::singleShot(0, [&] {
        auto* window = qobject_cast<tavrine::ui::FindWindow*>(QApplication::activeModalWidget());
        sawModal = window && window->isModal() && window->parentWidget() == &m_desktop.owner;
        if (window) window->reject();
    });
    tavrine::commands::FindNextCommand(state().storeSession, state().status, state().find);
    EXPECT_TRUE(sawModal);
    // A single `true` means the window was requested exactly once, and modally.
    EXPECT_EQ(m_desktop.findWindowOpens, std::vector<bool>{true});
    // The modal window has gone and written the settings.
    EXPECT_EQ(m_desktop.owner.findChild<tavrine::ui::FindWindow*>(), nullptr);
    EXPECT_EQ(setting("查找内容"), "");
}

TEST_F(FindWindowTest, FindButtonRunsFindNextAndTheWindowStaysOpen) {
    ASSERT_TRUE(tavrine::testing::TreeNotation::fillStore(state().library.store,
                                                          state().library.tree, "F(甲,乙),丙"));
    // The search runs downwards from the selected item, so it has to start above 乙.
    state().library.tree.setSelected(0);
    tavrine::ui::FindWindow* window = openWindow();
    control<QLineEdit>(window, "编辑框内容")->insert(QStringLiteral("乙"));
    control<QPushButton>(window, "按钮查找")->click();
    EXPECT_EQ(state().library.tree.selected(), 3);
    // The status text counts from one while the tree counts from zero, so index 3 is reported as
    // 4.
    EXPECT_EQ(utf8(m_desktop.status[2].text), "在第 4 条找到：乙");
    EXPECT_TRUE(window->isVisible());
}

TEST_F(FindWindowTest, PressingTheHyperlinkTellsWhereTheSearchStarts) {
    tavrine::ui::FindWindow* window = openWindow();
    // A press alone is sent, with no release: the message has to appear on the press.
    QTest::mousePress(control<QLabel>(window, "超级链接框1"), Qt::LeftButton);
    // Stops the test here if no message came, since the lines below index the first one.
    ASSERT_EQ(m_desktop.messages.size(), 1u);
    EXPECT_EQ(utf8(m_desktop.messages[0].text),
              "这里的查找位置是以当前选定的项目位置为基点的，程序会从此位置向下查找。\r\n"
              "如果想要查找全部，请将顶级父节点选中。");
    EXPECT_EQ(m_desktop.messages[0].icon, tavrine::platform::MessageIcon::Information);
}

}  // namespace
