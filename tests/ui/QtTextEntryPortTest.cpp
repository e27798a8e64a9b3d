#include "ui/QtTextEntryPort.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "ScriptedDialogs.h"
#include "textentry/TextEntry.h"

namespace tavrine {
namespace {

// Once the modal loop runs, types into the active window and presses the named button.
void whenModal(const QString& typed, const char* button, QWidget** seenParent) {
    // The zero timer fires only when an event loop runs, here the one inside runTextEntry. The
    // pointers are copied, so what seenParent points to must outlive that loop.
    QTimer::singleShot(0, [=] {
        QWidget* window = QApplication::activeModalWidget();
        ASSERT_NE(window, nullptr);
        *seenParent = window->parentWidget();
        auto* input = window->findChild<QPlainTextEdit*>(QStringLiteral("编辑框输入区"));
        input->moveCursor(QTextCursor::End);
        QTest::keyClicks(input, typed);
        QTest::mouseClick(window->findChild<QPushButton*>(QString::fromUtf8(button)),
                          Qt::LeftButton);
    });
}

TEST(QtTextEntryPort, AcceptedWindowGivesItsTextOwnedByTheOwner) {
    QWidget owner;
    testing::ScriptedDialogs dialogs;
    ui::QtTextEntryPort port(&owner, dialogs);
    QWidget* parent = nullptr;
    whenModal(QStringLiteral(" edited"), "按钮确认", &parent);
    std::string result = "stale";
    EXPECT_TRUE(port.runTextEntry({"prompt", "title", "remark"}, result));
    EXPECT_EQ(result, "remark edited");
    EXPECT_EQ(parent, &owner);
}

TEST(QtTextEntryPort, CancelledWindowGivesEmptyTextAndNeedsNoOwner) {
    testing::ScriptedDialogs dialogs;
    ui::QtTextEntryPort port(nullptr, dialogs);
    QWidget dummy;
    QWidget* parent = &dummy;
    whenModal(QStringLiteral("x"), "按钮取消", &parent);
    std::string result = "stale";
    EXPECT_FALSE(port.runTextEntry({"prompt", "title", "remark"}, result));
    EXPECT_EQ(result, "");
    EXPECT_EQ(parent, nullptr);
}

}  // namespace
}  // namespace tavrine
