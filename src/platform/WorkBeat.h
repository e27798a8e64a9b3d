#pragma once

#include <cstddef>

namespace tavrine::platform {

// The beat of a long piece of work on this thread. The loops that may run long (applying a change
// set, loading the tree, writing the rows that a save renumbers, the find walk over the tree) tell
// it how far they are, without knowing who listens; whoever started the work (the running
// command) decides what the user sees. Import and export show their own progress and do not beat.
// With no listener a beat costs a call and does nothing.
class WorkBeat {
  public:
    virtual ~WorkBeat() = default;
    // `done` of `total` units of the present loop are done (total 0: unknown).
    virtual void beat(std::size_t done, std::size_t total) = 0;
};

// Tells the listener of this thread, if any, that `done` of `total` units are done.
void beat(std::size_t done, std::size_t total);

// Makes `listener` hear this thread's beats for the scope's lifetime; scopes nest, the innermost
// listens.
class BeatScope {
  public:
    explicit BeatScope(WorkBeat& listener);
    ~BeatScope();
    BeatScope(const BeatScope&) = delete;
    BeatScope& operator=(const BeatScope&) = delete;

  private:
    WorkBeat* m_outer;
};

}  // namespace tavrine::platform
