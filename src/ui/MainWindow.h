#pragma once

#include <QWidget>

#include <map>
#include <memory>
#include <vector>

#include "app/Shell.h"
#include "state/Ports.h"
#include "ui/ExchangeDialogs.h"
#include "ui/QtPorts.h"
#include "ui/ShellPageView.h"

class CodeHighlighter;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QTabBar;
class QTabWidget;
class QToolBar;
class NodeTreeView;
class SplitterBar;
class StatusBarWidget;

// The main window: the controls, laid out by the core's ApplyLayout, and the Qt side of every
// port the core uses. It shows core state and forwards what the user does; nothing more.
class MainWindow : public QWidget, public tavrine::MainWindowPort {
    Q_OBJECT
  public:
    // `programDirectory` holds the store, the settings file and the page file.
    explicit MainWindow(const QString& programDirectory, QWidget* parent = nullptr);
    explicit MainWindow(const tavrine::LibraryFiles& files, QWidget* parent = nullptr);
    ~MainWindow() override;

    tavrine::Shell& shell() { return *m_shell; }
    const std::vector<QIcon>& pictures() const { return m_pictures; }

    // MainWindowPort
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
    void placeControls(const tavrine::ControlLayout& layout) override;
    tavrine::Rect windowRect() override;
    void setWindowRect(const tavrine::Rect& rect) override;
    tavrine::WindowState windowState() override;
    void setWindowState(tavrine::WindowState state) override;
    void setAlwaysOnTop(bool onTop) override;
    void setMenuChecked(LayoutItem item, bool checked) override;
    void setToolbarButtonPressed(int buttonIndex, bool pressed) override;
    void popupMenu(tavrine::MenuId menu, int x, int y) override;
    int cursorX() override;
    int cursorY() override;
    tavrine::Rect selectedItemRect() override;
    void destroyWindow() override;
    void openFindWindow(bool modal) override;

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void loadPictures();
    void createControls();
    void connectTree();
    void createCommands();
    void onTreeKey(QKeyEvent* event, bool* handled);
    void connectDrops();
    void onTabBarPressed(const QMouseEvent* event);
    void placeBars();
    void placePageControls();
    void onUserEditedText();

    std::vector<QIcon> m_pictures;
    QToolBar* m_toolbar = nullptr;
    StatusBarWidget* m_statusBar = nullptr;
    NodeTreeView* m_tree = nullptr;
    SplitterBar* m_splitter = nullptr;
    QTabWidget* m_tabs = nullptr;
    QTabBar* m_tabBar = nullptr;  // m_tabs's; its last events come while m_tabs is half destroyed
    QPlainTextEdit* m_editBox = nullptr;
    CodeHighlighter* m_highlighter = nullptr;
    PageView* m_page = nullptr;
    QListWidget* m_clipList = nullptr;
    QRect m_pagePlace;  // where the layout puts the page controls, in page coordinates
    std::map<tavrine::MenuId, QMenu*> m_menus;
    std::map<LayoutItem, QAction*> m_layoutActions;
    std::map<int, QAction*> m_toolbarActions;

    QtMessagePort m_messages{this};
    QtClipboardPort m_clipboard;
    QtKeyStatePort m_keys;
    QtExchangePort m_exchange{this};
    QtBusyPort m_busy{this};
    std::unique_ptr<tavrine::TextEntryPort> m_textEntry;
    std::unique_ptr<tavrine::Shell> m_shell;
    bool m_showingText = false;
    bool m_destroyed = false;
    bool m_shown = false;
};
