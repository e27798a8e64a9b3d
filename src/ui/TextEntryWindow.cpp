#include "ui/TextEntryWindow.h"

#include <QFile>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>

#include <vector>

#include "textentry/TextEntryActions.h"
#include "textentry/TextEntryLayout.h"
#include "ui/QtText.h"
#include "ui/TextEntryDialogs.h"

namespace tavrine {
namespace {

const FileDialogRequest& loadDialog() {
    static const FileDialogRequest request{
        QStringLiteral("读入文本："),
        {QStringLiteral("Win文本(*.txt)"), QStringLiteral("所有文档(*.*)")},
        QStringLiteral("txt")};
    return request;
}

const FileDialogRequest& saveDialog() {
    static const FileDialogRequest request{QStringLiteral("另存编辑框中的文本数据到文件："),
                                           loadDialog().filters, loadDialog().defaultSuffix};
    return request;
}

const FileDialogRequest& fileNamesDialog() {
    static const FileDialogRequest request{
        QStringLiteral("请选择文件名（允许多个连选）："),
        {QStringLiteral("全部文件 (*.*)"), QStringLiteral("TXT文件 (*.txt)")},
        QString()};
    return request;
}

QRect toQRect(const Rect& rect) { return QRect(rect.left, rect.top, rect.width, rect.height); }

// The prompt's height is estimated at 12 pixels a line: pick the largest font that fits it.
QFont promptFont(QFont font) {
    for (int pixels = TextEntryDesign::kLineHeight; pixels > 1; --pixels) {
        font.setPixelSize(pixels);
        if (QFontMetrics(font).lineSpacing() <= TextEntryDesign::kLineHeight) break;
    }
    return font;
}

// Core texts break lines with CR LF, the widgets with LF.
QString toDisplay(const std::string& gbk) {
    return toQString(gbk).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

std::string nativePath(const QString& path) { return QFile::encodeName(path).toStdString(); }

bool isCtrlAlone(Qt::KeyboardModifiers modifiers) {
    return (modifiers & ~Qt::KeypadModifier) == Qt::ControlModifier;
}

}  // namespace

TextEntryWindow::TextEntryWindow(const TextEntryRequest& request, TextEntryDialogs& dialogs,
                                 QWidget* parent)
    : QDialog(parent), m_dialogs(dialogs), m_promptText(request.prompt),
      m_initialText(request.initialText) {
    setModal(true);
    setWindowTitle(toQString(request.title));
    buildControls();
    m_prompt->setText(toDisplay(m_promptText));
    setInputText(m_initialText);
    m_initialShown = inputText();
    resize(TextEntryDesign::kWindowWidth, TextEntryDesign::kWindowHeight);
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

    m_container = new QWidget(this);
    m_container->setObjectName(QStringLiteral("外形框按钮容器"));
    m_openButton = addButton(m_container, "按钮打开文件", QStringLiteral("打开(&D)..."));
    m_saveButton = addButton(m_container, "按钮另存文件", QStringLiteral("另存到(&L)..."));
    m_acceptButton = addButton(m_container, "按钮确认", QStringLiteral("确认(&1)"));
    m_cancelButton = addButton(m_container, "按钮取消", QStringLiteral("取消(&2)"));
    m_openButton->installEventFilter(this);

    connect(m_openButton, &QPushButton::clicked, this, &TextEntryWindow::load);
    connect(m_saveButton, &QPushButton::clicked, this, &TextEntryWindow::save);
    connect(m_acceptButton, &QPushButton::clicked, this, &QDialog::accept);
    // Cancel closes at once: it bypasses the question of reject().
    connect(m_cancelButton, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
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
    const TextEntryLayout layout = computeTextEntryLayout(width(), height(), m_promptText);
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
    return toGbk(m_input->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n")));
}

void TextEntryWindow::setInputText(const std::string& gbk) {
    m_input->setPlainText(toDisplay(gbk));
}

void TextEntryWindow::reject() {
    if (closeNeedsQuestion(inputText(), m_initialShown) &&
        m_dialogs.message(this, toQString(discardQuestionText()), QMessageBox::Question,
                          QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    QDialog::reject();
}

void TextEntryWindow::done(int result) {
    m_accepted = result == QDialog::Accepted;
    if (!m_accepted)
        m_result.clear();
    else if (const std::string text = inputText(); text == m_initialShown)
        m_result = m_initialText;
    else
        m_result = text;
    QDialog::done(result);
}

bool TextEntryWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_input && event->type() == QEvent::KeyPress)
        return handleInputKey(*static_cast<QKeyEvent*>(event));
    if (watched == m_openButton && event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::RightButton &&
            m_openButton->rect().contains(mouse->position().toPoint())) {
            addFileNames();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Ctrl alone with A, S, O or Enter. The input box would select all by itself and would add a
// line break to an accepted text on Ctrl+Enter, so these keys end here.
bool TextEntryWindow::handleInputKey(const QKeyEvent& key) {
    if (!isCtrlAlone(key.modifiers())) return false;
    switch (key.key()) {
    case Qt::Key_A:
        m_input->selectAll();
        return true;
    case Qt::Key_S:
        save();
        return true;
    case Qt::Key_O:
        load();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        accept();
        return true;
    default:
        return false;
    }
}

// A file that cannot be read leaves the text as it is rather than wiping the user's edits.
void TextEntryWindow::load() {
    const QString path = m_dialogs.openFile(this, loadDialog());
    if (path.isEmpty()) return;
    if (const auto text = readTextFile(nativePath(path))) setInputText(*text);
}

void TextEntryWindow::addFileNames() {
    const QStringList files = m_dialogs.openFiles(this, fileNamesDialog());
    if (files.isEmpty()) return;
    std::vector<std::string> paths;
    for (const QString& file : files) paths.push_back(toGbk(file));
    setInputText(appendFileNames(inputText(), paths));
}

void TextEntryWindow::save() {
    const QString path = m_dialogs.saveFile(this, saveDialog());
    if (path.isEmpty()) return;
    const bool written = writeTextFile(nativePath(path), inputText());
    m_dialogs.message(this, toQString(saveReportText(written)), QMessageBox::Information,
                      QMessageBox::Ok);
}

}  // namespace tavrine
