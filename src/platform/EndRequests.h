#pragma once

#include <functional>
#include <memory>

namespace tavrine::platform {

// Hears the requests from outside to end the program: SIGTERM, SIGHUP and SIGINT (a logout,
// `kill`, Ctrl+C in the terminal) on POSIX systems; Ctrl+C, Ctrl+Break and the closing of its
// console on Windows. Each request reaches `onRequest` on a thread that is not the caller's and
// never inside a signal handler, so `onRequest` may do what any thread may (post work to the
// window's thread, say). One listener at a time: the handlers it replaced come back when it goes.
class EndRequestListener {
public:
    explicit EndRequestListener(std::function<void()> onRequest);
    ~EndRequestListener();
    EndRequestListener(const EndRequestListener&) = delete;
    EndRequestListener& operator=(const EndRequestListener&) = delete;

    // The program has shut down. Windows ends the process as soon as the handler of a closing
    // console (or of a logoff it hears of) returns, so that handler waits for this, a few seconds
    // at most.
    void shutDownFinished();

private:
    struct Listening;
    std::unique_ptr<Listening> m_listening;
};

}  // namespace tavrine::platform
