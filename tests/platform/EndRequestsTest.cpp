#include "platform/EndRequests.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <thread>

namespace tavrine::platform {
namespace {

// Counts the requests the listener hands over and where they arrive.
class Requests {
public:
    std::function<void()> callback() {
        return [this] {
            const std::lock_guard lock(m_mutex);
            ++m_count;
            m_thread = std::this_thread::get_id();
            m_arrived.notify_all();
        };
    }
    // The count once it reaches `count`; a listener that never calls gives up after a while.
    int awaitCount(int count) {
        std::unique_lock lock(m_mutex);
        m_arrived.wait_for(lock, std::chrono::seconds(20), [&] { return m_count >= count; });
        return m_count;
    }
    std::thread::id thread() {
        const std::lock_guard lock(m_mutex);
        return m_thread;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_arrived;
    int m_count = 0;
    std::thread::id m_thread;
};

#ifdef _WIN32

TEST(EndRequestListener, HearsTheEndSignals) {
    GTEST_SKIP() << "a console event reaches every process of the console, the test runner's too";
}

#else

volatile std::sig_atomic_t g_earlierHandlerRan = 0;
extern "C" void earlierHandler(int signal) { g_earlierHandlerRan = signal; }

// Each signal that ends a program is a request, heard off the signalled thread; the handler the
// program had before comes back when the listener goes.
TEST(EndRequestListener, HearsTheEndSignals) {
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(signal);
        const auto before = std::signal(signal, earlierHandler);
        {
            Requests requests;
            EndRequestListener listener(requests.callback());
            std::raise(signal);
            EXPECT_EQ(requests.awaitCount(1), 1);
            EXPECT_NE(requests.thread(), std::this_thread::get_id());
            std::raise(signal);
            EXPECT_EQ(requests.awaitCount(2), 2);
            EXPECT_EQ(g_earlierHandlerRan, 0);
        }
        std::raise(signal);
        EXPECT_EQ(g_earlierHandlerRan, signal);
        g_earlierHandlerRan = 0;
        std::signal(signal, before);
    }
}

#endif

}  // namespace
}  // namespace tavrine::platform
