#include "ui/TextEntryWindow.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

#include "ScriptedDialogs.h"
#include "support/TempDir.h"
#include "text/Gbk.h"
#include "ui/QtText.h"

namespace tavrine {
namespace {

const std::string kYiGbk = "\xD2\xD7\xD3\xEF\xD1\xD4";  // 易语言 in GBK

textentry::TextEntryRequest request(const std::string& initialText, const std::string& prompt = "Prompt:") {
    return {prompt, text::utf8ToGbk("输入："), initialText};
}

class TextEntryWindowTest : public ::testing::Test {
protected:
    void open(const textentry::TextEntryRequest& r) {
        window = std::make_unique<ui::TextEntryWindow>(r, dialogs);
        window->show();
    }
    template <typename T>
    T* control(const char* name) {
        return window->findChild<T*>(QString::fromUtf8(name));
    }
    QPlainTextEdit* input() { return control<QPlainTextEdit>("编辑框输入区"); }
    void click(const char* name, Qt::MouseButton button = Qt::LeftButton) {
        QTest::mouseClick(control<QPushButton>(name), button);
    }
    void ctrlKey(Qt::Key key) { QTest::keyClick(input(), key, Qt::ControlModifier); }
    void type(const char* text) {
        input()->moveCursor(QTextCursor::End);
        QTest::keyClicks(input(), QString::fromUtf8(text));
    }

    testing::ScriptedDialogs dialogs;
    testing::TempDir dir;
    std::unique_ptr<ui::TextEntryWindow> window;
};

TEST_F(TextEntryWindowTest, ControlsCarryTheirNamesCaptionsAndDesignSize) {
    open(request("start"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("输入："));
    EXPECT_TRUE(window->isModal());
    EXPECT_EQ(window->size(), QSize(484, 342));
    EXPECT_EQ(control<QLabel>("编辑框提示")->text(), QStringLiteral("Prompt:"));
    EXPECT_EQ(input()->toPlainText(), QStringLiteral("start"));
    ASSERT_NE(control<QWidget>("外形框按钮容器"), nullptr);
    const std::pair<const char*, const char*> buttons[] = {
        {"按钮打开文件", "打开(&D)..."}, {"按钮另存文件", "另存到(&L)..."},
        {"按钮确认", "确认(&1)"}, {"按钮取消", "取消(&2)"}};
    for (const auto& [name, caption] : buttons) {
        QPushButton* button = control<QPushButton>(name);
        ASSERT_NE(button, nullptr) << name;
        EXPECT_EQ(button->text(), QString::fromUtf8(caption));
        EXPECT_EQ(button->parentWidget(), control<QWidget>("外形框按钮容器"));
    }
}

TEST_F(TextEntryWindowTest, ResizeLaysOutFromTheClientSize) {
    open(request("", std::string(100, 'x')));
    window->resize(260, 300);
    // Lets pending resize and layout events run before the geometry is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(control<QLabel>("编辑框提示")->geometry(), QRect(5, 4, 250, 36));
    // The prompt ends at 4 + 36 = 40 and a gap of 7 puts the input at 47. It reaches down to the
    // button container, whose top is 300 - 34 = 266. The width is 260 less 5 on each side.
    EXPECT_EQ(input()->geometry(), QRect(5, 47, 250, 266 - 47));
    EXPECT_EQ(control<QWidget>("外形框按钮容器")->geometry(), QRect(5, 266, 250, 34));
    // Buttons are placed from the right: 162 + 88 = 250 is the container's full width, and the
    // accept button ends at 67 + 90 = 157, 5 before this one.
    EXPECT_EQ(control<QPushButton>("按钮取消")->geometry(), QRect(162, 5, 88, 25));
    EXPECT_EQ(control<QPushButton>("按钮确认")->geometry(), QRect(67, 5, 90, 25));
}

TEST_F(TextEntryWindowTest, LayoutIsInPlaceBeforeTheFirstShow) {
    ui::TextEntryWindow hidden(request("", ""), dialogs);
    EXPECT_FALSE(hidden.findChild<QLabel*>(QStringLiteral("编辑框提示"))->isVisibleTo(&hidden));
    EXPECT_EQ(hidden.findChild<QPlainTextEdit*>(QStringLiteral("编辑框输入区"))->geometry().top(),
              7);
}

TEST_F(TextEntryWindowTest, AcceptWithoutChangesGivesTheInitialTextBack) {
    // Mixed line breaks are lost in the input box, which knows only one kind. Rebuilding the
    // result from the box with CRLF would change the last break, so unchanged text must come back
    // as the original bytes.
    const std::string initial = "line one\r\nline two\nlone feed";
    open(request(initial));
    click("按钮确认");
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(window->wasAccepted());
    EXPECT_EQ(window->resultText(), initial);
}

TEST_F(TextEntryWindowTest, CtrlEnterAcceptsTheEditedTextWithoutALineBreak) {
    open(request(kYiGbk + "\r\nb"));
    type("c");
    ctrlKey(Qt::Key_Return);
    EXPECT_TRUE(window->wasAccepted());
    EXPECT_EQ(window->resultText(), kYiGbk + "\r\nbc");
}

TEST_F(TextEntryWindowTest, CtrlWithTheKeypadEnterAccepts) {
    open(request("text"));
    // Qt reports the keypad's key as Key_Enter, not Key_Return, so it needs its own check.
    QTest::keyClick(input(), Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier);
    EXPECT_TRUE(window->wasAccepted());
    EXPECT_EQ(window->resultText(), "text");
}

TEST_F(TextEntryWindowTest, KeysWithShiftOrAltAreLeftToTheInputBox) {
    open(request("text"));
    QTest::keyClick(input(), Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(input(), Qt::Key_S, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(dialogs.fileDialogs.empty());
}

TEST_F(TextEntryWindowTest, CtrlASelectsTheWholeText) {
    open(request("one\r\ntwo"));
    ctrlKey(Qt::Key_A);
    // QTextCursor gives a line break in a selection as U+2029, not as a line feed.
    EXPECT_EQ(input()->textCursor().selectedText(), QStringLiteral("one\u2029two"));
}

TEST_F(TextEntryWindowTest, CtrlSWritesTheGbkBytesAndReportsSuccess) {
    const std::string path = dir.file("out.txt");
    // The old 26 bytes are longer than the 14 written, so a save that did not truncate the file
    // would leave a tail behind.
    testing::writeFile(path, "old content that is longer");
    dialogs.saveAnswer = QString::fromStdString(path);
    open(request(kYiGbk + "\r\nsecond"));
    ctrlKey(Qt::Key_S);
    EXPECT_EQ(testing::readFile(path), kYiGbk + "\r\nsecond");
    ASSERT_EQ(dialogs.fileDialogs.size(), 1u);
    EXPECT_EQ(dialogs.fileDialogs[0].title, QStringLiteral("另存编辑框中的文本数据到文件："));
    EXPECT_EQ(dialogs.fileDialogs[0].filters,
              QStringList({QStringLiteral("Win文本(*.txt)"), QStringLiteral("所有文档(*.*)")}));
    EXPECT_EQ(dialogs.fileDialogs[0].defaultSuffix, QStringLiteral("txt"));
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("写出成功！"));
    EXPECT_EQ(dialogs.messages[0].icon, QMessageBox::Information);
    EXPECT_TRUE(window->isVisible());
}

TEST_F(TextEntryWindowTest, FailedSaveIsReportedAndKeepsTheWindow) {
    // The directories in this path do not exist, so the file cannot be created.
    dialogs.saveAnswer = QString::fromStdString(dir.file("missing/dir/out.txt"));
    open(request("text"));
    type("!");
    click("按钮另存文件");
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("写出失败！"));
    EXPECT_EQ(dialogs.messages[0].icon, QMessageBox::Information);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->inputText(), "text!");
}

TEST_F(TextEntryWindowTest, CancelledSaveDoesNothing) {
    open(request("text"));
    click("按钮另存文件");
    // The empty saveAnswer counts as a cancel: the file dialog was asked, but neither success nor
    // failure is reported.
    EXPECT_EQ(dialogs.fileDialogs.size(), 1u);
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(TextEntryWindowTest, CloseBoxAfterEditingAnsweredNoKeepsTheEdits) {
    open(request("text"));
    type(" more");
    // Must be set before close(), which asks the question and reads the answer within the call.
    dialogs.answers = {QMessageBox::No};
    window->close();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->inputText(), "text more");
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("您已经对文档做了修改，请问真的要放弃吗？"));
    EXPECT_EQ(dialogs.messages[0].icon, QMessageBox::Question);
    EXPECT_EQ(dialogs.messages[0].buttons, QMessageBox::Yes | QMessageBox::No);
}

TEST_F(TextEntryWindowTest, CloseBoxAfterEditingAnsweredYesDiscards) {
    open(request("text"));
    type(" more");
    dialogs.answers = {QMessageBox::Yes};
    window->close();
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(window->wasAccepted());
    // After a discard the result is empty, not the initial text.
    EXPECT_EQ(window->resultText(), "");
}

TEST_F(TextEntryWindowTest, CloseBoxWithTheTextUnchangedOrRestoredAsksNothing) {
    open(request("text"));
    type("x");
    // The box was edited twice but holds "text" again, so the question depends on comparing the
    // text, not on whether an edit took place.
    QTest::keyClick(input(), Qt::Key_Backspace);
    window->close();
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_FALSE(window->wasAccepted());
}

TEST_F(TextEntryWindowTest, EscapeAsksLikeTheCloseBox) {
    open(request("text"));
    type("x");
    dialogs.answers = {QMessageBox::No};
    // The key is sent to the input box, which has the focus while typing, and must still reach the
    // window's closing logic.
    QTest::keyClick(input(), Qt::Key_Escape);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(dialogs.messages.size(), 1u);
}

TEST_F(TextEntryWindowTest, CancelAfterEditingClosesWithoutAQuestion) {
    open(request("text"));
    type("x");
    // Unlike the close box and Escape, this button discards the edits directly. A question would
    // show up in dialogs.messages.
    click("按钮取消");
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_FALSE(window->wasAccepted());
    EXPECT_EQ(window->resultText(), "");
}

TEST_F(TextEntryWindowTest, RightClickOnOpenAddsThePickedFileNames) {
    const QString a = QStringLiteral("/data/a.txt"), b = QStringLiteral("/data/目录/b.e"),
                  c = QStringLiteral("/c");
    dialogs.openManyAnswer = {a, b, c};
    open(request(""));
    click("按钮打开文件", Qt::RightButton);
    EXPECT_EQ(window->inputText(), ui::toGbk(a + "\r\n" + b + "\r\n" + c));
    ASSERT_EQ(dialogs.fileDialogs.size(), 1u);
    EXPECT_EQ(dialogs.fileDialogs[0].title, QStringLiteral("请选择文件名（允许多个连选）："));
    EXPECT_EQ(dialogs.fileDialogs[0].filters,
              QStringList({QStringLiteral("全部文件 (*.*)"), QStringLiteral("TXT文件 (*.txt)")}));
}

TEST_F(TextEntryWindowTest, FileNamesFollowExistingTextOnANewLine) {
    dialogs.openManyAnswer = {QStringLiteral("/x")};
    open(request("text"));
    click("按钮打开文件", Qt::RightButton);
    // Here the box is not empty, so a line break goes in before the first name.
    EXPECT_EQ(window->inputText(), "text\r\n/x");
}

TEST_F(TextEntryWindowTest, LoadShowsAUtf8FileAsItsText) {
    const std::string path = dir.file("utf8.txt");
    // The first three bytes are the UTF-8 byte order mark, which must not appear in the loaded
    // text.
    testing::writeFile(path, "\xEF\xBB\xBF易语言\r\nabc");
    dialogs.openAnswer = QString::fromStdString(path);
    open(request("old"));
    click("按钮打开文件");
    EXPECT_EQ(input()->toPlainText(), QStringLiteral("易语言\nabc"));
    EXPECT_EQ(window->inputText(), kYiGbk + "\r\nabc");
    ASSERT_EQ(dialogs.fileDialogs.size(), 1u);
    EXPECT_EQ(dialogs.fileDialogs[0].title, QStringLiteral("读入文本："));
    EXPECT_EQ(dialogs.fileDialogs[0].defaultSuffix, QStringLiteral("txt"));
}

TEST_F(TextEntryWindowTest, CtrlOLoadsAGbkFileAsItsBytes) {
    const std::string path = dir.file("gbk.txt");
    // The length 5 covers the NUL and "tail"; without it the string would end at the NUL and be
    // empty. The loaded text stops at that NUL.
    testing::writeFile(path, kYiGbk + "\r\nabc" + std::string("\0tail", 5));
    dialogs.openAnswer = QString::fromStdString(path);
    open(request("old"));
    ctrlKey(Qt::Key_O);
    EXPECT_EQ(input()->toPlainText(), QStringLiteral("易语言\nabc"));
    EXPECT_EQ(window->inputText(), kYiGbk + "\r\nabc");
}

TEST_F(TextEntryWindowTest, LoadCancelledOrUnreadableKeepsTheText) {
    open(request("old"));
    // openAnswer is still empty, so this first try is a cancel; the second picks a file that does
    // not exist.
    click("按钮打开文件");
    dialogs.openAnswer = QString::fromStdString(dir.file("missing.txt"));
    click("按钮打开文件");
    EXPECT_EQ(window->inputText(), "old");
    EXPECT_EQ(dialogs.fileDialogs.size(), 2u);
}

}  // namespace
}  // namespace tavrine
