/*
 * Shows the find settings and writes each change straight back to the shared FindState, so there
 * is no accept step and a search uses what is on screen. open reuses the window its owner already
 * has, or makes a modal or modeless one. Construction creates the controls, fills them and only
 * then connects them. The session, status line and find state are held by reference and must
 * outlive the window.
 */
#include "ui/FindWindow.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>

#include "commands/FindCommands.h"
#include "commands/FindWindowEvents.h"
#include "ui/QtText.h"

namespace tavrine::ui {

FindWindow::FindWindow(state::StoreSession& session, state::StatusLine& status,
                       state::FindState& find, QWidget* owner)
    : QDialog(owner), m_session(session), m_status(status), m_find(find) {
    setObjectName(QStringLiteral("FindWindow"));
    setWindowTitle(QStringLiteral("查找"));
    setFixedSize(376, 166);
    createControls();
    showSettings();
    // Must come after showSettings: filling the search text emits textChanged, which would write
    // into the settings while they are still being shown.
    connectEvents();
}

FindWindow::~FindWindow() {
    // Runs however the window goes away: closed by the user, removed by closeFor, deleted with its
    // owner, or at the end of a modal call.
    commands::OnFindWindowDestroyed(m_session, m_find);
}

void FindWindow::open(state::StoreSession& session, state::StatusLine& status,
                      state::FindState& find, QWidget* owner, bool modal) {
    // The window is a direct child of its owner, so the search by type finds it without a separate
    // pointer. Without an owner there is nothing to search, and a new window is made.
    FindWindow* window =
        owner ? owner->findChild<FindWindow*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    if (window) {
        // Clears only the minimized bit, so other window states survive.
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
        window->show();
        window->raise();
        window->activateWindow();
        return;
    }
    if (modal) {
        // exec returns once the dialog is closed, so it can live on the stack; its destructor then
        // informs the core.
        FindWindow dialog(session, status, find, owner);
        dialog.exec();
        return;
    }
    window = new FindWindow(session, status, find, owner);
    // Closing frees the window, so the next open finds none and builds it from the current
    // settings.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    window->raise();
    window->activateWindow();
}

void FindWindow::closeFor(QWidget* owner) {
    if (!owner) return;
    // Deletes at once instead of going through close; when no window is open the pointer is null
    // and nothing happens.
    delete owner->findChild<FindWindow*>(QString(), Qt::FindDirectChildrenOnly);
}

// Like the two helpers below, makes a child of the window, which therefore deletes it. Names and
// captions are read as UTF-8, so the source text must be in that encoding.
QLabel* FindWindow::addLabel(const char* name, const char* caption, const QRect& place) {
    auto* label = new QLabel(QString::fromUtf8(caption), this);
    label->setObjectName(QString::fromUtf8(name));
    label->setGeometry(place);
    return label;
}

QCheckBox* FindWindow::addCheckBox(const char* name, const char* caption, const QRect& place) {
    auto* box = new QCheckBox(QString::fromUtf8(caption), this);
    box->setObjectName(QString::fromUtf8(name));
    box->setGeometry(place);
    return box;
}

QRadioButton* FindWindow::addRadioButton(const char* name, const char* caption,
                                         const QRect& place) {
    auto* button = new QRadioButton(QString::fromUtf8(caption), this);
    button->setObjectName(QString::fromUtf8(name));
    button->setGeometry(place);
    return button;
}

void FindWindow::createControls() {
    addLabel("标签1", "查找对象：", {8, 8, 60, 20});
    m_names = addCheckBox("选择框项目", "节点(&X)", {80, 8, 64, 20});
    m_code = addCheckBox("选择框代码", "代码(&D)", {184, 8, 72, 20});
    addLabel("标签3", "查找模式：", {8, 34, 60, 20});
    // Radio buttons with the same parent exclude one another, so these three need no button group.
    m_plain = addRadioButton("单选框常规", "常规(&C)", {80, 34, 72, 20});
    m_wildcard = addRadioButton("单选框通配符", "通配符(&T)", {184, 34, 98, 20});
    m_regex = addRadioButton("单选框正则", "正则(&Z)", {281, 34, 72, 20});
    addLabel("标签2", "查找内容：", {8, 60, 60, 20});
    m_content = new QLineEdit(this);
    m_content->setObjectName(QStringLiteral("编辑框内容"));
    m_content->setGeometry(80, 60, 176, 20);
    auto* find = new QPushButton(QStringLiteral("查找(&K)"), this);
    find->setObjectName(QStringLiteral("按钮查找"));
    find->setGeometry(280, 58, 64, 24);
    find->setDefault(true);  // Enter in the search text finds, as in any find box
    connect(find, &QPushButton::clicked, this,
            [this] { commands::findNext(m_session, m_status, m_find); });
    addLabel("标签4", "查找选项：", {8, 88, 60, 20});
    m_caseSensitive = addCheckBox("选择框区分大小写", "区分大小写(&Q)", {80, 88, 104, 20});
    m_exactMatch = addCheckBox("选择框精确匹配", "精确匹配(&P)", {184, 88, 93, 20});
    addLabel("标签5", "通配正则：", {8, 117, 60, 20});
    m_multiLine = addCheckBox("选择框匹配多行", "匹配多行(&P)", {80, 117, 104, 20});
    m_global = addCheckBox("选择框全局匹配", "全局匹配(&J)", {184, 117, 93, 20});
    m_placeLink = addLabel("超级链接框1", "<a href=\"#\">关于查找位置</a>", {280, 113, 80, 24});
    m_placeLink->setTextFormat(Qt::RichText);
    m_placeLink->setCursor(Qt::PointingHandCursor);
    // A label has no clicked signal, so its presses are caught in eventFilter.
    m_placeLink->installEventFilter(this);
}

void FindWindow::showSettings() {
    const commands::FindControls c = commands::findControlsFor(m_find.settings);
    m_names->setChecked(c.namesChecked);
    m_code->setChecked(c.codeChecked);
    // The order gives checkedMode its meaning: 0 plain, 1 wildcard, 2 regex. It must stay within 0
    // to 2.
    QRadioButton* modes[] = {m_plain, m_wildcard, m_regex};
    modes[c.checkedMode]->setChecked(true);
    m_content->setText(toQString(c.content));
    m_content->selectAll();
    m_content->setFocus();
    m_exactMatch->setChecked(c.exactMatch);
    m_multiLine->setChecked(c.multiLineMatch);
    m_global->setChecked(c.globalMatch);
    m_caseSensitive->setChecked(c.caseSensitive);
}

void FindWindow::connectEvents() {
    // The lambdas capture the settings object this refers to, not the local name, so they stay
    // valid after this method returns.
    search::FindSettings& f = m_find.settings;
    // Both boxes are passed whichever was clicked, so the core judges the pair as a whole.
    auto targetClicked = [this, &f] {
        commands::OnFindTargetClicked(f, m_names->isChecked(), m_code->isChecked());
    };
    connect(m_names, &QCheckBox::clicked, this, targetClicked);
    connect(m_code, &QCheckBox::clicked, this, targetClicked);
    // The regex button is not passed: if neither plain nor wildcard is checked, it must be the
    // one.
    auto modeClicked = [this, &f] {
        commands::OnFindModeClicked(f, m_plain->isChecked(), m_wildcard->isChecked());
    };
    for (QRadioButton* button : {m_plain, m_wildcard, m_regex})
        connect(button, &QRadioButton::clicked, this, modeClicked);
    // Stores the text in GBK at each change, so Enter or the find button needs no extra step to
    // collect it.
    connect(m_content, &QLineEdit::textChanged, this,
            [&f](const QString& text) { f.content = toGbk(text); });
    // clicked fires for the user's clicks but not for setChecked, so filling the boxes from code
    // does not come back here.
    connect(m_caseSensitive, &QCheckBox::clicked, this,
            [&f](bool checked) { f.caseSensitive = checked; });
    connect(m_exactMatch, &QCheckBox::clicked, this,
            [&f](bool checked) { f.exactMatch = checked; });
    connect(m_multiLine, &QCheckBox::clicked, this,
            [&f](bool checked) { f.multiLineMatch = checked; });
    connect(m_global, &QCheckBox::clicked, this, [&f](bool checked) { f.globalMatch = checked; });
}

// Takes only a left press on the link; other buttons and events go on to the dialog's own
// handling.
bool FindWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_placeLink && event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        commands::OnFindPlaceLinkPressed(m_session);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace tavrine::ui
