/*
 * Builds a row of three slots, each a box with a 16-pixel picture beside a plain text label, and
 * lets callers fill, size and read them by index. The constructor creates every label and box, so
 * the other methods use the pointers in m_parts unchecked.
 */
#include "ui/StatusBarWidget.h"

#include <QHBoxLayout>
#include <QIcon>

namespace tavrine::ui {

StatusBarWidget::StatusBarWidget(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("状态条"));
    // Each part is as wide as its text's bytes × 6 + 30 pixels: a 12-pixel font fits that.
    QFont small = font();
    small.setPixelSize(12);
    setFont(small);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(2, 1, 2, 1);
    row->setSpacing(2);
    for (size_t i = 0; i < m_parts.size(); ++i) {
        Part& p = m_parts[i];
        p.box = new QWidget(this);
        p.box->setObjectName(QStringLiteral("状态条部分%1").arg(i));
        auto* inner = new QHBoxLayout(p.box);
        inner->setContentsMargins(2, 0, 2, 0);
        inner->setSpacing(3);
        p.picture = new QLabel(p.box);
        p.picture->setFixedSize(16, 16);
        p.text = new QLabel(p.box);
        p.text->setObjectName(QStringLiteral("状态条文本%1").arg(i));
        p.text->setTextFormat(Qt::PlainText);
        inner->addWidget(p.picture);
        inner->addWidget(p.text, 1);
        row->addWidget(p.box);
    }
    // The stretch takes the spare width, so the parts stay packed at the start of the row.
    row->addStretch(1);
}

// `part` runs from 0 to 2; at() throws std::out_of_range for anything else, since a negative index
// becomes a huge size_t. A null `icon` keeps the picture already shown.
void StatusBarWidget::setPart(int part, const QIcon* icon, const QString& text) {
    Part& p = m_parts.at(static_cast<size_t>(part));
    if (icon) p.picture->setPixmap(icon->pixmap(16, 16));
    p.text->setText(text);
}

void StatusBarWidget::setPartWidth(int part, int width) {
    m_parts.at(static_cast<size_t>(part)).box->setFixedWidth(width);
}

QString StatusBarWidget::partText(int part) const {
    return m_parts.at(static_cast<size_t>(part)).text->text();
}

}  // namespace tavrine::ui
