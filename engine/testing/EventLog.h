#pragma once
// One shared log of what the test doubles were called with, in order, for
// the scheduler and node suites: doubles append "name.method(...)" lines and
// the tests compare joined() with what they expect.
#include <string>
#include <vector>

namespace testlog {

inline std::vector<std::string>& events() {
    static std::vector<std::string> log;
    return log;
}

inline void logEvent(const std::string& e) {
    events().push_back(e);
}

// The lines so far, separated by single blanks.
inline std::string joined() {
    std::string out;
    for (const std::string& e : events()) out += (out.empty() ? "" : " ") + e;
    return out;
}

}  // namespace testlog
