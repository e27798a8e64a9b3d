/*
 * Carries out the core's calls on the main window's widgets and answers its questions about sizes,
 * positions and state. attach lends the controls and the core's state, and detach takes both away;
 * outside that span commands do nothing and questions about the window answer zero or Normal.
 * Placement starts in placeControls, which sets the bars, splitter, tree and tabs before the page
 * controls. Text and colours set by the core are marked with a flag, so that they can be told from
 * the user's typing.
 */
#include "ui/QtMainWindowPort.h"

#include <QAction>
#include <QCursor>
#include <QGuiApplication>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTabWidget>
#include <QToolBar>

#include <algorithm>

#include "ui/CodeHighlighter.h"
#include "ui/FindWindow.h"
#include "ui/GbkPositions.h"
#include "ui/NodeTreeView.h"
#include "ui/QtText.h"
#include "ui/SplitterBar.h"
#include "ui/StatusBarWidget.h"

namespace tavrine::ui {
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

platform::Rect toRect(const QRect& r) {
    return {r.x(), r.y(), r.width(), r.height()};
}

QRect toQRect(const platform::Rect& r) {
    // Negative sizes, as a squeezed layout may give, become empty rectangles: a width of -15 turns
    // into 0.
    return QRect(r.left, r.top, std::max(0, r.width), std::max(0, r.height));
}
}  // namespace

}  // namespace tavrine::ui

// The pictures are compiled into a static library, whose resources must be registered; outside
// any namespace, where the resource initialiser is declared.
static void registerPictures() {
    Q_INIT_RESOURCE(icons);
}

namespace tavrine::ui {

QtMainWindowPort::QtMainWindowPort() {
    registerPictures();
    // The core's picture numbers are indexes into this vector, so 7 must be ":/icons/07.svg" and
    // the last is 30. Nothing is added later, so pointers to its icons stay valid as long as the
    // port.
    for (int i = 0; i < kPictureCount; ++i)
        m_pictures.emplace_back(QStringLiteral(":/icons/%1.svg").arg(i, 2, 10, QLatin1Char('0')));
}

void QtMainWindowPort::attach(const MainWindowControls& controls, state::AppState& state) {
    // Both pointers are set and cleared together, so a check of m_controls covers m_state too.
    // Only addresses are kept, never copies.
    m_controls = &controls;
    m_state = &state;
}

void QtMainWindowPort::detach() {
    m_controls = nullptr;
    m_state = nullptr;
}

void QtMainWindowPort::showCodeText(const std::string& text) {
    if (!m_controls) return;
    // setPlainText emits textChanged before it returns, so the flag must be up around the call for
    // a handler that asks isShowingText.
    m_showingText = true;
    m_controls->editBox->setPlainText(forEditBox(text));
    m_showingText = false;
}

void QtMainWindowPort::selectCodeRange(std::size_t start, std::size_t length) {
    // The core's text goes along because its offsets differ from positions in the edit box: in
    // "a", CR, LF, "b" the "b" is at 3, but at 2 in the box, where the line break is one
    // character.
    if (m_controls) selectGbkRange(*m_controls->editBox, m_state->textPage.codeText, start, length);
}

void QtMainWindowPort::setCodeColouring(bool on) {
    if (!m_controls || m_controls->highlighter->colouring() == on) return;
    m_showingText = true;  // new colours are no edit of the text
    m_controls->highlighter->setColouring(on);
    m_showingText = false;
}

void QtMainWindowPort::showPage(const std::string& path, PagePlace place) {
    if (m_controls)
        m_controls->page->showFile(QString::fromStdString(path), place == PagePlace::Top);
}

void QtMainWindowPort::renderPageLater(int delayMs) {
    if (m_controls) m_controls->page->renderLater(delayMs);
}

void QtMainWindowPort::showStatusPart(int part, int picture, const std::string& text) {
    if (!m_controls) return;
    // A number outside the vector, such as -1, gives a part without a picture.
    const bool hasPicture = picture >= 0 && picture < static_cast<int>(m_pictures.size());
    m_controls->statusBar->setPart(part, hasPicture ? &m_pictures[picture] : nullptr,
                                   toQString(text));
}

void QtMainWindowPort::setStatusPartWidth(int part, int width) {
    if (m_controls) m_controls->statusBar->setPartWidth(part, width);
}

void QtMainWindowPort::setLabelEditAllowed(bool allowed) {
    if (m_controls) m_controls->tree->setLabelEditAllowed(allowed);
}

void QtMainWindowPort::beginLabelEdit(int index) {
    if (m_controls) m_controls->tree->beginLabelEdit(index);
}

void QtMainWindowPort::focusTree() {
    if (m_controls) m_controls->tree->setFocus();
}

void QtMainWindowPort::setCurrentTab(int index) {
    if (m_controls) m_controls->tabs->setCurrentIndex(index);
}

int QtMainWindowPort::clientWidth() {
    return m_controls ? m_controls->window->width() : 0;
}

int QtMainWindowPort::clientHeight() {
    return m_controls ? m_controls->window->height() : 0;
}

int QtMainWindowPort::toolbarHeight() {
    // The size hint is asked, not the present height, so the answer does not wait for the bar to
    // be laid out.
    return m_controls ? m_controls->toolbar->sizeHint().height() : 0;
}

int QtMainWindowPort::statusBarHeight() {
    return m_controls ? m_controls->statusBar->sizeHint().height() : 0;
}

void QtMainWindowPort::setToolbarVisible(bool visible) {
    if (m_controls) m_controls->toolbar->setVisible(visible);
}

void QtMainWindowPort::setStatusBarVisible(bool visible) {
    if (m_controls) m_controls->statusBar->setVisible(visible);
}

// Uses m_controls unchecked, so call it only while attached, as placeControls does after its own
// check. With a client height of 600 and a status bar 22 high, that bar starts at 578.
void QtMainWindowPort::placeBars() {
    const int width = clientWidth();
    m_controls->toolbar->setGeometry(0, 0, width, toolbarHeight());
    const int height = statusBarHeight();
    m_controls->statusBar->setGeometry(0, clientHeight() - height, width, height);
}

void QtMainWindowPort::placeControls(const state::ControlLayout& layout) {
    if (!m_controls) return;
    placeBars();
    m_controls->splitter->setGeometry(toQRect(layout.splitter));
    m_controls->tree->setGeometry(toQRect(layout.tree));
    m_controls->tabs->setGeometry(toQRect(layout.tabs));
    // Kept so that placePageControls can run again alone once a page has its size. It must be set
    // before the call below, which cuts it to the shown page, and after the tabs have their new
    // geometry.
    m_pagePlace = toQRect(layout.page);
    placePageControls();
}

void QtMainWindowPort::placePageControls() {
    if (!m_controls) return;
    // The toolkit's tab strip and frame take more than the 20 pixels the layout leaves for them;
    // a control reaching past its page would lose its lower scroll bar under the page's edge.
    // Only the shown page follows the tab control's size; the others take it when shown.
    const QRect visible =
        m_pagePlace.intersected(QRect(QPoint(0, 0), m_controls->tabs->currentWidget()->size()));
    for (QWidget* control :
         {static_cast<QWidget*>(m_controls->editBox), static_cast<QWidget*>(m_controls->page),
          static_cast<QWidget*>(m_controls->clipList)})
        control->setGeometry(visible);
}

platform::Rect QtMainWindowPort::windowRect() {
    return m_controls ? toRect(m_controls->window->geometry()) : platform::Rect{};
}

void QtMainWindowPort::setWindowRect(const platform::Rect& r) {
    if (!m_controls) return;
    // A rectangle too small to show a control leaves the window as much out of reach as one
    // saved on a screen that is gone.
    QRect wanted(r.left, r.top, std::max(r.width, kMinimumWindowWidth),
                 std::max(r.height, kMinimumWindowHeight));
    // The centre decides whether the window can be reached. A saved 800 by 600 window at (5000,
    // 100) has its centre at (5399, 399); with a single 1920 by 1080 screen at the origin no
    // screen holds that point, so the window moves to the primary screen's free corner, shrunk if
    // it is larger than the free area.
    if (!QGuiApplication::screenAt(wanted.center())) {
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        wanted.setSize(wanted.size().boundedTo(available.size()));
        wanted.moveTopLeft(available.topLeft());
    }
    m_controls->window->setGeometry(wanted);
}

state::WindowState QtMainWindowPort::windowState() {
    if (!m_controls) return state::WindowState::Normal;
    // Minimized is asked first because a window can carry both states at once, when it was
    // maximized before it was minimized.
    if (m_controls->window->isMinimized()) return state::WindowState::Minimized;
    if (m_controls->window->isMaximized()) return state::WindowState::Maximized;
    return state::WindowState::Normal;
}

void QtMainWindowPort::setWindowState(state::WindowState state) {
    if (!m_controls) return;
    switch (state) {
        case state::WindowState::Normal:
            m_controls->window->setWindowState(Qt::WindowNoState);
            break;
        case state::WindowState::Minimized:
            m_controls->window->setWindowState(Qt::WindowMinimized);
            break;
        case state::WindowState::Maximized:
            m_controls->window->setWindowState(Qt::WindowMaximized);
            break;
    }
}

void QtMainWindowPort::setAlwaysOnTop(bool onTop) {
    if (!m_controls) return;
    QWidget& window = *m_controls->window;
    // Changing a window flag makes Qt hide the window, even if the value is the same in the end,
    // so an unchanged setting returns early.
    if (window.windowFlags().testFlag(Qt::WindowStaysOnTopHint) == onTop) return;
    const bool wasVisible = window.isVisible();
    window.setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    // Brings back the window that the flag change hid; one that was not visible before stays
    // hidden.
    if (wasVisible) window.show();
}

void QtMainWindowPort::setMenuChecked(LayoutItem item, bool checked) {
    if (!m_controls) return;
    const auto it = m_controls->layoutActions.find(item);
    // setChecked emits toggled but not triggered, so showing the core's state does not run a
    // command tied to triggered. An item without an action is passed over.
    if (it != m_controls->layoutActions.end()) it->second->setChecked(checked);
}

void QtMainWindowPort::setToolbarButtonPressed(int buttonIndex, bool pressed) {
    if (!m_controls) return;
    const auto it = m_controls->toolbarActions.find(buttonIndex);
    if (it != m_controls->toolbarActions.end()) it->second->setChecked(pressed);
}

void QtMainWindowPort::popupMenu(state::MenuId menu, int x, int y) {
    if (!m_controls) return;
    const auto it = m_controls->menus.find(menu);
    // exec returns only when the menu has closed, and takes screen coordinates, the kind cursorX
    // and cursorY give.
    if (it != m_controls->menus.end()) it->second->exec(QPoint(x, y));
}

int QtMainWindowPort::cursorX() {
    return QCursor::pos().x();
}

int QtMainWindowPort::cursorY() {
    return QCursor::pos().y();
}

platform::Rect QtMainWindowPort::selectedItemRect() {
    return m_controls ? toRect(m_controls->tree->selectedItemOnScreen()) : platform::Rect{};
}

void QtMainWindowPort::destroyWindow() {
    // close() sends a close event, which the window may refuse, so it can still be open
    // afterwards.
    if (m_controls) m_controls->window->close();
}

void QtMainWindowPort::openFindWindow(bool modal) {
    if (m_controls)
        FindWindow::open(m_state->storeSession, m_state->status, m_state->find, m_controls->window,
                         modal);
}

}  // namespace tavrine::ui
