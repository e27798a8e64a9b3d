/*
 * Times the running command and shows the user that it is still at work. The outermost Run starts
 * the clock and listens for beats; each beat compares the elapsed time with the two limits and
 * turns on what is due. A Question, which the paced message box and text entry hold while they
 * wait for the user, clears the display and restarts the clock.
 */
#include "state/CommandPace.h"

#include <utility>

#include "text/Gbk.h"

namespace tavrine::state {

CommandPace::CommandPace(BusyPort* port, std::function<Clock::time_point()> now)
    : m_now(std::move(now)), m_port(port) {}

// A nested run leaves m_beats empty and the clock alone, so the time counts from the start of the
// outer command.
CommandPace::Run::Run(CommandPace& pace) : m_pace(pace), m_outermost(!pace.m_running) {
    if (!m_outermost) return;
    m_pace.m_running = true;
    m_pace.m_start = m_pace.m_now();
    m_beats.emplace(m_pace);
}

CommandPace::Run::~Run() {
    if (m_outermost) m_pace.finish();
}

// The limits are tested separately: a first beat at 1.2 s shows the wait cursor and opens the bar
// at once, while one at 0.4 s shows the cursor only.
void CommandPace::beat(std::size_t done, std::size_t total) {
    if (!m_port) return;
    const Clock::duration elapsed = m_now() - m_start;
    if (!m_waitCursor && elapsed >= kWaitCursorAfter) {
        m_waitCursor = true;
        m_port->showWaitCursor(true);
    }
    if (!m_progress && elapsed >= kProgressAfter) {
        m_progress = true;
        m_port->beginProgress(text::utf8ToGbk("正在处理，请稍候……"));
    }
    if (m_progress) m_port->showProgress(done, total);
}

CommandPace::Question::Question(CommandPace& pace) : m_pace(pace) {
    m_pace.takeDownIndication();
}

// Timing starts from zero again: after 250 ms of work and an answer, the wait cursor is another
// 300 ms away.
CommandPace::Question::~Question() {
    m_pace.m_start = m_pace.m_now();
}

// Only beat sets these flags, and only with a port, so m_port is not null where it is used here.
void CommandPace::takeDownIndication() {
    if (std::exchange(m_progress, false)) m_port->endProgress();
    if (std::exchange(m_waitCursor, false)) m_port->showWaitCursor(false);
}

void CommandPace::finish() {
    m_running = false;
    takeDownIndication();
}

platform::MessageAnswer PacedMessages::showMessage(const std::string& text,
                                                   platform::MessageButtons buttons,
                                                   platform::MessageIcon icon) {
    const CommandPace::Question asking(m_pace);
    return m_messages.showMessage(text, buttons, icon);
}

bool PacedTextEntry::runTextEntry(const textentry::TextEntryRequest& request, std::string& result) {
    const CommandPace::Question asking(m_pace);
    return m_textEntry.runTextEntry(request, result);
}

}  // namespace tavrine::state
