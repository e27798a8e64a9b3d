#include "ui/PageView.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QFontDatabase>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <memory>

#include "support/ProgramWindow.h"
#include "support/TempDir.h"
#include "support/TreeNotation.h"
#include "text/Gbk.h"
#include "ui/MainWindow.h"
#include "ui/PageFonts.h"
#include "ui/ToolkitTranslations.h"

namespace {

using tavrine::testing::readFile;

// The window on a store with one code node, selected, and its text page in the edit box.
class LargeTextPage : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tavrine::testing::TreeNotation::writeStore(m_dir.file("Tavrine.edb"), "A"));
        m_program = std::make_unique<tavrine::testing::ProgramWindow>(m_dir.path());
        m_program->window.show();
        m_program->shell.state().library.tree.setSelected(1);
        m_editBox = m_program->window.findChild<QPlainTextEdit*>(QStringLiteral("编辑框"));
        m_page = m_program->window.findChild<tavrine::ui::PageView*>(QStringLiteral("网页框"));
        m_tabs = m_program->window.findChild<QTabWidget*>(QStringLiteral("选择夹"));
        ASSERT_TRUE(m_editBox && m_page && m_tabs);
    }
    void TearDown() override { m_program->window.close(); }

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

    tavrine::testing::TempDir m_dir;
    std::unique_ptr<tavrine::testing::ProgramWindow> m_program;
    QPlainTextEdit* m_editBox = nullptr;
    tavrine::ui::PageView* m_page = nullptr;
    QTabWidget* m_tabs = nullptr;
};

TEST_F(LargeTextPage, IsRenderedWhenTypingPauses) {
    QSignalSpy due(m_page, &tavrine::ui::PageView::renderDue);
    typeLargeCode(QStringLiteral("firstMark"));
    typeLargeCode(QStringLiteral("pausedMark"));
    EXPECT_FALSE(pageNames(QStringLiteral("pausedMark")));
    ASSERT_TRUE(due.wait(5000));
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

// One Chinese face for every script and every generic family, so a page that names a face the
// system lacks (宋体 on Linux) or none shows Latin and Chinese alike, all at the tables' size.
TEST_F(LargeTextPage, TheEngineDrawsEveryScriptInOneChineseFaceAtThePagesSize) {
    QWebEngineSettings* settings = m_page->engine()->settings();
    const QString family = tavrine::ui::pageFontFamily();
    EXPECT_TRUE(QFontDatabase::families(QFontDatabase::SimplifiedChinese).contains(family))
        << family.toStdString();
    for (const auto face : {QWebEngineSettings::StandardFont, QWebEngineSettings::FixedFont,
                            QWebEngineSettings::SerifFont, QWebEngineSettings::SansSerifFont,
                            QWebEngineSettings::CursiveFont, QWebEngineSettings::FantasyFont})
        EXPECT_EQ(settings->fontFamily(face), family) << face;
    EXPECT_EQ(settings->fontSize(QWebEngineSettings::DefaultFontSize),
              tavrine::ui::kPageFontPixels);
    EXPECT_EQ(settings->fontSize(QWebEngineSettings::DefaultFixedFontSize),
              tavrine::ui::kPageFontPixels);
}

// The page's context menu is the program's: copy (with a selection only) and select all.
TEST_F(LargeTextPage, ItsContextMenuOffersOnlyCopyAndSelectAll) {
    QWebEngineView* engine = m_page->engine();
    emit engine->customContextMenuRequested(QPoint(10, 10));
    auto* menu = engine->findChild<QMenu*>(QStringLiteral("网页框菜单"));
    ASSERT_NE(menu, nullptr);
    QStringList texts;
    for (const QAction* action : menu->actions()) texts << action->text();
    EXPECT_EQ(texts, (QStringList{QStringLiteral("复制"), QStringLiteral("全选")}));
    EXPECT_FALSE(menu->actions().first()->isEnabled());  // nothing is selected yet
    menu->close();
}

// The toolkit's own texts are Chinese: the standard buttons of the message boxes and the file
// dialogs.
TEST(ToolkitTranslations, StandardButtonsAndFileDialogsSpeakChinese) {
    ASSERT_TRUE(tavrine::ui::installToolkitTranslations(*QApplication::instance()));
    QMessageBox box(QMessageBox::Question, QStringLiteral("信息："), QStringLiteral("?"),
                    QMessageBox::Ok | QMessageBox::Cancel | QMessageBox::Yes | QMessageBox::No);
    const std::pair<QMessageBox::StandardButton, QString> buttons[] = {
        {QMessageBox::Ok, QStringLiteral("确定")},
        {QMessageBox::Cancel, QStringLiteral("取消")},
        {QMessageBox::Yes, QStringLiteral("是(&Y)")},
        {QMessageBox::No, QStringLiteral("否(&N)")}};
    for (const auto& [button, text] : buttons)
        EXPECT_EQ(box.button(button)->text(), text);
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    QStringList labels;
    for (const QLabel* label : dialog.findChildren<QLabel*>()) labels << label->text();
    EXPECT_TRUE(labels.contains(QStringLiteral("查找范围：")) || labels.contains(QStringLiteral("查看：")))
        << labels.join(QLatin1Char('|')).toStdString();
}

}  // namespace
