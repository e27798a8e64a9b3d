/*
 * One worker loop sleeps on m_wake until there is a page to lay out, pages to free or an order to
 * stop. The public methods change the shared fields under m_mutex and wake it; layout, freeing and
 * the m_finished call run with the mutex released, so callers don't wait for them.
 */
#include "ui/litepage/LayoutThread.h"

namespace tavrine::ui::litepage {

LayoutThread::LayoutThread(Finished finished)
    : m_finished(std::move(finished)), m_thread([this] { run(); }) {}

LayoutThread::~LayoutThread() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

std::uint64_t LayoutThread::request(std::string gbkPage, int width, int height) {
    std::uint64_t number = 0;
    {
        std::lock_guard lock(m_mutex);
        // Numbers start at 1, which leaves 0 to mean no request.
        number = ++m_lastNumber;
        m_waiting = Request{number, std::move(gbkPage), width, height};
    }
    m_wake.notify_one();
    return number;
}

void LayoutThread::retire(std::shared_ptr<LaidOutPage> page) {
    {
        std::lock_guard lock(m_mutex);
        m_retired.push_back(std::move(page));
    }
    m_wake.notify_one();
}

bool LayoutThread::isNewest(std::uint64_t number) {
    std::lock_guard lock(m_mutex);
    return number == m_lastNumber;
}

void LayoutThread::run() {
    for (;;) {
        std::optional<Request> next;
        std::vector<std::shared_ptr<LaidOutPage>> retired;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || m_waiting || !m_retired.empty(); });
            if (m_stopping) return;
            next.swap(m_waiting);
            retired.swap(m_retired);
        }
        retired.clear();
        if (!next) continue;
        std::shared_ptr<LaidOutPage> page = layOutPage(next->gbkPage, next->width, next->height);
        // A newer request can still arrive after this check, so the receiver must compare numbers
        // as well.
        if (isNewest(next->number)) m_finished(next->number, std::move(page));
    }
}

}  // namespace tavrine::ui::litepage
