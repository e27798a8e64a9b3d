#include "ui/MainWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPalette>
#include <QPlainTextEdit>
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
#include "ui/NodeTreeModel.h"
#include "ui/NodeTreeView.h"
#include "ui/QtText.h"
#include "ui/ShellPageView.h"
#include "ui/SplitterBar.h"
#include "ui/StatusBarWidget.h"

namespace tavrine::ui {

using state::AppState;

namespace {
// The edit box separates lines with LF; the code format uses CR LF.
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

MainWindow::MainWindow(app::Shell& shell, QtDesktop& desktop, QWidget* parent)
    : QWidget(parent), m_shell(shell), m_desktop(desktop) {
    setWindowTitle(QStringLiteral("Tavrine 1.3"));
    const platform::Rect design = app::LayoutState::kDesignRect;
    setGeometry(design.left, design.top, design.width, design.height);
    createControls();
    createCommands();
    connectTree();
    m_desktop.attachWindow(*this, m_controls, m_shell.state());
    m_shell.OnMainWindowCreated();
    app::ApplyLayout(m_shell.layout(), m_desktop.window());
    // When the session ends (logging off on Windows), the toolkit quits the application without
    // closing its windows and the process is ended soon after: the window closes first, so the
    // close routine runs as for the close box.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &QWidget::close);
}

// The controls go with the base class's children, after this; the core reaches none of them from
// here on. The shell and its state outlive the window, so nothing else has to go first.
MainWindow::~MainWindow() {
    m_desktop.detachWindow();
}

void MainWindow::createControls() {
    AppState& s = m_shell.state();
    m_controls.window = this;
    m_controls.toolbar = new QToolBar(this);
    m_controls.toolbar->setObjectName(QStringLiteral("工具条"));
    m_controls.toolbar->setIconSize(QSize(16, 16));
    m_controls.toolbar->setToolButtonStyle(Qt::ToolButtonIconOnly);

    m_controls.statusBar = new StatusBarWidget(this);

    m_controls.tree = new NodeTreeView(s.library.tree, pictures(), this);

    m_controls.splitter = new SplitterBar(this);
    connect(m_controls.splitter, &SplitterBar::dragged, this,
            [&layout = m_shell.layout(), &port = m_desktop.window()](int left) {
                app::OnSplitterDragged(layout, port, left);
            });

    m_controls.tabs = new QTabWidget(this);
    m_controls.tabs->setObjectName(QStringLiteral("选择夹"));
    const QString pageNames[] = {QStringLiteral("文本显示"), QStringLiteral("网页显示"),
                                 QStringLiteral("剪辑区")};
    QWidget* pages[3];
    for (int i = 0; i < 3; ++i) {
        pages[i] = new QWidget(m_controls.tabs);
        pages[i]->setObjectName(pageNames[i]);
        m_controls.tabs->addTab(pages[i], pageNames[i]);
        // The tab control settles the pages' size only once it is shown, and a hidden page
        // hears of it when it is shown itself.
        pages[i]->installEventFilter(this);
    }
    // Only the left button makes a page current; the others press a tab and change nothing.
    m_controls.tabs->tabBar()->installEventFilter(this);

    m_controls.editBox = new QPlainTextEdit(pages[0]);
    m_controls.editBox->setObjectName(QStringLiteral("编辑框"));
    m_controls.editBox->setLineWrapMode(QPlainTextEdit::NoWrap);
    keepSelectionVisible(*m_controls.editBox);
    // Attached while the box is still empty, so its first colouring is no change of the text.
    m_controls.highlighter = new CodeHighlighter(m_controls.editBox->document());
    connect(m_controls.editBox, &QPlainTextEdit::textChanged, this, &MainWindow::onUserEditedText);

    m_controls.page = new PageView(pages[1]);
    // The browser engine needs another kind of native window than the other controls; made
    // after the first show, it had the window made anew, which dropped a restored maximized
    // state. With the engine in place the window is made once, of the right kind.
    m_controls.page->createEngine();
    connect(m_controls.page, &PageView::renderDue, this,
            [&s] { state::OnPageRenderDue(s.textPage, s.library, s.ports.window); });
    connect(m_controls.tabs, &QTabWidget::currentChanged, this,
            [&s](int index) { commands::OnTabShown(s.storeSession, index); });

    m_controls.clipList = new QListWidget(pages[2]);
    m_controls.clipList->setObjectName(QStringLiteral("列表框"));
    m_controls.clipList->setSelectionMode(QAbstractItemView::ExtendedSelection);
}

void MainWindow::createCommands() {
    AppState& s = m_shell.state();
    const auto finishEdit = [this] { m_controls.tree->finishLabelEdit(); };
    m_controls.toolbarActions =
        buildToolbar(m_controls.toolbar, s.commands, s.ports.window, pictures(), finishEdit);
    m_controls.menus = buildFileMenus(this, s.commands, pictures(), m_controls.layoutActions);
    new ClipListAdapter(m_controls.clipList, s.storeSession, s.status, s.ports.clipboard);
    m_controls.menus[state::MenuId::Clip] =
        buildClipMenu(this, s.storeSession, s.status, s.ports.clipboard, s.ports.clipList);
    // A name being typed in place is stored before any menu command can act on the tree.
    for (auto& [id, menu] : m_controls.menus) connect(menu, &QMenu::aboutToShow, this, finishEdit);
}

void MainWindow::connectTree() {
    AppState& s = m_shell.state();
    connect(m_controls.tree, &NodeTreeView::selectionChangedByUser, this,
            [&s](int index) { s.library.tree.setSelected(index); });
    connect(m_controls.tree, &NodeTreeView::expandedByUser, this,
            [&s](int index) { commands::OnItemExpanding(s.storeSession, index); });
    connect(m_controls.tree, &NodeTreeView::collapsedByUser, this,
            [&s](int index) { commands::OnItemCollapsing(s.storeSession, index); });
    connect(m_controls.tree, &NodeTreeView::labelEditEnded, this,
            [&s](int index, const QString& text, bool cancelled) {
                commands::OnLabelEditEnd(s.storeSession, s.status, index,
                                         cancelled ? std::nullopt : std::optional(toGbk(text)));
            });
    connect(m_controls.tree, &NodeTreeView::keyPressed, this, &MainWindow::onTreeKey);
    connect(m_controls.tree, &NodeTreeView::rightButtonReleased, this,
            [&s] { commands::OnTreeRightButtonUp(s.ports.window); });
    connect(m_controls.tree, &NodeTreeView::itemDoubleClickedAt, this,
            [&s](int) { commands::OnItemDoubleClick(s.storeSession, s.ports.clipList); });
    connectDrops();
}

// A drop is made once the toolkit's drag has ended, so that nothing the command shows (a message
// box of a failed write) opens inside the drag; until then its items are held by their stable
// ids, which nothing else can shift.
void MainWindow::connectDrops() {
    AppState& s = m_shell.state();
    const auto later = [this](auto&& action) {
        QMetaObject::invokeMethod(this, action, Qt::QueuedConnection);
    };
    connect(&m_controls.tree->nodeModel(), &NodeTreeModel::branchDropped, this,
            [&s, later](int index, commands::BranchPlace place) {
                later([&s, moved = s.library.tree.idOf(index),
                       parent = s.library.tree.idOf(place.parent), row = place.row] {
                    commands::MoveBranchTo(s.storeSession, s.library.tree.indexOfId(moved),
                                           {s.library.tree.indexOfId(parent), row});
                });
            });
    connect(&m_controls.tree->nodeModel(), &NodeTreeModel::textDropped, this,
            [&s, later](const QString& text, int target) {
                later([&s, code = codeFromDesktop(text), target = s.library.tree.idOf(target)] {
                    commands::dropTextAsNewNode(s.storeSession, s.status, code,
                                                s.library.tree.indexOfId(target));
                });
            });
}

void MainWindow::onTreeKey(QKeyEvent* event, bool* handled) {
    const platform::Key key = coreKey(event);
    const commands::Modifiers modifiers = coreModifiers(event);
    *handled = commands::commandForKey(key, modifiers).has_value() ||
               commands::opensTreeMenu(key, modifiers);
    commands::OnTreeKey(m_shell.state().commands, m_shell.state().ports.window, key, modifiers);
}

void MainWindow::onUserEditedText() {
    if (m_desktop.window().isShowingText()) return;
    commands::OnUserEditedText(m_shell.state().storeSession,
                               fromEditBox(m_controls.editBox->toPlainText()));
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    app::ApplyLayout(m_shell.layout(), m_desktop.window());
}

void MainWindow::onTabBarPressed(const QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const int index = m_controls.tabs->tabBar()->tabAt(event->position().toPoint());
    if (index < 0) return;
    m_controls.tree->finishLabelEdit();
    commands::OnTabClicked(m_shell.state().storeSession, index);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_controls.tabs->tabBar() && event->type() == QEvent::MouseButtonPress)
        onTabBarPressed(static_cast<QMouseEvent*>(event));
    const auto* page = qobject_cast<QWidget*>(watched);
    if (event->type() == QEvent::Resize && page && m_controls.tabs->indexOf(page) >= 0)
        m_desktop.window().placePageControls();
    return QWidget::eventFilter(watched, event);
}

// The work that waits for the window (a snapshot of the store) starts once it is on screen and
// runs a step at a time between the user's events.
void MainWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (std::exchange(m_shown, true)) return;
    QTimer::singleShot(0, this, [this] {
        m_shell.OnMainWindowShown();
        auto* idle = new QTimer(this);
        connect(idle, &QTimer::timeout, this, [this, idle] {
            if (!m_shell.OnIdle()) idle->deleteLater();
        });
        idle->start(5);
    });
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (!m_destroyed) {
        m_destroyed = true;
        // The close box comes without a menu or a click that would end an in-place edit first.
        m_controls.tree->finishLabelEdit();
        // The find window writes its settings as it goes; closed here, they are written with the
        // others, before an ended session can take the process.
        FindWindow::closeFor(this);
        m_shell.OnMainWindowDestroying();
    }
    event->accept();
}

}  // namespace tavrine::ui
