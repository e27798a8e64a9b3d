#pragma once

#include <QIcon>
#include <QRect>

#include <map>
#include <vector>

#include "state/AppState.h"
#include "state/Ports.h"
#include "ui/ShellPageView.h"

class QAction;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QTabWidget;
class QToolBar;
class QWidget;

namespace tavrine::ui {

class CodeHighlighter;
class NodeTreeView;
class SplitterBar;
class StatusBarWidget;

// The controls of the main window that the core reaches through its port.
struct MainWindowControls {
    QWidget* window = nullptr;
    QToolBar* toolbar = nullptr;
    StatusBarWidget* statusBar = nullptr;
    NodeTreeView* tree = nullptr;
    SplitterBar* splitter = nullptr;
    QTabWidget* tabs = nullptr;
    QPlainTextEdit* editBox = nullptr;
    CodeHighlighter* highlighter = nullptr;
    PageView* page = nullptr;
    QListWidget* clipList = nullptr;
    std::map<state::MenuId, QMenu*> menus;
    std::map<state::MainWindowPort::LayoutItem, QAction*> layoutActions;
    std::map<int, QAction*> toolbarActions;
};

// The main window as the core sees it. The port is made before the shell that holds it and
// outlives it; the window's controls are attached while they exist, and until then and after, a
// call changes nothing (and asks answer zero). It holds the pictures that the core names by
// number, which the window's controls show too.
class QtMainWindowPort : public state::MainWindowPort {
  public:
    QtMainWindowPort();

    const std::vector<QIcon>& pictures() const { return m_pictures; }

    // `controls` and `state` must outlive the attachment, which ends with detach.
    void attach(const MainWindowControls& controls, state::AppState& state);
    void detach();

    // Whether the edit box is being given the core's own text (no edit of the user's).
    bool isShowingText() const { return m_showingText; }
    // Fits the page controls into the tab control's shown page, once it has its size.
    void placePageControls();

    void showCodeText(const std::string& text) override;
    void selectCodeRange(std::size_t start, std::size_t length) override;
    void setCodeColouring(bool on) override;
    void showPage(const std::string& path, PagePlace place) override;
    void renderPageLater(int delayMs) override;
    void showStatusPart(int part, int picture, const std::string& text) override;
    void setStatusPartWidth(int part, int width) override;
    void setLabelEditAllowed(bool allowed) override;
    void beginLabelEdit(int index) override;
    void focusTree() override;
    void setCurrentTab(int index) override;
    int clientWidth() override;
    int clientHeight() override;
    int toolbarHeight() override;
    int statusBarHeight() override;
    void setToolbarVisible(bool visible) override;
    void setStatusBarVisible(bool visible) override;
    void placeControls(const state::ControlLayout& layout) override;
    platform::Rect windowRect() override;
    void setWindowRect(const platform::Rect& rect) override;
    state::WindowState windowState() override;
    void setWindowState(state::WindowState state) override;
    void setAlwaysOnTop(bool onTop) override;
    void setMenuChecked(LayoutItem item, bool checked) override;
    void setToolbarButtonPressed(int buttonIndex, bool pressed) override;
    void popupMenu(state::MenuId menu, int x, int y) override;
    int cursorX() override;
    int cursorY() override;
    platform::Rect selectedItemRect() override;
    void destroyWindow() override;
    void openFindWindow(bool modal) override;

  private:
    void placeBars();

    std::vector<QIcon> m_pictures;
    const MainWindowControls* m_controls = nullptr;
    state::AppState* m_state = nullptr;
    QRect m_pagePlace;  // where the layout puts the page controls, in page coordinates
    bool m_showingText = false;
};

}  // namespace tavrine::ui
