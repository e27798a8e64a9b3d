#pragma once

#include <QLabel>
#include <QWidget>

#include <array>

namespace tavrine::ui {

// The three-part status bar "状态条": each part a picture and a text with a width set by the core.
class StatusBarWidget : public QWidget {
    Q_OBJECT
  public:
    explicit StatusBarWidget(QWidget* parent = nullptr);

    void setPart(int part, const QIcon* icon, const QString& text);
    void setPartWidth(int part, int width);
    QString partText(int part) const;

  private:
    struct Part {
        QLabel* picture = nullptr;
        QLabel* text = nullptr;
        QWidget* box = nullptr;
    };
    std::array<Part, 3> m_parts;
};

}  // namespace tavrine::ui
