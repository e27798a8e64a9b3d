#include "ui/MainWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPalette>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <utility>

#include "commands/ClipCommands.h"
#include "commands/ClipboardCommands.h"
#include "commands/CommandTable.h"
#include "commands/NodeMoves.h"
#include "commands/RemarkCommands.h"
#include "commands/SelectionDisplay.h"
#include "platform/Version.h"
#include "ui/ClipListAdapter.h"
#include "ui/CodeHighlighter.h"
#include "ui/CommandWidgets.h"
#include "ui/FindWindow.h"
#include "ui/GbkPositions.h"
#include "ui/NodeTreeModel.h"
#include "ui/NodeTreeView.h"
#include "ui/ShellPageView.h"
#include "ui/QtText.h"
#include "ui/QtTextEntryPort.h"
#include "ui/SplitterBar.h"
#include "ui/StatusBarWidget.h"

using tavrine::AppState;
using tavrine::toGbk;
using tavrine::toQString;

namespace {
constexpr int kPictureCount = 31;
constexpr int kMinimumWindowWidth = 160;
constexpr int kMinimumWindowHeight = 120;

// The edit box separates lines with LF; the code format uses CR LF.
QString forEditBox(const std::string& gbk) {
    QString text = toQString(gbk);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

std::string fromEditBox(const QString& text) {
    QString crlf = text;
    crlf.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    return toGbk(crlf);
}

// A find hit is selected while the find window has the focus; some styles (the Windows one)
// draw an unfocused selection in a grey that hardly shows, so it keeps the focused colours.
void keepSelectionVisible(QWidget& edit) {
    QPalette palette = edit.palette();
    for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
        palette.setColor(QPalette::Inactive, role, palette.color(QPalette::Active, role));
    edit.setPalette(palette);
}
}  // namespace

MainWindow::MainWindow(const QString& programDirectory, QWidget* parent)
    : MainWindow(tavrine::libraryInDirectory(programDirectory.toStdString()), parent) {}

MainWindow::MainWindow(const tavrine::LibraryFiles& files, QWidget* parent) : QWidget(parent) {
    setWindowTitle(QStringLiteral("Tavrine " TAVRINE_VERSION));
    const tavrine::Rect design = tavrine::LayoutState::kDesignRect;
    setGeometry(design.left, design.top, design.width, design.height);
    loadPictures();
    m_textEntry = std::make_unique<tavrine::QtTextEntryPort>(this);
    m_shell = std::make_unique<tavrine::Shell>(
        files, tavrine::Ports{.messages = m_messages,
                              .clipboard = m_clipboard,
                              .keys = m_keys,
                              .window = *this,
                              .textEntry = *m_textEntry,
                              .exchange = &m_exchange,
                              .busy = &m_busy});
    createControls();
    createCommands();
    connectTree();
    m_shell->OnMainWindowCreated();
    tavrine::ApplyLayout(m_shell->layout(), *this);
    // When the session ends (logging off on Windows), the toolkit quits the application without
    // closing its windows and the process is ended soon after: the window closes first, so the
    // close routine runs as for the close box.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &QWidget::close);
}

MainWindow::~MainWindow() {
    // The views observe the shell's state and detach from it as they go, so they must go
    // while it still exists, not after the members when the base class deletes its children.
    qDeleteAll(findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
}

void MainWindow::loadPictures() {
    // The pictures are compiled into a static library, whose resources must be registered.
    Q_INIT_RESOURCE(icons);
    for (int i = 0; i < kPictureCount; ++i)
        m_pictures.emplace_back(QStringLiteral(":/icons/%1.svg").arg(i, 2, 10, QLatin1Char('0')));
}

void MainWindow::createControls() {
    m_toolbar = new QToolBar(this);
    m_toolbar->setObjectName(QStringLiteral("工具条"));
    m_toolbar->setIconSize(QSize(16, 16));
    m_toolbar->setToolButtonStyle(Qt::ToolButtonIconOnly);

    m_statusBar = new StatusBarWidget(this);

    m_tree = new NodeTreeView(m_shell->state().library.tree, m_pictures, this);

    m_splitter = new SplitterBar(this);
    connect(m_splitter, &SplitterBar::dragged, this,
            [this](int left) { tavrine::OnSplitterDragged(m_shell->layout(), *this, left); });

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("选择夹"));
    const QString pageNames[] = {QStringLiteral("文本显示"), QStringLiteral("网页显示"),
                                 QStringLiteral("剪辑区")};
    QWidget* pages[3];
    for (int i = 0; i < 3; ++i) {
        pages[i] = new QWidget(m_tabs);
        pages[i]->setObjectName(pageNames[i]);
        m_tabs->addTab(pages[i], pageNames[i]);
        // The tab control settles the pages' size only once it is shown, and a hidden page
        // hears of it when it is shown itself.
        pages[i]->installEventFilter(this);
    }
    // Only the left button makes a page current; the others press a tab and change nothing.
    m_tabBar = m_tabs->tabBar();
    m_tabBar->installEventFilter(this);

    m_editBox = new QPlainTextEdit(pages[0]);
    m_editBox->setObjectName(QStringLiteral("编辑框"));
    m_editBox->setLineWrapMode(QPlainTextEdit::NoWrap);
    keepSelectionVisible(*m_editBox);
    // Attached while the box is still empty, so its first colouring is no change of the text.
    m_highlighter = new CodeHighlighter(m_editBox->document());
    connect(m_editBox, &QPlainTextEdit::textChanged, this, &MainWindow::onUserEditedText);

    m_page = new PageView(pages[1]);
    // The browser engine needs another kind of native window than the other controls; made
    // after the first show, it had the window made anew, which dropped a restored maximized
    // state. With the engine in place the window is made once, of the right kind.
    m_page->createEngine();
    connect(m_page, &PageView::renderDue, this,
            [this] { tavrine::OnPageRenderDue(m_shell->state()); });
    connect(m_tabs, &QTabWidget::currentChanged, this,
            [this](int index) { tavrine::OnTabShown(m_shell->state(), index); });

    m_clipList = new QListWidget(pages[2]);
    m_clipList->setObjectName(QStringLiteral("列表框"));
    m_clipList->setSelectionMode(QAbstractItemView::ExtendedSelection);
}

void MainWindow::createCommands() {
    AppState& s = m_shell->state();
    const auto finishEdit = [this] { m_tree->finishLabelEdit(); };
    m_toolbarActions = buildToolbar(m_toolbar, s, m_pictures, finishEdit);
    m_menus = buildFileMenus(this, s, m_pictures, m_layoutActions);
    new tavrine::ui::ClipListAdapter(m_clipList, s);
    m_menus[tavrine::MenuId::Clip] = tavrine::ui::buildClipMenu(this, s);
    // A name being typed in place is stored before any menu command can act on the tree.
    for (auto& [id, menu] : m_menus) connect(menu, &QMenu::aboutToShow, this, finishEdit);
}

void MainWindow::connectTree() {
    AppState& s = m_shell->state();
    connect(m_tree, &NodeTreeView::selectionChangedByUser, this,
            [&s](int index) { s.library.tree.setSelected(index); });
    connect(m_tree, &NodeTreeView::expandedByUser, this,
            [&s](int index) { tavrine::OnItemExpanding(s, index); });
    connect(m_tree, &NodeTreeView::collapsedByUser, this,
            [&s](int index) { tavrine::OnItemCollapsing(s, index); });
    connect(m_tree, &NodeTreeView::labelEditEnded, this,
            [&s](int index, const QString& text, bool cancelled) {
                tavrine::OnLabelEditEnd(s, index,
                                        cancelled ? std::nullopt : std::optional(toGbk(text)));
            });
    connect(m_tree, &NodeTreeView::keyPressed, this, &MainWindow::onTreeKey);
    connect(m_tree, &NodeTreeView::rightButtonReleased, this,
            [&s] { tavrine::OnTreeRightButtonUp(s); });
    connect(m_tree, &NodeTreeView::itemDoubleClickedAt, this,
            [&s](int) { tavrine::OnItemDoubleClick(s); });
    connectDrops();
}

// A drop is made once the toolkit's drag has ended, so that nothing the command shows (a message
// box of a failed write) opens inside the drag; until then its items are held by their stable
// ids, which nothing else can shift.
void MainWindow::connectDrops() {
    AppState& s = m_shell->state();
    const auto later = [this](auto&& action) {
        QMetaObject::invokeMethod(this, action, Qt::QueuedConnection);
    };
    connect(
        &m_tree->nodeModel(), &NodeTreeModel::branchDropped, this,
        [&s, later](int index, tavrine::BranchPlace place) {
            later([&s, moved = s.library.tree.idOf(index), parent = s.library.tree.idOf(place.parent),
                   row = place.row] {
                tavrine::MoveBranchTo(s, s.library.tree.indexOfId(moved), {s.library.tree.indexOfId(parent), row});
            });
        });
    connect(&m_tree->nodeModel(), &NodeTreeModel::textDropped, this,
            [&s, later](const QString& text, int target) {
                later([&s, code = tavrine::codeFromDesktop(text), target = s.library.tree.idOf(target)] {
                    tavrine::dropTextAsNewNode(s, code, s.library.tree.indexOfId(target));
                });
            });
}

void MainWindow::onTreeKey(QKeyEvent* event, bool* handled) {
    const tavrine::Key key = coreKey(event);
    const tavrine::Modifiers modifiers = coreModifiers(event);
    *handled = tavrine::commandForKey(key, modifiers).has_value() ||
               tavrine::opensTreeMenu(key, modifiers);
    tavrine::OnTreeKey(m_shell->state(), key, modifiers);
}

void MainWindow::onUserEditedText() {
    if (m_showingText) return;
    tavrine::OnUserEditedText(m_shell->state(), fromEditBox(m_editBox->toPlainText()));
}

void MainWindow::showCodeText(const std::string& text) {
    if (!m_editBox) return;
    m_showingText = true;
    m_editBox->setPlainText(forEditBox(text));
    m_showingText = false;
}

void MainWindow::selectCodeRange(std::size_t start, std::size_t length) {
    if (m_editBox) tavrine::selectGbkRange(*m_editBox, m_shell->state().textPage.codeText, start, length);
}

void MainWindow::setCodeColouring(bool on) {
    if (!m_highlighter || m_highlighter->colouring() == on) return;
    m_showingText = true;  // new colours are no edit of the text
    m_highlighter->setColouring(on);
    m_showingText = false;
}

void MainWindow::showPage(const std::string& path, PagePlace place) {
    if (m_page) m_page->showFile(QString::fromStdString(path), place == PagePlace::Top);
}

void MainWindow::renderPageLater(int delayMs) {
    if (m_page) m_page->renderLater(delayMs);
}

void MainWindow::showStatusPart(int part, int picture, const std::string& text) {
    if (!m_statusBar) return;
    const bool hasPicture = picture >= 0 && picture < static_cast<int>(m_pictures.size());
    m_statusBar->setPart(part, hasPicture ? &m_pictures[picture] : nullptr, toQString(text));
}

void MainWindow::setStatusPartWidth(int part, int width) {
    if (m_statusBar) m_statusBar->setPartWidth(part, width);
}

void MainWindow::setLabelEditAllowed(bool allowed) {
    if (m_tree) m_tree->setLabelEditAllowed(allowed);
}

void MainWindow::beginLabelEdit(int index) {
    if (m_tree) m_tree->beginLabelEdit(index);
}

void MainWindow::focusTree() {
    if (m_tree) m_tree->setFocus();
}

void MainWindow::setCurrentTab(int index) {
    if (m_tabs) m_tabs->setCurrentIndex(index);
}

int MainWindow::clientWidth() {
    return width();
}
int MainWindow::clientHeight() {
    return height();
}
int MainWindow::toolbarHeight() {
    return m_toolbar ? m_toolbar->sizeHint().height() : 0;
}
int MainWindow::statusBarHeight() {
    return m_statusBar ? m_statusBar->sizeHint().height() : 0;
}

void MainWindow::setToolbarVisible(bool visible) {
    if (m_toolbar) m_toolbar->setVisible(visible);
}

void MainWindow::setStatusBarVisible(bool visible) {
    if (m_statusBar) m_statusBar->setVisible(visible);
}

void MainWindow::placeBars() {
    if (m_toolbar) m_toolbar->setGeometry(0, 0, width(), toolbarHeight());
    if (m_statusBar) {
        const int h = statusBarHeight();
        m_statusBar->setGeometry(0, height() - h, width(), h);
    }
}

void MainWindow::placeControls(const tavrine::ControlLayout& layout) {
    placeBars();
    auto place = [](QWidget* w, const tavrine::Rect& r) {
        if (w) w->setGeometry(r.left, r.top, std::max(0, r.width), std::max(0, r.height));
    };
    place(m_splitter, layout.splitter);
    place(m_tree, layout.tree);
    place(m_tabs, layout.tabs);
    m_pagePlace = QRect(layout.page.left, layout.page.top, std::max(0, layout.page.width),
                        std::max(0, layout.page.height));
    placePageControls();
}

void MainWindow::placePageControls() {
    if (!m_editBox || !m_page || !m_clipList) return;
    // The toolkit's tab strip and frame take more than the 20 pixels the layout leaves for them;
    // a control reaching past its page would lose its lower scroll bar under the page's edge.
    // Only the shown page follows the tab control's size; the others take it when shown.
    const QRect visible =
        m_pagePlace.intersected(QRect(QPoint(0, 0), m_tabs->currentWidget()->size()));
    for (QWidget* control : {static_cast<QWidget*>(m_editBox), static_cast<QWidget*>(m_page),
                             static_cast<QWidget*>(m_clipList)})
        control->setGeometry(visible);
}

tavrine::Rect MainWindow::windowRect() {
    const QRect g = geometry();
    return {g.x(), g.y(), g.width(), g.height()};
}

void MainWindow::setWindowRect(const tavrine::Rect& r) {
    // A rectangle too small to show a control leaves the window as much out of reach as one
    // saved on a screen that is gone.
    QRect wanted(r.left, r.top, std::max(r.width, kMinimumWindowWidth),
                 std::max(r.height, kMinimumWindowHeight));
    if (!QGuiApplication::screenAt(wanted.center())) {
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        wanted.setSize(wanted.size().boundedTo(available.size()));
        wanted.moveTopLeft(available.topLeft());
    }
    setGeometry(wanted);
}

tavrine::WindowState MainWindow::windowState() {
    if (isMinimized()) return tavrine::WindowState::Minimized;
    if (isMaximized()) return tavrine::WindowState::Maximized;
    return tavrine::WindowState::Normal;
}

void MainWindow::setWindowState(tavrine::WindowState state) {
    switch (state) {
        case tavrine::WindowState::Normal:
            QWidget::setWindowState(Qt::WindowNoState);
            break;
        case tavrine::WindowState::Minimized:
            QWidget::setWindowState(Qt::WindowMinimized);
            break;
        case tavrine::WindowState::Maximized:
            QWidget::setWindowState(Qt::WindowMaximized);
            break;
    }
}

void MainWindow::setAlwaysOnTop(bool onTop) {
    if (windowFlags().testFlag(Qt::WindowStaysOnTopHint) == onTop) return;
    const bool wasVisible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    if (wasVisible) show();
}

void MainWindow::setMenuChecked(LayoutItem item, bool checked) {
    const auto it = m_layoutActions.find(item);
    if (it != m_layoutActions.end()) it->second->setChecked(checked);
}

void MainWindow::setToolbarButtonPressed(int buttonIndex, bool pressed) {
    const auto it = m_toolbarActions.find(buttonIndex);
    if (it != m_toolbarActions.end()) it->second->setChecked(pressed);
}

void MainWindow::popupMenu(tavrine::MenuId menu, int x, int y) {
    const auto it = m_menus.find(menu);
    if (it != m_menus.end()) it->second->exec(QPoint(x, y));
}

int MainWindow::cursorX() {
    return QCursor::pos().x();
}
int MainWindow::cursorY() {
    return QCursor::pos().y();
}

tavrine::Rect MainWindow::selectedItemRect() {
    const QRect item = m_tree->selectedItemOnScreen();
    return {item.left(), item.top(), item.width(), item.height()};
}

void MainWindow::destroyWindow() {
    close();
}

void MainWindow::openFindWindow(bool modal) {
    FindWindow::open(m_shell->state(), this, modal);
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (m_shell && m_tabs) tavrine::ApplyLayout(m_shell->layout(), *this);
}

void MainWindow::onTabBarPressed(const QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const int index = m_tabBar->tabAt(event->position().toPoint());
    if (index < 0) return;
    m_tree->finishLabelEdit();
    tavrine::OnTabClicked(m_shell->state(), index);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_tabBar && event->type() == QEvent::MouseButtonPress)
        onTabBarPressed(static_cast<QMouseEvent*>(event));
    const auto* page = qobject_cast<QWidget*>(watched);
    if (event->type() == QEvent::Resize && m_tabs && page && m_tabs->indexOf(page) >= 0)
        placePageControls();
    return QWidget::eventFilter(watched, event);
}

// The work that waits for the window (a snapshot of the store) starts once it is on screen and
// runs a step at a time between the user's events.
void MainWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (std::exchange(m_shown, true)) return;
    QTimer::singleShot(0, this, [this] {
        m_shell->OnMainWindowShown();
        auto* idle = new QTimer(this);
        connect(idle, &QTimer::timeout, this, [this, idle] {
            if (!m_shell->OnIdle()) idle->deleteLater();
        });
        idle->start(5);
    });
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (!m_destroyed) {
        m_destroyed = true;
        // The close box comes without a menu or a click that would end an in-place edit first.
        m_tree->finishLabelEdit();
        // The find window writes its settings as it goes; it must go before the state does.
        FindWindow::closeFor(this);
        m_shell->OnMainWindowDestroying();
    }
    event->accept();
}
