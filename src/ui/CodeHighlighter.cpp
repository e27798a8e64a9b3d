/*
 * Colours text by running each block through the core's line classifier and turning the spans it
 * returns into Qt formats. The format table is filled once, in the constructor, and indexed by the
 * colour's number.
 */
#include "ui/CodeHighlighter.h"

#include <QColor>
#include <QTextDocument>

#include <string>

#include "ui/GbkPositions.h"
#include "ui/QtText.h"

namespace tavrine::ui {

CodeHighlighter::CodeHighlighter(QTextDocument* document) : QSyntaxHighlighter(document) {
    setObjectName(QStringLiteral("代码着色"));
    for (int c = 0; c < render::kColourCount; ++c) {
        const std::string_view code = render::colourCode(static_cast<render::Colour>(c));
        m_formats[static_cast<std::size_t>(c)].setForeground(QColor::fromString(
            QLatin1StringView(code.data(), static_cast<qsizetype>(code.size()))));
    }
}

void CodeHighlighter::setColouring(bool on) {
    m_on = on;
    rehighlight();
}

void CodeHighlighter::highlightBlock(const QString& text) {
    // Qt drops a block's old formats before it calls this, so returning early is what removes the
    // colours.
    if (!m_on) return;
    // Through the core's converter: a toolkit built without ICU has no GB18030 encoder.
    const std::string gbk = toGbk(text);
    // Spans count GBK bytes, while setFormat counts UTF-16 units: in "中x" the x is at byte 2 but
    // at position 1.
    GbkPositions positions(gbk, text);
    for (const render::ColourSpan& span : m_classifier.colourSpans(gbk)) {
        const qsizetype start = positions.positionOf(span.start);
        const qsizetype end = positions.positionOf(span.start + span.length);
        setFormat(static_cast<int>(start), static_cast<int>(end - start),
                  m_formats[static_cast<std::size_t>(span.colour)]);
    }
}

}  // namespace tavrine::ui
