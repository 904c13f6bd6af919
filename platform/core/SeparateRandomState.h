#pragma once
// While alive, the C library's random()/rand() draw from a private state of
// their own; at its end the caller's sequence resumes exactly where it was.
// For calls into libraries that draw from that shared state for their own
// ends (the sound server's client makes its cookie from rand() the first
// time a machine connects): a seeded game run must not depend on them.
//
//   { const core::SeparateRandomState keep; alcOpenDevice(nullptr); }
//
// Threads: the C library's state is one per process; make and drop this on
// the thread that draws the numbers (the main thread), and do not nest it
// across threads.
#include <array>

namespace core {

class SeparateRandomState {
public:
    SeparateRandomState();
    ~SeparateRandomState();
    SeparateRandomState(const SeparateRandomState&) = delete;
    SeparateRandomState& operator=(const SeparateRandomState&) = delete;

private:
    std::array<char, 256> m_private{};  // the state the library's draws use
    char* m_callers = nullptr;          // the state to resume
};

}  // namespace core
