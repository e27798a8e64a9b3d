/*
 * Turns a session's decisions into a Qt dialog and the dialog's events into calls on the session.
 * Clicks, edits and keys go in through the session's On... methods; the session acts on the window
 * through the private port methods, which show text, ask for files and close it. Closing by the
 * session and by the close box both run through done, which tells the session before the dialog
 * hides. Texts are converted at this border between GBK with CR LF and QString with LF.
 */
#include "ui/TextEntryWindow.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>

#include "ui/CommandWidgets.h"
#include "ui/QtMessageBoxes.h"
#include "ui/QtText.h"
#include "ui/TextEntryDialogs.h"

namespace tavrine::ui {
namespace {

QRect toQRect(const platform::Rect& rect) {
    return QRect(rect.left, rect.top, rect.width, rect.height);
}

// The prompt's height is estimated at 12 pixels a line: pick the largest font that fits it.
QFont promptFont(QFont font) {
    // Line spacing usually exceeds the pixel size, so the search starts at the line height and
    // goes down: if 12 pixels gives a spacing of 15 and 10 the first that is at most 12, the
    // result is 10. When no size fits, the font is left at 2 pixels.
    for (int pixels = textentry::TextEntryDesign::kLineHeight; pixels > 1; --pixels) {
        font.setPixelSize(pixels);
        if (QFontMetrics(font).lineSpacing() <= textentry::TextEntryDesign::kLineHeight) break;
    }
    return font;
}

// Core texts break lines with CR LF, the widgets with LF.
QString toDisplay(const std::string& gbk) {
    return toQString(gbk).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

// The dialog finds a filter's pattern in parentheses at the end of its label; a label that names
// its pattern already is shown as it is.
QString nameFilter(const textentry::FileFilter& filter) {
    // With the pattern "*.txt", the label "Win文本(*.txt)" is returned unchanged, while "Text"
    // becomes "Text (*.txt)".
    const QString label = toQString(filter.label);
    const QString pattern = toQString(filter.pattern);
    if (label.endsWith(QLatin1Char('(') + pattern + QLatin1Char(')'))) return label;
    return label + QStringLiteral(" (") + pattern + QLatin1Char(')');
}

FileDialogRequest toDialogRequest(const textentry::FileDialogSpec& spec) {
    FileDialogRequest request{toQString(spec.title), {}, toQString(spec.defaultSuffix)};
    for (const textentry::FileFilter& filter : spec.filters)
        request.filters.append(nameFilter(filter));
    return request;
}

// The core takes file names as UTF-8 on every platform (QFile::encodeName would give the ANSI
// code page on Windows).
std::optional<std::string> utf8Path(const QString& path) {
    // The dialogs answer a cancel with an empty path; the core sees that as no value.
    if (path.isEmpty()) return std::nullopt;
    return path.toStdString();
}

}  // namespace

TextEntryWindow::TextEntryWindow(const textentry::TextEntryRequest& request,
                                 TextEntryDialogs& dialogs, QWidget* parent)
    : QDialog(parent), m_dialogs(dialogs), m_session(request, *this) {
    setModal(true);
    setWindowTitle(toQString(request.title));
    // The controls must exist before OnCreated: the port methods the session can call, such as
    // showInputText, use m_input without a null check.
    buildControls();
    m_prompt->setText(toDisplay(request.prompt));
    m_session.OnCreated();
    resize(textentry::TextEntryDesign::kWindowWidth, textentry::TextEntryDesign::kWindowHeight);
    // Qt holds back the resize event of a window not yet shown, so the controls are placed here
    // directly.
    applyLayout();
    m_input->setFocus();
}

void TextEntryWindow::buildControls() {
    m_prompt = new QLabel(this);
    m_prompt->setObjectName(QStringLiteral("编辑框提示"));
    m_prompt->setTextFormat(Qt::PlainText);
    m_prompt->setWordWrap(true);
    m_prompt->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_prompt->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_prompt->setFont(promptFont(m_prompt->font()));

    m_input = new QPlainTextEdit(this);
    m_input->setObjectName(QStringLiteral("编辑框输入区"));
    m_input->installEventFilter(this);
    // Each edit hands the session the whole text, converted anew, not just the change.
    connect(m_input, &QPlainTextEdit::textChanged, this,
            [this] { m_session.OnTextEdited(inputText()); });

    m_container = new QWidget(this);
    m_container->setObjectName(QStringLiteral("外形框按钮容器"));
    m_openButton = addButton(m_container, "按钮打开文件", QStringLiteral("打开(&D)..."));
    m_saveButton = addButton(m_container, "按钮另存文件", QStringLiteral("另存到(&L)..."));
    m_acceptButton = addButton(m_container, "按钮确认", QStringLiteral("确认(&1)"));
    m_cancelButton = addButton(m_container, "按钮取消", QStringLiteral("取消(&2)"));
    m_openButton->installEventFilter(this);

    connect(m_openButton, &QPushButton::clicked, this, [this] { m_session.OnLoad(); });
    connect(m_saveButton, &QPushButton::clicked, this, [this] { m_session.OnSave(); });
    connect(m_acceptButton, &QPushButton::clicked, this, [this] { m_session.OnAccept(); });
    connect(m_cancelButton, &QPushButton::clicked, this, [this] { m_session.OnCancel(); });
}

QPushButton* TextEntryWindow::addButton(QWidget* container, const char* name,
                                        const QString& caption) {
    auto* button = new QPushButton(caption, container);
    button->setObjectName(QString::fromUtf8(name));
    // Enter belongs to the input box; no button is a default button.
    button->setAutoDefault(false);
    return button;
}

void TextEntryWindow::applyLayout() {
    // The session computes the rectangles from the window's size. The buttons are children of
    // m_container, so their rectangles count from its corner, while those of the prompt, the input
    // box and the container count from the window's.
    const textentry::TextEntryLayout layout = m_session.layout(width(), height());
    m_prompt->setGeometry(toQRect(layout.prompt));
    m_prompt->setVisible(layout.promptVisible);
    m_input->setGeometry(toQRect(layout.input));
    m_container->setGeometry(toQRect(layout.container));
    m_openButton->setGeometry(toQRect(layout.openButton));
    m_saveButton->setGeometry(toQRect(layout.saveButton));
    m_acceptButton->setGeometry(toQRect(layout.acceptButton));
    m_cancelButton->setGeometry(toQRect(layout.cancelButton));
}

void TextEntryWindow::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    applyLayout();
}

std::string TextEntryWindow::inputText() const {
    // The editor's text has bare LF breaks, so "a", LF, "b" leaves here as "a", CR, LF, "b".
    return toGbk(m_input->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n")));
}

void TextEntryWindow::reject() {
    // QDialog::reject calls the virtual done, so a permitted close still reaches the override
    // below and the session's OnDestroyed.
    if (m_session.OnCloseBox()) QDialog::reject();
}

void TextEntryWindow::done(int result) {
    // The session comes first, so its outcome is settled before QDialog::done hides the window and
    // emits finished.
    m_session.OnDestroyed();
    QDialog::done(result);
}

bool TextEntryWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_input && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const Qt::KeyboardModifiers held = key->modifiers();
        // True swallows the key, so the editor never receives it; false lets the editor handle it
        // as usual.
        return m_session.OnInputKey(coreKey(key), held.testFlag(Qt::ControlModifier),
                                    held.testFlag(Qt::ShiftModifier),
                                    held.testFlag(Qt::AltModifier));
    }
    if (watched == m_openButton && event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // A push button emits clicked for the left button only, so the right button's release is
        // caught here. It counts only inside the button: dragging off before letting go cancels
        // it.
        if (mouse->button() == Qt::RightButton &&
            m_openButton->rect().contains(mouse->position().toPoint())) {
            m_session.OnAddFileNames();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

std::optional<std::string> TextEntryWindow::chooseFileToOpen(
    const textentry::FileDialogSpec& spec) {
    return utf8Path(m_dialogs.openFile(this, toDialogRequest(spec)));
}

std::vector<std::string> TextEntryWindow::chooseFileNames(const textentry::FileDialogSpec& spec) {
    std::vector<std::string> names;
    for (const QString& file : m_dialogs.openFiles(this, toDialogRequest(spec)))
        names.push_back(toGbk(file));
    return names;
}

std::optional<std::string> TextEntryWindow::chooseFileToSave(
    const textentry::FileDialogSpec& spec) {
    return utf8Path(m_dialogs.saveFile(this, toDialogRequest(spec)));
}

platform::MessageAnswer TextEntryWindow::showMessage(const std::string& text,
                                                     platform::MessageButtons buttons,
                                                     platform::MessageIcon icon) {
    return toMessageAnswer(
        m_dialogs.message(this, toQString(text), toQtIcon(icon), toQtButtons(buttons)), buttons);
}

std::string TextEntryWindow::showInputText(const std::string& text) {
    // Without the blocker, setPlainText would emit textChanged and the session's own text would
    // come back to it through OnTextEdited.
    const QSignalBlocker blocker(m_input);
    m_input->setPlainText(toDisplay(text));
    // The text is read back because the round trip can change it: a bare LF passed in returns as
    // CR LF.
    return inputText();
}

void TextEntryWindow::selectAllInput() {
    m_input->selectAll();
}

void TextEntryWindow::closeWindow() {
    // Calling done directly skips reject, so the session isn't asked through OnCloseBox about a
    // close it ordered itself.
    done(m_session.accepted() ? QDialog::Accepted : QDialog::Rejected);
}

}  // namespace tavrine::ui
