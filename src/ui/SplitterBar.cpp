/*
 * A left press records where the bar was gripped, moves shift the bar itself, and the release
 * emits its final left edge; m_grabOffset, negative while no drag runs, ties the handlers
 * together.
 */
#include "ui/SplitterBar.h"

#include <QMouseEvent>

namespace tavrine::ui {

SplitterBar::SplitterBar(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("分隔条"));
    setCursor(Qt::SplitHCursor);
    setFrameShape(QFrame::NoFrame);
    setAutoFillBackground(true);
}

void SplitterBar::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) m_grabOffset = event->position().toPoint().x();
}

void SplitterBar::mouseMoveEvent(QMouseEvent* event) {
    if (m_grabOffset < 0) return;
    // Follow the pointer while dragging so the user sees where the bar will land.
    const int left = mapToParent(event->position().toPoint()).x() - m_grabOffset;
    move(left, y());
}

void SplitterBar::mouseReleaseEvent(QMouseEvent* event) {
    if (m_grabOffset < 0 || event->button() != Qt::LeftButton) return;
    // The position is relative to the bar: with the bar at 200, gripped at 3 and the pointer at
    // 10, the edge is 210 - 3 = 207.
    const int left = mapToParent(event->position().toPoint()).x() - m_grabOffset;
    m_grabOffset = -1;
    emit dragged(left);
}

}  // namespace tavrine::ui
