/*
 * Checks the colours laid over a plain text box by reading the format ranges of each block's
 * layout and comparing them with the page's own colour codes. An invalid QColor stands for black,
 * uncoloured code. The fixture ties the highlighter to its box's document and counts text changes,
 * so the tests can also show that recolouring leaves the text and the undo steps alone.
 */
#include "ui/CodeHighlighter.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

#include <gtest/gtest.h>

#include "render/LineClassifier.h"

namespace {

using tavrine::render::Colour;

QColor pageColour(Colour colour) {
    const std::string_view code = tavrine::render::colourCode(colour);
    // The view is passed with its length, as a string_view need not end in a null character.
    return QColor::fromString(QLatin1StringView(code.data(), static_cast<qsizetype>(code.size())));
}

// The colour the edit box shows at position `at` of block `block`; invalid for black.
QColor colourAt(const QTextBlock& block, int at) {
    QColor colour;
    // Ranges are half open: start 3 with length 2 covers positions 3 and 4. Where ranges overlap,
    // the last one wins.
    for (const QTextLayout::FormatRange& range : block.layout()->formats())
        if (at >= range.start && at < range.start + range.length)
            colour = range.format.foreground().color();
    return colour;
}

// Every position of `part` in block `line` shows `colour` (invalid: black).
void expectColoured(const QPlainTextEdit& edit, int line, const QString& part, QColor colour) {
    const QTextBlock block = edit.document()->findBlockByNumber(line);
    // Only the first occurrence is checked, so `part` must be chosen to be found first at the
    // place meant.
    const int at = static_cast<int>(block.text().indexOf(part));
    // A failed ASSERT leaves this helper only, and the calling test goes on; without it the loop
    // would start at -1.
    ASSERT_GE(at, 0) << part.toStdString();
    // Colours are compared by name, and an invalid QColor is named #000000, so explicit black
    // passes as uncoloured too.
    for (int i = at; i < at + part.size(); ++i)
        EXPECT_EQ(colourAt(block, i).name().toStdString(), colour.name().toStdString())
            << part.toStdString() << " at " << i - at;
}

// Chinese text arrives as an input method commits it.
void typeCommitted(QWidget* widget, const QString& text) {
    QInputMethodEvent event;
    // sendEvent delivers at once, so the text is in the widget when this helper returns.
    event.setCommitString(text);
    QApplication::sendEvent(widget, &event);
}

// Any format range counts, whatever its colour, so a false result means that no block has
// formatting left.
bool hasColours(const QPlainTextEdit& edit) {
    for (QTextBlock b = edit.document()->begin(); b.isValid(); b = b.next())
        if (!b.layout()->formats().isEmpty()) return true;
    return false;
}

class CodeHighlighterTest : public ::testing::Test {
  protected:
    // m_edit is declared before m_highlighter, so its document already exists here.
    CodeHighlighterTest() : m_highlighter(new tavrine::ui::CodeHighlighter(m_edit.document())) {
        QObject::connect(&m_edit, &QPlainTextEdit::textChanged, [this] { ++m_textChanges; });
    }

    QPlainTextEdit m_edit;
    tavrine::ui::CodeHighlighter* m_highlighter;
    int m_textChanges = 0;
};

// Characters of two and four GBK bytes before the coloured parts: the byte positions of the
// classifier are mapped onto the characters of the box, never onto half a character.
TEST_F(CodeHighlighterTest, ColoursEachLineAsThePageDoes) {
    m_edit.setPlainText(
        QString::fromUtf8(".子程序 计算, 整数型, 公开, 算一下\n"
                          ".参数 甲, 文本型, 参考\n"
                          "\U00020000 ＝ “文本” ' 备注 “引”\n"
                          "    .如果真 (甲 ＝ “\U00020000”)\n"
                          "    ' 注释\n"
                          ".支持库 unknownLib\n"
                          ".版本 2"));
    expectColoured(m_edit, 0, QStringLiteral(" 计算"), pageColour(Colour::DeclaredName));
    expectColoured(m_edit, 0, QStringLiteral(" 整数型"), pageColour(Colour::TypeName));
    expectColoured(m_edit, 0, QStringLiteral("公开"), pageColour(Colour::Attribute));
    expectColoured(m_edit, 0, QStringLiteral(" 算一下"), pageColour(Colour::Remark));
    expectColoured(m_edit, 1, QStringLiteral("甲"), QColor());
    expectColoured(m_edit, 1, QStringLiteral("参考"), pageColour(Colour::Attribute));
    expectColoured(m_edit, 2, QString::fromUtf8("\U00020000 ＝ "), QColor());
    // The line's first character takes four GBK bytes but two positions in a QString, so this
    // constant starts at byte 8 and position 5.
    expectColoured(m_edit, 2, QStringLiteral("“文本”"), pageColour(Colour::TextConstant));
    expectColoured(m_edit, 2, QStringLiteral(" 备注 "), pageColour(Colour::Remark));
    // Quoted text keeps the constant's colour even inside a remark.
    expectColoured(m_edit, 2, QStringLiteral("“引”"), pageColour(Colour::TextConstant));
    expectColoured(m_edit, 3, QStringLiteral(".如果真 "), pageColour(Colour::FlowKeyword));
    expectColoured(m_edit, 3, QString::fromUtf8("“\U00020000”"), pageColour(Colour::TextConstant));
    expectColoured(m_edit, 3, QStringLiteral("(甲 ＝ "), QColor());
    expectColoured(m_edit, 4, QStringLiteral("' 注释"), pageColour(Colour::Remark));
    expectColoured(m_edit, 5, QStringLiteral("unknownLib"), pageColour(Colour::UnknownLibrary));
    expectColoured(m_edit, 6, QStringLiteral(".版本 2"), QColor());
}

TEST_F(CodeHighlighterTest, TypingRecoloursTheLineAndChangesTheTextOnce) {
    m_edit.setPlainText(QStringLiteral("a ＝ 1\n.如果真"));
    m_edit.show();
    m_edit.moveCursor(QTextCursor::End);
    expectColoured(m_edit, 1, QStringLiteral(".如果真"), QColor());  // no keyword yet
    // Setting the text has already been counted, so the count restarts just before the key.
    m_textChanges = 0;
    // The blank completes the keyword and is coloured with it. A count of one shows that the
    // recolouring sends no text change of its own.
    QTest::keyClick(&m_edit, Qt::Key_Space);
    EXPECT_EQ(m_textChanges, 1);
    expectColoured(m_edit, 1, QStringLiteral(".如果真 "), pageColour(Colour::FlowKeyword));
    typeCommitted(&m_edit, QStringLiteral("“x”"));
    expectColoured(m_edit, 1, QStringLiteral("“x”"), pageColour(Colour::TextConstant));
    EXPECT_EQ(m_edit.toPlainText(), QStringLiteral("a ＝ 1\n.如果真 “x”"));
}

TEST_F(CodeHighlighterTest, SwitchingOffTakesTheColoursAwayAndLeavesTheText) {
    const QString code = QStringLiteral("x ＝ “a” ' b\n.否则");
    m_edit.setPlainText(code);
    // Taken after the text is set, so that only later steps make a difference.
    const int undoSteps = m_edit.document()->availableUndoSteps();
    ASSERT_TRUE(hasColours(m_edit));
    m_highlighter->setColouring(false);
    EXPECT_FALSE(hasColours(m_edit));
    m_edit.moveCursor(QTextCursor::End);
    QTest::keyClicks(&m_edit, QStringLiteral(" ' c"));  // a new remark stays black
    EXPECT_FALSE(hasColours(m_edit));
    m_highlighter->setColouring(true);
    // The remark typed while colouring was off gets its colour from the switch alone, with no
    // further edit.
    expectColoured(m_edit, 1, QStringLiteral(" c"), pageColour(Colour::Remark));
    EXPECT_EQ(m_edit.toPlainText(), code + QStringLiteral(" ' c"));
    // The four typed characters merge into one undo step, so neither switch added any.
    EXPECT_EQ(m_edit.document()->availableUndoSteps(), undoSteps + 1);  // the typing alone
}

}  // namespace
