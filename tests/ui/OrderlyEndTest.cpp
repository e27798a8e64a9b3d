#include "ui/OrderlyEnd.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>

#include "app/Shell.h"
#include "support/ProgramWindow.h"
#include "support/TempDir.h"
#include "ui/MainWindow.h"

namespace {

using tavrine::state::AppState;

constexpr int kPatienceMs = 10000;

// A dialog that will not be closed by its close box, as the remark editor asking whether to drop
// an edit.
class StayingDialog : public QDialog {
  public:
    using QDialog::QDialog;
    int closeAttempts = 0;

  protected:
    void closeEvent(QCloseEvent* event) override {
        ++closeAttempts;
        event->ignore();
    }
};

class OrderlyEndTest : public ::testing::Test {
  protected:
    void SetUp() override {
#ifdef _WIN32
        // The requests come as signals here; Windows' console events would reach every process
        // on the console, and raising a signal there ends the process.
        GTEST_SKIP() << "end requests are signals only on POSIX systems";
#endif
    }
    tavrine::ui::MainWindow& open() {
        m_program = std::make_unique<tavrine::testing::ProgramWindow>(m_dir.path());
        m_end = std::make_unique<tavrine::ui::OrderlyEnd>(m_program->window);
        m_program->window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&m_program->window));
        return m_program->window;
    }
    AppState& state() { return m_program->shell.state(); }
    bool waitForTheEnd() {
        return QTest::qWaitFor([this] { return !state().library.store.isOpen(); }, kPatienceMs);
    }
    bool pageFileExists() { return std::filesystem::exists(m_dir.path() / "$ide.Html"); }

    tavrine::testing::TempDir m_dir;
    std::unique_ptr<tavrine::testing::ProgramWindow> m_program;
    std::unique_ptr<tavrine::ui::OrderlyEnd> m_end;
};

// A signal while the about box is open: the box goes first, the command that opened it ends with
// the store still open, and only then does the window close through its close path.
TEST_F(OrderlyEndTest, ASignalWaitsForTheCommandWhoseBoxItCloses) {
    tavrine::ui::MainWindow& window = open();
    ASSERT_TRUE(pageFileExists());
    QTimer::singleShot(100, [] { std::raise(SIGTERM); });
    // Should the box stay, the test goes on to fail rather than wait for ever.
    QTimer::singleShot(kPatienceMs, [] {
        if (QWidget* box = QApplication::activeModalWidget()) box->close();
    });
    tavrine::app::AboutCommand(state().ports.messages);  // returns once the box has been closed
    EXPECT_TRUE(state().library.store.isOpen());
    ASSERT_TRUE(waitForTheEnd());
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(pageFileExists());
}

// A dialog that refuses to close is asked once and then left to the user; the window closes when
// the user has closed it.
TEST_F(OrderlyEndTest, ADialogThatStaysIsLeftToTheUser) {
    tavrine::ui::MainWindow& window = open();
    StayingDialog dialog(&window);
    QTimer::singleShot(0, [] { std::raise(SIGINT); });
    QTimer::singleShot(0, [&] {
        QTest::qWait(500);
        EXPECT_EQ(dialog.closeAttempts, 1);
        EXPECT_TRUE(state().library.store.isOpen());
        dialog.accept();
    });
    dialog.exec();
    ASSERT_TRUE(waitForTheEnd());
    EXPECT_FALSE(window.isVisible());
}

}  // namespace
