#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

namespace tavrine::search {

// Where a budget reads the time; tests give a clock of their own.
using Clock = std::function<std::chrono::steady_clock::time_point()>;

// The time that pattern runs may take together, one run after another. Only the time inside
// runs is counted, so the work between them (reading the store) never makes a pattern look
// too complex. Once spent, a budget stays spent.
class TimeBudget {
  public:
    explicit TimeBudget(std::chrono::milliseconds allowance,
                        Clock clock = &std::chrono::steady_clock::now);

    // Counts the time until its end against the budget.
    class Run {
      public:
        explicit Run(TimeBudget& budget);
        ~Run();
        Run(const Run&) = delete;
        Run& operator=(const Run&) = delete;

      private:
        TimeBudget& m_budget;
    };

    // Asked from inside a run, as often as the engine likes: the clock is read at every
    // kPollsPerReading-th question only, so asking costs next to nothing. True once spent.
    bool poll();

    bool spent() const;

  private:
    static constexpr uint32_t kPollsPerReading = 16;

    std::chrono::steady_clock::duration elapsedInRun() const;
    void endRun();

    Clock m_clock;
    std::chrono::steady_clock::duration m_left;
    std::chrono::steady_clock::time_point m_runStart;
    uint32_t m_polls = 0;
    bool m_spent = false;
};

}  // namespace tavrine::search
