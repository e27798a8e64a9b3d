/*
 * Turns console events or POSIX signals into calls of one callback. On Windows the handler calls
 * it under a mutex and, when the process would end on return, waits on a condition variable for
 * shutDownFinished. On POSIX the signal handler writes a byte to a pipe, and a reader thread at
 * the other end makes the call. What the handlers reach is global, since neither kind is passed a
 * context pointer.
 */
#include "platform/EndRequests.h"

#include <utility>

#ifdef _WIN32
#include <windows.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#else
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <thread>
#endif

namespace tavrine::platform {

#ifdef _WIN32

namespace {

// Windows gives a closing console five seconds before it ends the process.
constexpr std::chrono::milliseconds kLongestShutDownWait{4500};

std::mutex g_mutex;
std::condition_variable g_shutDown;
std::function<void()>* g_onRequest = nullptr;
bool g_finished = false;

BOOL WINAPI onConsoleEvent(DWORD event) {
    const bool processEndsOnReturn =
        event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT;
    if (!processEndsOnReturn && event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
    // Held during the callback, so the destructor cannot free the callback while it runs. The
    // callback must therefore not call shutDownFinished or destroy the listener itself; the wait
    // below releases the mutex for both.
    std::unique_lock lock(g_mutex);
    // The destructor got the mutex first; FALSE passes the event to the next handler.
    if (!g_onRequest) return FALSE;
    (*g_onRequest)();
    if (processEndsOnReturn)
        g_shutDown.wait_for(lock, kLongestShutDownWait, [] { return g_finished; });
    return TRUE;
}

}  // namespace

struct EndRequestListener::Listening {
    std::function<void()> onRequest;
};

EndRequestListener::EndRequestListener(std::function<void()> onRequest)
    : m_listening(std::make_unique<Listening>(Listening{std::move(onRequest)})) {
    {
        // Set before the handler is registered, so the first event finds its callback; the flag
        // may still be true from an earlier listener.
        const std::lock_guard lock(g_mutex);
        g_onRequest = &m_listening->onRequest;
        g_finished = false;
    }
    SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

EndRequestListener::~EndRequestListener() {
    SetConsoleCtrlHandler(onConsoleEvent, FALSE);
    const std::lock_guard lock(g_mutex);
    g_onRequest = nullptr;
}

void EndRequestListener::shutDownFinished() {
    {
        const std::lock_guard lock(g_mutex);
        g_finished = true;
    }
    g_shutDown.notify_all();
}

#else

namespace {

constexpr std::array kEndSignals{SIGTERM, SIGHUP, SIGINT};

// The write end of the listener's pipe; the handler does nothing but write one byte to it.
volatile sig_atomic_t g_requestPipe = -1;

extern "C" void onEndSignal(int) {
    // The interrupted code may be about to read errno, which write can change.
    const int savedErrno = errno;
    const char request = 1;
    // A full pipe holds requests enough already; the write end never blocks.
    [[maybe_unused]] const ssize_t written = ::write(g_requestPipe, &request, 1);
    errno = savedErrno;
}

bool makePipe(int (&ends)[2]) {
    if (::pipe(ends) != 0) return false;
    // A started program that inherited the write end would keep the reader from ever seeing the
    // pipe close.
    for (const int end : ends) ::fcntl(end, F_SETFD, FD_CLOEXEC);
    ::fcntl(ends[1], F_SETFL, ::fcntl(ends[1], F_GETFL) | O_NONBLOCK);
    return true;
}

}  // namespace

struct EndRequestListener::Listening {
    int ends[2] = {-1, -1};
    // The former actions, at the same indexes as kEndSignals.
    std::array<struct sigaction, kEndSignals.size()> replaced{};
    std::thread reader;
};

EndRequestListener::EndRequestListener(std::function<void()> onRequest)
    : m_listening(std::make_unique<Listening>()) {
    Listening& l = *m_listening;
    if (!makePipe(l.ends)) return;  // the signals keep what they did: no worse than before
    // Pipe and reader stand before any handler is installed, so the first signal already has
    // somewhere to go.
    g_requestPipe = l.ends[1];
    l.reader = std::thread([readEnd = l.ends[0], onRequest = std::move(onRequest)] {
        char request = 0;
        for (;;) {
            const ssize_t n = ::read(readEnd, &request, 1);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return;  // the write end is closed: the listener goes
            onRequest();
        }
    });
    struct sigaction action {};
    action.sa_handler = onEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (size_t i = 0; i < kEndSignals.size(); ++i)
        ::sigaction(kEndSignals[i], &action, &l.replaced[i]);
}

EndRequestListener::~EndRequestListener() {
    Listening& l = *m_listening;
    // No reader means the pipe could not be made and no handler was installed.
    if (!l.reader.joinable()) return;
    // The order matters: restoring the handlers stops new writes, closing the write end lets read
    // return 0 once pending bytes are used up, and the read end stays open until the reader has
    // gone. onRequest can thus still run during the join, and must not destroy the listener.
    for (size_t i = 0; i < kEndSignals.size(); ++i)
        ::sigaction(kEndSignals[i], &l.replaced[i], nullptr);
    g_requestPipe = -1;
    ::close(l.ends[1]);
    l.reader.join();
    ::close(l.ends[0]);
}

// Nothing waits here: the signal handler has long returned.
void EndRequestListener::shutDownFinished() {}

#endif

}  // namespace tavrine::platform
