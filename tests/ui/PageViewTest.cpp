/*
 * Checks when a large code text is rendered to the HTML file in the store's directory. The fixture
 * opens a main window on a temporary store; the tests put text in the edit box and search the file
 * on disk for the method name in it. With the page out of view the rendering waits for a pause in
 * typing, while showing the page or typing with it in view renders without waiting.
 */
#include "ui/PageView.h"

#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <memory>

#include "support/TempDir.h"
#include "support/TreeNotation.h"
#include "text/Gbk.h"
#include "ui/MainWindow.h"

namespace {

using tavrine::testing::readFile;

// The window on a store with one code node, selected, and its text page in the edit box.
class LargeTextPage : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tavrine::testing::TreeNotation::writeStore(m_dir.file("Tavrine.edb"), "A"));
        m_window = std::make_unique<MainWindow>(QString::fromStdString(m_dir.path().string()));
        m_window->show();
        m_window->shell().state().tree.setSelected(1);
        m_editBox = m_window->findChild<QPlainTextEdit*>(QStringLiteral("编辑框"));
        m_page = m_window->findChild<PageView*>(QStringLiteral("网页框"));
        m_tabs = m_window->findChild<QTabWidget*>(QStringLiteral("选择夹"));
        ASSERT_TRUE(m_editBox && m_page && m_tabs);
    }
    void TearDown() override { m_window->close(); }

    // The user's edit box takes 2 MB of code naming a method `mark`.
    void typeLargeCode(const QString& mark) {
        QString code = QStringLiteral(".版本 2\n\n.子程序 ") + mark + QStringLiteral("\n");
        // 2 << 20 is 2,097,152 characters, added after the short header that holds the mark.
        code += QString(2 << 20, QLatin1Char('x'));
        m_editBox->setPlainText(code);
    }
    bool pageNames(const QString& mark) {
        return readFile(m_dir.file("$ide.Html")).find(mark.toStdString()) != std::string::npos;
    }

    // Declared before the window so that it is destroyed after it.
    tavrine::testing::TempDir m_dir;
    std::unique_ptr<MainWindow> m_window;
    QPlainTextEdit* m_editBox = nullptr;
    PageView* m_page = nullptr;
    QTabWidget* m_tabs = nullptr;
};

TEST_F(LargeTextPage, IsRenderedWhenTypingPauses) {
    QSignalSpy due(m_page, &PageView::renderDue);
    typeLargeCode(QStringLiteral("firstMark"));
    typeLargeCode(QStringLiteral("pausedMark"));
    // Read before the event loop runs again, so a delayed rendering cannot have happened yet.
    EXPECT_FALSE(pageNames(QStringLiteral("pausedMark")));
    ASSERT_TRUE(due.wait(5000));
    // Two edits in a row share one signal.
    EXPECT_EQ(due.count(), 1);
    EXPECT_TRUE(pageNames(QStringLiteral("pausedMark")));
}

TEST_F(LargeTextPage, IsRenderedAsSoonAsItsPageIsShown) {
    typeLargeCode(QStringLiteral("shownMark"));
    m_tabs->setCurrentIndex(1);  // "网页显示"
    EXPECT_TRUE(pageNames(QStringLiteral("shownMark")));
    typeLargeCode(QStringLiteral("inViewMark"));  // while the page is in view, at once
    EXPECT_TRUE(pageNames(QStringLiteral("inViewMark")));
}

}  // namespace
