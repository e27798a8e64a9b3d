#pragma once

#include <QFrame>

namespace tavrine::ui {

// The vertical splitter bar "分隔条": reports where it was dropped; the window places it.
class SplitterBar : public QFrame {
    Q_OBJECT
  public:
    explicit SplitterBar(QWidget* parent = nullptr);

  signals:
    // The bar was dragged and dropped; `left` is its new left edge in the parent's coordinates.
    void dragged(int left);

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    int m_grabOffset = -1;
};

}  // namespace tavrine::ui
