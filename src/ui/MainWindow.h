#pragma once

#include <QWidget>

#include <vector>

#include "app/Shell.h"
#include "ui/QtDesktop.h"
#include "ui/QtMainWindowPort.h"

class QKeyEvent;
class QMouseEvent;
class QTabBar;

namespace tavrine::ui {

// The main window: the controls, laid out by the core's ApplyLayout and reached by the core
// through the desktop's window port. It shows core state and forwards what the user does;
// nothing more.
class MainWindow : public QWidget {
    Q_OBJECT
  public:
    // The window over `shell`'s state, served by `desktop`; both outlive it.
    MainWindow(app::Shell& shell, QtDesktop& desktop, QWidget* parent = nullptr);
    ~MainWindow() override;

    app::Shell& shell() { return m_shell; }
    const std::vector<QIcon>& pictures() const { return m_desktop.window().pictures(); }

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // By Qt's rule, returning true stops the event before `watched` gets it, and false lets it go
    // on.
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void createControls();
    void connectTree();
    void createCommands();
    void onTreeKey(QKeyEvent* event, bool* handled);
    void connectDrops();
    void onTabBarPressed(const QMouseEvent* event);
    void onUserEditedText();

    app::Shell& m_shell;
    QtDesktop& m_desktop;
    MainWindowControls m_controls;
    bool m_destroyed = false;
    bool m_shown = false;
};

}  // namespace tavrine::ui
