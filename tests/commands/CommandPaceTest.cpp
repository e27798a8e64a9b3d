#include "state/CommandPace.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EditingFixture.h"
#include "commands/CommandTable.h"

namespace tavrine::testing {
namespace {

using namespace std::chrono_literals;
using Clock = state::CommandPace::Clock;

// Records what the window was asked to show, in order.
class RecordingBusy : public state::BusyPort {
  public:
    std::vector<std::string> calls;
    void showWaitCursor(bool on) override { calls.push_back(on ? "wait" : "arrow"); }
    void beginProgress(const std::string&) override { calls.push_back("progress"); }
    void showProgress(std::size_t done, std::size_t total) override {
        calls.push_back(std::to_string(done) + "/" + std::to_string(total));
    }
    void endProgress() override { calls.push_back("end"); }
};

struct PaceCase {
    const char* name;
    std::vector<Clock::duration> beatsAt;  // each beat's time since the command began
    std::vector<std::string> shown;
};

void PrintTo(const PaceCase& c, std::ostream* os) { *os << c.name; }

class Pace : public ::testing::TestWithParam<PaceCase> {};

// The beats of a command, k of n at the k-th, with the clock where the case puts it.
TEST_P(Pace, ShowsTheWaitCursorPastAThirdOfASecondAndTheProgressPastASecond) {
    Clock::time_point now{};
    RecordingBusy busy;
    state::CommandPace pace(&busy, [&now] { return now; });
    const Clock::time_point start = now;
    {
        const state::CommandPace::Run run(pace);
        const std::size_t n = GetParam().beatsAt.size();
        for (std::size_t k = 1; k <= n; ++k) {
            now = start + GetParam().beatsAt[k - 1];
            platform::beat(k, n);
        }
    }
    EXPECT_EQ(busy.calls, GetParam().shown);
    EXPECT_FALSE(pace.running());
    platform::beat(1, 1);  // heard by nobody once the command has ended
    EXPECT_EQ(busy.calls, GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, Pace,
    ::testing::Values(
        PaceCase{"Quick", {100ms, 299ms}, {}},
        PaceCase{"AWhile", {100ms, 300ms, 900ms}, {"wait", "arrow"}},
        PaceCase{"Long", {200ms, 500ms, 1000ms, 1500ms}, {"wait", "progress", "3/4", "4/4", "end", "arrow"}},
        PaceCase{"LongFromItsFirstBeat", {2s}, {"wait", "progress", "1/1", "end", "arrow"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A command that a command runs joins it: the indication ends with the outer one.
TEST(PaceRuns, ACommandInsideACommandJoinsIt) {
    Clock::time_point now{};
    RecordingBusy busy;
    state::CommandPace pace(&busy, [&now] { return now; });
    {
        const state::CommandPace::Run outer(pace);
        {
            const state::CommandPace::Run inner(pace);
            now += 400ms;
            platform::beat(1, 2);
        }
        EXPECT_TRUE(pace.running());
        EXPECT_EQ(busy.calls, std::vector<std::string>{"wait"});
    }
    EXPECT_EQ(busy.calls, (std::vector<std::string>{"wait", "arrow"}));
}

// Every command is timed without knowing it: the dispatcher runs it inside the pace, and the
// long loops of the store beat, as the undo of a big deletion does.
class PacedCommands : public EditingFixture {
  protected:
    void paceWithASlowClock() {
        // Every look at the clock finds a second gone: any beat is a long command's.
        state().pace = state::CommandPace(&m_busy, [this] { return m_now += 1s; });
    }
    // A folder `name` of 2,000 snippets in notation.
    static std::string bigBranch(const std::string& name) {
        std::string branch = name + "+(";
        for (int k = 0; k < 2000; ++k) branch += (k ? ",n" : "n") + std::to_string(k);
        return branch + ")";
    }
    Clock::time_point m_now{};
    RecordingBusy m_busy;
};

TEST_F(PacedCommands, TheUndoOfABigDeletionShowsItsProgressAndEndsIt) {
    start(bigBranch("Big"));
    select("Big");
    m_desktop.answers = {platform::MessageAnswer::Yes};
    commands::dispatchCommand(state().commands, state::CommandId::DeleteNode);
    paceWithASlowClock();
    commands::dispatchCommand(state().commands, state::CommandId::Undo);
    ASSERT_GE(m_busy.calls.size(), 5u);
    EXPECT_EQ(m_busy.calls[0], "wait");
    EXPECT_EQ(m_busy.calls[1], "progress");
    EXPECT_EQ(m_busy.calls[m_busy.calls.size() - 2], "end");
    EXPECT_EQ(m_busy.calls.back(), "arrow");
    EXPECT_EQ(utf8(tree().text(tree().selected())), "Big");
}

// The records of a big branch are marked deleted one after another, with beats: deleting it
// shows that the command is at work.
TEST_F(PacedCommands, MarkingABigBranchDeletedBeats) {
    start("Kept," + bigBranch("Gone"));
    select("Gone");
    m_desktop.answers = {platform::MessageAnswer::Yes};
    paceWithASlowClock();
    commands::dispatchCommand(state().commands, state::CommandId::DeleteNode);
    ASSERT_GE(m_busy.calls.size(), 2u);
    EXPECT_EQ(m_busy.calls.front(), "wait");
    EXPECT_EQ(m_busy.calls.back(), "arrow");
    EXPECT_EQ(tree().count(), 2);
}

// The time the user takes to answer a question is not the command's: a quick command that asks
// shows nothing, however long the answer took, and what a long one showed is taken down while
// the box is open.
TEST_F(PacedCommands, TheTimeSpentAnsweringAQuestionIsNotCounted) {
    struct QuestionCase {
        const char* name;
        Clock::duration beforeTheQuestion;
        std::vector<std::string> shown;
    };
    const QuestionCase cases[] = {
        {"QuickCommand", 10ms, {}},
        {"WaitCursorUpWhenAsked", 400ms, {"wait", "arrow"}},
        {"ProgressUpWhenAsked", 2s, {"wait", "progress", "1/1", "end", "arrow"}},
    };
    start("A");
    for (const QuestionCase& c : cases) {
        SCOPED_TRACE(c.name);
        m_busy.calls.clear();
        state().pace = state::CommandPace(&m_busy, [this] { return m_now; });
        m_desktop.whileAsked = [this] { m_now += 5s; };
        {
            const state::CommandPace::Run run(state().pace);
            m_now += c.beforeTheQuestion;
            platform::beat(1, 1);
            state().ports.messages.showMessage("?", platform::MessageButtons::YesNo, platform::MessageIcon::Question);
            m_now += 10ms;
            platform::beat(1, 1);
        }
        EXPECT_EQ(m_busy.calls, c.shown);
    }
}

// A real command's question: the deletion's confirmation answered after five seconds.
TEST_F(PacedCommands, ADeletionConfirmedSlowlyShowsNothing) {
    start("Gone," + bigBranch("After"));
    select("Gone");
    state().pace = state::CommandPace(&m_busy, [this] { return m_now; });
    m_desktop.answers = {platform::MessageAnswer::Yes};
    m_desktop.whileAsked = [this] { m_now += 5s; };
    commands::dispatchCommand(state().commands, state::CommandId::DeleteNode);
    EXPECT_EQ(tree().count(), 2002);
    EXPECT_TRUE(m_busy.calls.empty());
}

TEST_F(PacedCommands, ACommandWhoseWorkNeverBeatsShowsNothing) {
    start("A,B");
    select("A");
    paceWithASlowClock();
    commands::dispatchCommand(state().commands, state::CommandId::GoToNextSibling);
    EXPECT_TRUE(m_busy.calls.empty());
}

}  // namespace
}  // namespace tavrine::testing
