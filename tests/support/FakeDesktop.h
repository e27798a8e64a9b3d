#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "app/Layout.h"
#include "state/AppState.h"
#include "state/Ports.h"
#include "textentry/TextEntry.h"

namespace tavrine::testing {

// A scripted desktop for core tests: records what the core asked the window to show and answers
// message boxes from a queue. Texts are GBK, as in the core. It is the clip list view of a state
// made with ports whose clipList is the desktop.
class FakeDesktop : public platform::MessagePort,
                    public state::ClipboardPort,
                    public state::KeyStatePort,
                    public state::MainWindowPort,
                    public textentry::TextEntryPort,
                    public state::ClipListPort {
  public:
    struct Message {
        std::string text;
        platform::MessageButtons buttons;
        platform::MessageIcon icon;
    };

    state::Ports ports() { return state::Ports{*this, *this, *this, *this, *this}; }

    // Message boxes: answered from `answers` in order, then with the box's first button;
    // `whileAsked` runs while a box is open (the user taking time, say).
    std::deque<platform::MessageAnswer> answers;
    std::vector<Message> messages;
    std::function<void()> whileAsked;
    platform::MessageAnswer showMessage(const std::string& text, platform::MessageButtons buttons,
                              platform::MessageIcon icon) override;

    std::string clipboard;
    int clipboardWrites = 0;
    std::string readText() override { return clipboard; }
    void writeText(const std::string& text) override {
        clipboard = text;
        ++clipboardWrites;
    }

    bool ctrlHeld = false;
    bool asyncKeyState(state::VirtualKey) override {
        calls.push_back("asyncKeyState");
        return ctrlHeld;
    }

    // What the window shows.
    std::string codeText;
    std::string pageAddress;
    int pageLoads = 0;
    std::array<state::StatusPart, 3> status;
    std::vector<std::string> statusLine;  // every text shown in part 2, the message line, in order
    std::array<int, 3> statusWidth{};
    bool labelEditAllowed = true;
    int focusTreeCalls = 0;
    int currentTab = 0;
    int width = 552, height = 387, toolbar = 28, statusBar = 22;
    bool toolbarVisible = true, statusBarVisible = true, onTop = false;
    state::ControlLayout layout;
    platform::Rect rect = app::LayoutState::kDesignRect;
    state::WindowState state = state::WindowState::Normal;
    bool menuChecked[4] = {true, true, false, true};
    bool keepOnTopPressed = false;
    bool destroyed = false;
    // Every call in order, by name, for tests of sequences.
    std::vector<std::string> calls;

    void showCodeText(const std::string& text) override;
    // Each range selected in the edit box, and whether it colours the code.
    struct CodeRange {
        std::size_t start, length;
        friend bool operator==(const CodeRange&, const CodeRange&) = default;
    };
    std::vector<CodeRange> codeSelections;
    void selectCodeRange(std::size_t start, std::size_t length) override {
        codeSelections.push_back({start, length});
    }
    bool codeColouring = true;
    void setCodeColouring(bool on) override { codeColouring = on; }
    void showPage(const std::string& path, PagePlace place) override;
    // Where each page shown started.
    std::vector<PagePlace> pagePlaces;
    // Each deferred render asked for, by its delay; the test calls OnPageRenderDue itself.
    std::vector<int> renderRequests;
    void renderPageLater(int delayMs) override { renderRequests.push_back(delayMs); }
    void showStatusPart(int part, int picture, const std::string& text) override;
    void setStatusPartWidth(int part, int w) override { statusWidth[static_cast<size_t>(part)] = w; }
    void setLabelEditAllowed(bool allowed) override { labelEditAllowed = allowed; }
    void focusTree() override { ++focusTreeCalls; }
    void setCurrentTab(int index) override {
        currentTab = index;
        calls.push_back("setCurrentTab");
    }
    int clientWidth() override { return width; }
    int clientHeight() override { return height; }
    int toolbarHeight() override { return toolbar; }
    int statusBarHeight() override { return statusBar; }
    void setToolbarVisible(bool v) override {
        toolbarVisible = v;
        calls.push_back("setToolbarVisible");
    }
    void setStatusBarVisible(bool v) override {
        statusBarVisible = v;
        calls.push_back("setStatusBarVisible");
    }
    void placeControls(const state::ControlLayout& l) override {
        layout = l;
        calls.push_back("placeControls");
    }
    platform::Rect windowRect() override { return rect; }
    void setWindowRect(const platform::Rect& r) override {
        rect = r;
        calls.push_back("setWindowRect");
    }
    state::WindowState windowState() override { return state; }
    void setWindowState(state::WindowState s) override {
        state = s;
        calls.push_back("setWindowState");
    }
    void setAlwaysOnTop(bool v) override {
        onTop = v;
        calls.push_back("setAlwaysOnTop");
    }
    void setMenuChecked(LayoutItem item, bool checked) override {
        menuChecked[static_cast<int>(item)] = checked;
        calls.push_back("setMenuChecked");
    }
    int pressedButton = -1;
    void setToolbarButtonPressed(int button, bool pressed) override {
        pressedButton = button;
        keepOnTopPressed = pressed;
        calls.push_back("setToolbarButtonPressed");
    }
    void destroyWindow() override {
        destroyed = true;
        calls.push_back("destroyWindow");
    }

    // Each request to open the find window, by its modality.
    std::vector<bool> findWindowOpens;
    void openFindWindow(bool modal) override { findWindowOpens.push_back(modal); }

    int labelEditIndex = -1;
    void beginLabelEdit(int index) override { labelEditIndex = index; }
    struct Popup {
        state::MenuId menu;
        int x, y;
    };
    std::vector<Popup> popups;
    int pointerX = 100, pointerY = 200;
    void popupMenu(state::MenuId menu, int x, int y) override { popups.push_back({menu, x, y}); }
    int cursorX() override { return pointerX; }
    platform::Rect selectedItem{40, 60, 80, 16};
    platform::Rect selectedItemRect() override { return selectedItem; }
    int cursorY() override { return pointerY; }

    // The text entry window: records each request and answers from the script below.
    std::vector<textentry::TextEntryRequest> textEntryRequests;
    bool textEntryAccepts = true;
    std::string textEntryAnswer;
    bool runTextEntry(const textentry::TextEntryRequest& request, std::string& result) override {
        textEntryRequests.push_back(request);
        result = textEntryAccepts ? textEntryAnswer : std::string();
        return textEntryAccepts;
    }

    // The clip area's list box: the rows and their selection as the core last showed them.
    std::vector<std::string> clipTexts;
    std::vector<bool> clipSelection;
    void showClipEntries(const std::vector<std::string>& texts) override {
        clipTexts = texts;
        clipSelection.assign(texts.size(), false);
    }
    void showClipSelection(const std::vector<bool>& selected) override { clipSelection = selected; }
};

// GBK from UTF-8, for writing test data readably.
std::string gbk(const std::string& utf8);
std::string utf8(const std::string& gbk);

}  // namespace tavrine::testing
