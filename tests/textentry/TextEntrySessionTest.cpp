/*
 * Drives a text entry session through its events on a scripted window and checks the calls it
 * makes, the text it holds, the accepted flag and the result. A test scripts the answers in
 * `window`, calls open() to build and show a session, sends events, and reads the result through
 * closeAndResult(). The fixture reuses one window for every session, and open() clears only the
 * list of call names, so loops that count messages or dialogs reset the whole window first.
 */
#include "textentry/TextEntrySession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "FakeTextEntryWindow.h"
#include "support/TempDir.h"
#include "text/Gbk.h"

namespace tavrine {
namespace {

using Calls = std::vector<std::string>;

const std::string kYiGbk = "\xD2\xD7\xD3\xEF\xD1\xD4";  // 易语言 in GBK

std::string gbk(const char* utf8) { return text::utf8ToGbk(utf8); }

class TextEntrySessionTest : public ::testing::Test {
protected:
    // Opens a window on `initialText` and forgets what opening it showed.
    void open(const std::string& initialText, const std::string& prompt = "Prompt:") {
        // Replaces the session of an earlier open() in the same test, so a loop can start each
        // round with fresh session state on the same window.
        session = std::make_unique<textentry::TextEntrySession>(
            textentry::TextEntryRequest{prompt, gbk("输入："), initialText}, window);
        session->OnCreated();
        // Only the call names go. The initial text stays in shownTexts, which is why tests count
        // one shown text before any event has changed it.
        window.calls.clear();
    }
    // What the window gives back after it has closed.
    std::string closeAndResult() {
        // The destroy event goes first, so the result is the one that is left once the window has
        // gone.
        session->OnDestroyed();
        return session->resultText();
    }

    // Declared before the session, so it is destroyed after it: the session works on this very
    // object and must not outlive it.
    testing::FakeTextEntryWindow window;
    testing::TempDir dir;
    std::unique_ptr<textentry::TextEntrySession> session;
};

TEST_F(TextEntrySessionTest, CreatedShowsTheInitialTextNotAccepted) {
    open("start");
    EXPECT_EQ(window.shownTexts, Calls{"start"});
    EXPECT_EQ(session->inputText(), "start");
    EXPECT_FALSE(session->accepted());
}

TEST_F(TextEntrySessionTest, AcceptWithoutChangesGivesTheInitialTextByteExact) {
    // The box stores line breaks its own way; an untouched text still comes back as given.
    window.lineFeedsBecomeCrLf = true;
    // The last two texts hold a lone LF, which the box shows as CR LF. A session that answered
    // with the shown text would give them back one byte longer.
    const std::string initials[] = {"", "plain", "line one\r\nline two\nlone feed", kYiGbk + "\n"};
    for (const std::string& initial : initials) {
        open(initial);
        session->OnAccept();
        // Accepting only asks the window to close; the result is read after the destroy event.
        EXPECT_EQ(window.calls, Calls{"closeWindow"});
        EXPECT_TRUE(session->accepted());
        EXPECT_EQ(closeAndResult(), initial);
    }
}

TEST_F(TextEntrySessionTest, AcceptAfterEditingGivesTheEditedText) {
    open(kYiGbk + "\r\nb");
    session->OnTextEdited(kYiGbk + "\r\nbc");
    session->OnAccept();
    EXPECT_EQ(closeAndResult(), kYiGbk + "\r\nbc");
}

TEST_F(TextEntrySessionTest, CancelAfterEditingClosesWithoutAQuestion) {
    open("text");
    session->OnTextEdited("text!");
    session->OnCancel();
    EXPECT_EQ(window.calls, Calls{"closeWindow"});
    EXPECT_FALSE(session->accepted());
    // A cancelled window gives an empty result, not the initial text.
    EXPECT_EQ(closeAndResult(), "");
}

TEST_F(TextEntrySessionTest, CloseBoxAsksOnlyWhenTheTextDiffers) {
    struct Case {
        const char* name;
        std::vector<std::string> edits;
        std::deque<platform::MessageAnswer> answers;
        bool mayClose;
        bool asked;
    };
    // "edited back" passes through "textx" and returns to "text": what counts is the current text
    // against the shown one, not whether an edit ever happened.
    const Case cases[] = {
        {"untouched", {}, {}, true, false},
        {"edited, No", {"text more"}, {platform::MessageAnswer::No}, false, true},
        {"edited, Yes", {"text more"}, {platform::MessageAnswer::Yes}, true, true},
        {"edited back", {"textx", "text"}, {}, true, false},
        {"case differs", {"Text"}, {platform::MessageAnswer::Yes}, true, true},
        {"emptied", {""}, {platform::MessageAnswer::No}, false, true},
    };
    for (const Case& c : cases) {
        // Clears the messages of the previous round, which would otherwise add up and break the
        // count below. It also drops answers that were not used.
        window = {};
        window.answers = c.answers;
        open("text");
        for (const std::string& edit : c.edits) session->OnTextEdited(edit);
        EXPECT_EQ(session->OnCloseBox(), c.mayClose) << c.name;
        // Stops the test on a wrong count, so messages[0] is not read from an empty list.
        ASSERT_EQ(window.messages.size(), c.asked ? 1u : 0u) << c.name;
        if (c.asked) {
            EXPECT_EQ(window.messages[0].text, gbk("您已经对文档做了修改，请问真的要放弃吗？"));
            EXPECT_EQ(window.messages[0].buttons, platform::MessageButtons::YesNo);
            EXPECT_EQ(window.messages[0].icon, platform::MessageIcon::Question);
        }
        // The close box never closes by itself: the window does when it may.
        EXPECT_EQ(std::count(window.calls.begin(), window.calls.end(), "closeWindow"), 0);
        // Asking changes nothing in the text, whichever answer is given: the last edit is still
        // there.
        EXPECT_EQ(session->inputText(), c.edits.empty() ? "text" : c.edits.back()) << c.name;
    }
}

TEST_F(TextEntrySessionTest, CloseBoxAnsweredYesIsNotAcceptedAndGivesNothing) {
    // Can be scripted before open(), which leaves the answers alone.
    window.answers = {platform::MessageAnswer::Yes};
    open("text");
    session->OnTextEdited("text more");
    ASSERT_TRUE(session->OnCloseBox());
    EXPECT_FALSE(session->accepted());
    EXPECT_EQ(closeAndResult(), "");
}

TEST_F(TextEntrySessionTest, CloseBoxComparesWithTheTextAsTheBoxShowedIt) {
    window.lineFeedsBecomeCrLf = true;
    open("a\nb");
    // The box showed "a\nb" as "a\r\nb", and this edit reports just those bytes. Compared with the
    // initial text it would differ by one CR and raise a question about a change the user never
    // made.
    session->OnTextEdited("a\r\nb");
    EXPECT_TRUE(session->OnCloseBox());
    EXPECT_TRUE(window.messages.empty());
}

TEST_F(TextEntrySessionTest, CtrlAloneWithFourKeysActsAndConsumesThem) {
    struct Case {
        const char* name;
        platform::Key key;
        bool ctrl, shift, alt;
        bool acted;
        Calls calls;
    };
    // Ctrl+S and Ctrl+O count as acted although the window has no file answer and so cancels both
    // dialogs: the key is consumed by its combination, not by the success of the action. Shift or
    // Alt on top of Ctrl turns all of it off.
    const Case cases[] = {
        {"Ctrl+A", platform::Key::A, true, false, false, true, {"selectAllInput"}},
        {"Ctrl+S", platform::Key::S, true, false, false, true, {"chooseFileToSave"}},
        {"Ctrl+O", platform::Key::O, true, false, false, true, {"chooseFileToOpen"}},
        {"Ctrl+Enter", platform::Key::Enter, true, false, false, true, {"closeWindow"}},
        {"Ctrl+Shift+S", platform::Key::S, true, true, false, false, {}},
        {"Ctrl+Alt+S", platform::Key::S, true, false, true, false, {}},
        {"Ctrl+Shift+Enter", platform::Key::Enter, true, true, false, false, {}},
        {"Ctrl+Shift+Alt+O", platform::Key::O, true, true, true, false, {}},
        {"Alt+A", platform::Key::A, false, false, true, false, {}},
        {"S", platform::Key::S, false, false, false, false, {}},
        {"Enter", platform::Key::Enter, false, false, false, false, {}},
        {"Ctrl+B", platform::Key::B, true, false, false, false, {}},
        {"Ctrl+Delete", platform::Key::Delete, true, false, false, false, {}},
    };
    for (const Case& c : cases) {
        open("text");
        EXPECT_EQ(session->OnInputKey(c.key, c.ctrl, c.shift, c.alt), c.acted) << c.name;
        EXPECT_EQ(window.calls, c.calls) << c.name;
        // Of all the rows only Ctrl+Enter accepts; the other keys that act leave the window open
        // and not accepted.
        EXPECT_EQ(session->accepted(), c.key == platform::Key::Enter && c.acted) << c.name;
    }
}

TEST_F(TextEntrySessionTest, FileNamesAreAddedOnLinesOfTheirOwn) {
    struct Case {
        std::string initial;
        std::vector<std::string> picked;
        std::string text;
    };
    // The separator does not depend on how the text ends: "text\r\n" gets a further CR LF, which
    // leaves an empty line before the name.
    const Case cases[] = {
        {"", {"/data/a.txt", "/data/" + kYiGbk + "/b.e", "/c"},
         "/data/a.txt\r\n/data/" + kYiGbk + "/b.e\r\n/c"},
        {"text", {"/x"}, "text\r\n/x"},
        {"text\r\n", {"/x"}, "text\r\n\r\n/x"},
        {"text", {}, "text"},  // cancelled
    };
    for (const Case& c : cases) {
        window = {};
        window.fileNamesAnswer = c.picked;
        open(c.initial);
        session->OnAddFileNames();
        EXPECT_EQ(session->inputText(), c.text) << c.initial;
        // One text was shown by open(). A pick shows the joined text as a second one, while a
        // cancelled dialog does not touch the box.
        EXPECT_EQ(window.shownTexts.size(), c.picked.empty() ? 1u : 2u) << c.initial;
        ASSERT_EQ(window.fileDialogs.size(), 1u);
        EXPECT_EQ(window.fileDialogs[0],
                  (textentry::FileDialogSpec{gbk("请选择文件名（允许多个连选）："),
                                  {{gbk("全部文件"), "*.*"}, {gbk("TXT文件"), "*.txt"}},
                                  ""}));
    }
}

TEST_F(TextEntrySessionTest, AddedFileNamesFollowTheEditsAndCountAsAChange) {
    window.fileNamesAnswer = {"/x"};
    open("");
    session->OnTextEdited("typed");
    // The scripted window does not report a shown text back as an edit, so the session itself has
    // to note the new text as a change. Otherwise accepting would give the empty initial text.
    session->OnAddFileNames();
    EXPECT_EQ(window.shownTexts.back(), "typed\r\n/x");
    session->OnAccept();
    EXPECT_EQ(closeAndResult(), "typed\r\n/x");
}

// The dialog expected for both loading and saving, where only the title differs. The title must
// already be GBK; the filter names are converted here.
textentry::FileDialogSpec textFileDialog(const std::string& title) {
    return {title, {{gbk("Win文本(*.txt)"), "*.txt"}, {gbk("所有文档(*.*)"), "*.*"}}, "txt"};
}

TEST_F(TextEntrySessionTest, LoadDecodesTheChosenFile) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string text;
    };
    // The literal "a\x80\xFF" "b" is split because a hex escape takes every hex digit that
    // follows, and b is one. The empty file matters too: it replaces "old" with nothing, unlike a
    // cancelled dialog.
    const Case cases[] = {
        {"UTF-8 with its mark", "\xEF\xBB\xBF易语言\r\nabc", kYiGbk + "\r\nabc"},
        {"GBK up to a zero byte", kYiGbk + "\r\nabc" + std::string("\0tail", 5),
         kYiGbk + "\r\nabc"},
        {"invalid GBK as bytes", "a\x80\xFF" "b", "a\x80\xFF" "b"},
        {"empty", "", ""},
    };
    for (const Case& c : cases) {
        window = {};
        const std::string path = dir.file("in.txt");
        testing::writeFile(path, c.bytes);
        window.openAnswer = path;
        open("old");
        session->OnLoad();
        EXPECT_EQ(session->inputText(), c.text) << c.name;
        EXPECT_EQ(window.shownTexts.back(), c.text) << c.name;
        ASSERT_EQ(window.fileDialogs.size(), 1u);
        EXPECT_EQ(window.fileDialogs[0], textFileDialog(gbk("读入文本：")));
    }
}

TEST_F(TextEntrySessionTest, LoadCancelledOrUnreadableKeepsTheText) {
    open("old");
    session->OnTextEdited("old, edited");
    // No file answer is set yet, so this first load is cancelled; the second one gets a path that
    // does not exist.
    session->OnLoad();
    window.openAnswer = dir.file("missing.txt");
    session->OnLoad();
    // The full list also proves that neither case shows a message or puts a text into the box
    // again.
    EXPECT_EQ(window.calls, (Calls{"chooseFileToOpen", "chooseFileToOpen"}));
    EXPECT_EQ(session->inputText(), "old, edited");
}

TEST_F(TextEntrySessionTest, SaveWritesTheBytesAndReportsSuccess) {
    const std::string path = dir.file("out.txt");
    // These 26 bytes are longer than the 14 written below, so a save that did not cut the file
    // would leave a tail behind.
    testing::writeFile(path, "old content that is longer");
    window.saveAnswer = path;
    open(kYiGbk + "\r\nsecond");
    session->OnSave();
    EXPECT_EQ(testing::readFile(path), kYiGbk + "\r\nsecond");
    ASSERT_EQ(window.fileDialogs.size(), 1u);
    EXPECT_EQ(window.fileDialogs[0], textFileDialog(gbk("另存编辑框中的文本数据到文件：")));
    ASSERT_EQ(window.messages.size(), 1u);
    EXPECT_EQ(window.messages[0].text, gbk("写出成功！"));
    EXPECT_EQ(window.messages[0].buttons, platform::MessageButtons::Ok);
    EXPECT_EQ(window.messages[0].icon, platform::MessageIcon::Information);
}

TEST_F(TextEntrySessionTest, FailedSaveIsReportedAndKeepsWindowAndText) {
    // The dialog succeeds and the write fails, because the parent directory does not exist.
    window.saveAnswer = dir.file("missing/dir/out.txt");
    open("text");
    session->OnTextEdited("text!");
    session->OnSave();
    EXPECT_EQ(window.calls, (Calls{"chooseFileToSave", "showMessage"}));
    EXPECT_EQ(window.messages[0].text, gbk("写出失败！"));
    // Failure carries the same icon as success; only the text tells them apart.
    EXPECT_EQ(window.messages[0].icon, platform::MessageIcon::Information);
    EXPECT_EQ(session->inputText(), "text!");
    EXPECT_FALSE(session->accepted());
}

TEST_F(TextEntrySessionTest, CancelledSaveDoesNothing) {
    open("text");
    session->OnSave();
    // No message follows, since nothing was written that could be reported.
    EXPECT_EQ(window.calls, Calls{"chooseFileToSave"});
}

TEST_F(TextEntrySessionTest, LayoutFollowsTheRequestsPrompt) {
    open("", std::string(100, 'x'));
    // The prompt gets 260 - 10 = 250 pixels. Its 100 characters take 6 pixels each, 600 in all, so
    // it wraps into three lines of 12 pixels, and the input starts 7 pixels below: 4 + 36 + 7 =
    // 47.
    const textentry::TextEntryLayout wrapped = session->layout(260, 300);
    EXPECT_EQ(wrapped.prompt, (platform::Rect{5, 4, 250, 36}));
    EXPECT_EQ(wrapped.input.top, 4 + 43);
    open("", "");
    EXPECT_FALSE(session->layout(484, 342).promptVisible);
    EXPECT_EQ(session->layout(484, 342).input.top, 7);
}

}  // namespace
}  // namespace tavrine
