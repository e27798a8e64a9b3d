/*
 * Charges pattern runs to one allowance: a Run stamps the start and its destructor takes the
 * elapsed time off m_left. Runs must not overlap, as they share m_runStart.
 */
#include "search/TimeBudget.h"

#include <utility>

namespace tavrine::search {

TimeBudget::TimeBudget(std::chrono::milliseconds allowance, Clock clock)
    : m_clock(std::move(clock)), m_left(allowance), m_spent(allowance.count() <= 0) {}

TimeBudget::Run::Run(TimeBudget& budget) : m_budget(budget) {
    m_budget.m_runStart = m_budget.m_clock();
}

TimeBudget::Run::~Run() {
    m_budget.endRun();
}

bool TimeBudget::poll() {
    // The count carries over between runs; polls 16 and 32 read the clock.
    if (m_spent || ++m_polls % kPollsPerReading != 0) return m_spent;
    m_spent = elapsedInRun() >= m_left;
    return m_spent;
}

bool TimeBudget::spent() const {
    return m_spent;
}

std::chrono::steady_clock::duration TimeBudget::elapsedInRun() const {
    return m_clock() - m_runStart;
}

void TimeBudget::endRun() {
    m_left -= elapsedInRun();
    // Catches a run that used up the rest between two readings.
    if (m_left <= std::chrono::steady_clock::duration::zero()) m_spent = true;
}

}  // namespace tavrine::search
