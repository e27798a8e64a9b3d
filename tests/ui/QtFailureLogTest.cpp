#include "ui/QtFailureLog.h"

#include <QString>

#include <gtest/gtest.h>

#include <vector>

#include "platform/Log.h"

namespace {

struct CaughtMessage {
    QtMsgType type;
    QString category;
    QString text;
};

std::vector<CaughtMessage>& caught() {
    static std::vector<CaughtMessage> messages;
    return messages;
}

void catchMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    caught().push_back({type, QString::fromUtf8(context.category), text});
}

// Every message of the toolkit's logging is caught, as a handler installed by the user's
// environment would see it.
class QtFailureLogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        caught().clear();
        m_previous = qInstallMessageHandler(catchMessage);
    }
    void TearDown() override { qInstallMessageHandler(m_previous); }

  private:
    QtMessageHandler m_previous = nullptr;
};

TEST_F(QtFailureLogTest, ACoreFailureComesOutAsAWarningOfTheFailureCategory) {
    tavrine::ui::QtFailureLog log;
    {
        const tavrine::platform::LogScope installed(log);
        tavrine::platform::logFailure("保存树结构", "disk I/O error");
    }
    ASSERT_EQ(caught().size(), 1u);
    EXPECT_EQ(caught()[0].type, QtWarningMsg);
    EXPECT_EQ(caught()[0].category, QStringLiteral("tavrine.failure"));
    EXPECT_EQ(caught()[0].text, QStringLiteral("保存树结构: disk I/O error"));
}

}  // namespace
