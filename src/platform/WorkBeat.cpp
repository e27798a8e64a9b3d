#include "platform/WorkBeat.h"

namespace tavrine::platform {
namespace {
thread_local WorkBeat* t_listener = nullptr;
}  // namespace

void beat(std::size_t done, std::size_t total) {
    if (t_listener) t_listener->beat(done, total);
}

BeatScope::BeatScope(WorkBeat& listener) : m_outer(t_listener) { t_listener = &listener; }

BeatScope::~BeatScope() { t_listener = m_outer; }

}  // namespace tavrine::platform
