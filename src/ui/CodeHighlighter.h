#pragma once

#include <QSyntaxHighlighter>
#include <QTextCharFormat>

#include <array>

#include "render/LineClassifier.h"

class QTextDocument;

namespace tavrine::ui {

// Colours the code in the text page as the page colours it, one line (block) at a time with the
// core's line classifier; typing recolours the lines it changes and no others. Only the look of
// the text changes: its characters, the undo history and the text written back stay as they are.
class CodeHighlighter : public QSyntaxHighlighter {
    Q_OBJECT
  public:
    explicit CodeHighlighter(QTextDocument* document);

    // Colours the whole text, or takes every colour away. Setting the formats makes the document
    // report a change of its contents, which is none of the text's.
    void setColouring(bool on);
    bool colouring() const { return m_on; }

  protected:
    void highlightBlock(const QString& text) override;

  private:
    render::LineClassifier m_classifier;
    std::array<QTextCharFormat, render::kColourCount> m_formats;
    bool m_on = true;
};

}  // namespace tavrine::ui
