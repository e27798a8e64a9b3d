#pragma once

#include <chrono>
#include <functional>
#include <optional>

#include "platform/WorkBeat.h"
#include "state/Ports.h"

namespace tavrine::state {

// What the user sees of a command that takes long: past kWaitCursorAfter the wait cursor, past
// kProgressAfter a progress bar, both gone when the command ends. Every command dispatched runs
// inside a run of the pace, so no command needs to know of it; the time is looked at only when
// the work beats (platform::beat), as the one thread cannot look while a command holds it.
class CommandPace : public platform::WorkBeat {
  public:
    using Clock = std::chrono::steady_clock;
    static constexpr Clock::duration kWaitCursorAfter = std::chrono::milliseconds(300);
    static constexpr Clock::duration kProgressAfter = std::chrono::seconds(1);

    // Without a port nothing is shown; `now` is the clock, replaced by tests.
    explicit CommandPace(BusyPort* port = nullptr,
                         std::function<Clock::time_point()> now = Clock::now);

    // One command's run: the outermost one times it and hears its beats; a command that a
    // command runs joins it.
    class Run {
      public:
        explicit Run(CommandPace& pace);
        ~Run();
        Run(const Run&) = delete;
        Run& operator=(const Run&) = delete;

      private:
        CommandPace& m_pace;
        const bool m_outermost;
        std::optional<platform::BeatScope> m_beats;
    };

    // The user is asked something inside the running command, if any: the time until the answer
    // is not the command's work, so what is shown is taken down and the clock starts again once
    // the answer is in.
    class Question {
      public:
        explicit Question(CommandPace& pace);
        ~Question();
        Question(const Question&) = delete;
        Question& operator=(const Question&) = delete;

      private:
        CommandPace& m_pace;
    };

    void beat(std::size_t done, std::size_t total) override;
    // Whether a command runs now.
    bool running() const { return m_running; }

  private:
    void takeDownIndication();
    void finish();

    std::function<Clock::time_point()> m_now;
    BusyPort* m_port = nullptr;
    bool m_running = false;
    Clock::time_point m_start;
    bool m_waitCursor = false;
    bool m_progress = false;
};

// The message boxes, each a question inside the running command's pace.
class PacedMessages : public platform::MessagePort {
  public:
    PacedMessages(platform::MessagePort& messages, CommandPace& pace)
        : m_messages(messages), m_pace(pace) {}
    platform::MessageAnswer showMessage(const std::string& text, platform::MessageButtons buttons,
                                        platform::MessageIcon icon) override;

  private:
    platform::MessagePort& m_messages;
    CommandPace& m_pace;
};

// The text entry window, a question inside the running command's pace.
class PacedTextEntry : public textentry::TextEntryPort {
  public:
    PacedTextEntry(textentry::TextEntryPort& textEntry, CommandPace& pace)
        : m_textEntry(textEntry), m_pace(pace) {}
    bool runTextEntry(const textentry::TextEntryRequest& request, std::string& result) override;

  private:
    textentry::TextEntryPort& m_textEntry;
    CommandPace& m_pace;
};

}  // namespace tavrine::state
