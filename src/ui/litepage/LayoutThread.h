#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ui/litepage/PageLayout.h"

namespace tavrine::ui::litepage {

// Lays out pages on a thread of its own, the newest asked for first: a request made while
// another layout runs replaces any that still waits, and a layout that finishes after a newer
// request was made is dropped. Pages no longer shown are freed here too, since freeing a large
// document takes as long as a keystroke may wait.
class LayoutThread {
  public:
    // Called on the layout thread with each finished layout that is still the newest.
    using Finished = std::function<void(std::uint64_t request, std::shared_ptr<LaidOutPage> page)>;

    explicit LayoutThread(Finished finished);
    // Waits for the layout under way; one that waits is dropped.
    ~LayoutThread();
    LayoutThread(const LayoutThread&) = delete;
    LayoutThread& operator=(const LayoutThread&) = delete;

    // Asks for `gbkPage` laid out `width` by `height`; returns the request's number.
    std::uint64_t request(std::string gbkPage, int width, int height);
    // Frees `page` on the layout thread.
    void retire(std::shared_ptr<LaidOutPage> page);

  private:
    struct Request {
        std::uint64_t number = 0;
        std::string gbkPage;
        int width = 0;
        int height = 0;
    };

    void run();
    bool isNewest(std::uint64_t number);

    Finished m_finished;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::optional<Request> m_waiting;
    std::vector<std::shared_ptr<LaidOutPage>> m_retired;
    std::uint64_t m_lastNumber = 0;
    bool m_stopping = false;
    std::thread m_thread;  // last, so it starts once everything it uses exists
};

}  // namespace tavrine::ui::litepage
