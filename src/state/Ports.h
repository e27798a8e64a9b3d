#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "exchange/ExchangePort.h"
#include "platform/Desktop.h"
#include "textentry/TextEntry.h"

// The desktop services the core asks for. The Qt shell implements them; tests script them.
namespace tavrine::state {

// The clipboard, plain text only, GBK on this side.
class ClipboardPort {
  public:
    virtual ~ClipboardPort() = default;
    virtual std::string readText() = 0;
    // Empties the clipboard, then puts `text` on it (an empty text leaves it empty).
    virtual void writeText(const std::string& text) = 0;
};

enum class VirtualKey { Control };

// The asynchronous state of a key: nonzero when it is down now or was pressed since the last
// query.
class KeyStatePort {
  public:
    virtual ~KeyStatePort() = default;
    virtual bool asyncKeyState(VirtualKey key) = 0;
};

// The list box "列表框" on the page "剪辑区": a view of the ClipArea. The core calls it after
// every change; the view reports the user's selection back through setClipSelectionFromView.
class ClipListPort {
  public:
    virtual ~ClipListPort() = default;
    // Replaces every row by `texts` (GBK), in this order, none selected.
    virtual void showClipEntries(const std::vector<std::string>& texts) = 0;
    // Sets the selection of every row; `selected` has one flag per row.
    virtual void showClipSelection(const std::vector<bool>& selected) = 0;
};

// The pop-up menus of the main window.
enum class MenuId { File, ConvertTo, PasteAs, GoTo, MoveNode, ComponentDisplay, Clip, Exchange };

enum class WindowState { Normal = 0, Minimized = 2, Maximized = 3 };

// Where ApplyLayout puts the main window's controls, in client pixels.
struct ControlLayout {
    platform::Rect splitter, tree, tabs, page;
};

// The controls of the main window.
class MainWindowPort {
  public:
    virtual ~MainWindowPort() = default;

    // The edit box "编辑框" shows `text` (GBK); this raises no event back into the core.
    virtual void showCodeText(const std::string& text) = 0;
    // Selects `length` bytes of the edit box's text from byte `start` (both counted in the GBK
    // text the core holds, CR LF line breaks included) and scrolls them into view. A range that
    // reaches past the text is cut at its end. Raises no event back into the core.
    virtual void selectCodeRange(std::size_t start, std::size_t length) = 0;
    // Whether the edit box colours the code as the page does; the text itself stays as it is and
    // no event comes back into the core.
    virtual void setCodeColouring(bool on) = 0;
    // The HTML view "网页框" loads the file at `path`: scrolled to its top for another node's
    // page, or where the view was for the same node's page after a change.
    enum class PagePlace { Top, Kept };
    virtual void showPage(const std::string& path, PagePlace place) = 0;
    // Calls OnPageRenderDue once `delayMs` milliseconds pass without another request; each
    // request starts the wait anew.
    virtual void renderPageLater(int delayMs) = 0;
    // Status bar part `part` (0 to 2): its picture (−1 keeps it), text and width.
    virtual void showStatusPart(int part, int picture, const std::string& text) = 0;
    virtual void setStatusPartWidth(int part, int width) = 0;

    // Whether the user may open the in-place editor on the tree's items.
    virtual void setLabelEditAllowed(bool allowed) = 0;
    // Opens the in-place editor on the text of tree item `index`.
    virtual void beginLabelEdit(int index) = 0;
    // Gives the keyboard focus to the tree.
    virtual void focusTree() = 0;
    // Shows page `index` (0 to 2) of the tab control; this raises no event back into the core.
    virtual void setCurrentTab(int index) = 0;

    // The client area's size and the heights of toolbar and status bar, pixels.
    virtual int clientWidth() = 0;
    virtual int clientHeight() = 0;
    virtual int toolbarHeight() = 0;
    virtual int statusBarHeight() = 0;
    // Shows or hides the toolbar or the status bar; the controls are placed by placeControls.
    virtual void setToolbarVisible(bool visible) = 0;
    virtual void setStatusBarVisible(bool visible) = 0;
    // Puts splitter, tree, tab control and the three pages where `layout` says.
    virtual void placeControls(const ControlLayout& layout) = 0;

    // The window's left, top, width and height on the screen; its state; its always-on-top flag.
    virtual platform::Rect windowRect() = 0;
    // Moves the window; a rectangle that lies on no screen is moved onto the primary screen, and
    // one too small to show the controls is enlarged to a usable size.
    virtual void setWindowRect(const platform::Rect& rect) = 0;
    virtual WindowState windowState() = 0;
    virtual void setWindowState(WindowState state) = 0;
    virtual void setAlwaysOnTop(bool onTop) = 0;

    // Check marks of the checkable menu items (the layout toggles and the code colouring) and the
    // pressed state of a toolbar button.
    enum class LayoutItem { Toolbar, StatusBar, KeepOnTop, CodeColouring };
    virtual void setMenuChecked(LayoutItem item, bool checked) = 0;
    virtual void setToolbarButtonPressed(int buttonIndex, bool pressed) = 0;

    // Pops up a menu with its top left corner at the screen point (x, y).
    virtual void popupMenu(MenuId menu, int x, int y) = 0;
    // The mouse pointer's position on the screen.
    virtual int cursorX() = 0;
    virtual int cursorY() = 0;
    // Where the tree shows its selected item on the screen (its picture and text), the item
    // scrolled into view first; an empty rectangle at the tree's top left corner when no item is
    // selected.
    virtual platform::Rect selectedItemRect() = 0;

    // Opens the find window owned by the main window: brought to the front (restored when
    // minimised) if already open; otherwise non-modal, or with `modal` as a modal dialog that has
    // closed when this returns.
    virtual void openFindWindow(bool modal) = 0;

    // Destroys the main window at once; its will-be-destroyed handler runs.
    virtual void destroyWindow() = 0;
};

// How the window shows that a command is still at work, since it takes no input until the
// command is done: the wait cursor, then a progress bar without a cancel button (a command that
// stopped half way would leave half a change). Each call shows its effect at once.
class BusyPort {
  public:
    virtual ~BusyPort() = default;
    virtual void showWaitCursor(bool on) = 0;
    // A progress bar with `text` (GBK) opens; showProgress sets it to `done` of `total` (total 0:
    // a bar that only moves); endProgress closes it.
    virtual void beginProgress(const std::string& text) = 0;
    virtual void showProgress(std::size_t done, std::size_t total) = 0;
    virtual void endProgress() = 0;
};

// Every desktop service the core uses, fixed when the state is made; the shell that made them
// owns them. Those a desktop may not offer are null: the commands that need them then do nothing.
struct Ports {
    platform::MessagePort& messages;
    ClipboardPort& clipboard;
    KeyStatePort& keys;
    MainWindowPort& window;
    textentry::TextEntryPort& textEntry;
    // The dialogs and progress of export and import.
    exchange::ExchangePort* exchange = nullptr;
    // How the window shows that a command is still at work.
    BusyPort* busy = nullptr;
    // The view of the clip area.
    ClipListPort* clipList = nullptr;
};

}  // namespace tavrine::state
