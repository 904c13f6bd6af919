#pragma once
// The audio session: the process's category, whether it is active, and the
// device facts the sound engine asks about (other audio playing, the route).
//
// Linux has no such service, so this is a stand-in with fixed answers: no
// other application's audio is playing and the route is "Speaker". Tests
// change those answers and raise interruptions; every category change and
// activation is kept in a history so tests can check the order of calls.
//
// Threads: every call is thread-safe. Interruptions are delivered on the
// thread that raises them (interrupt()), to the listeners registered at that
// moment, in registration order. A listener must be removed before its
// client data dies.
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace audio {

// A four-character code, as the session's property and category values.
constexpr uint32_t fourCC(const char (&s)[5]) {
    return (uint32_t(uint8_t(s[0])) << 24) | (uint32_t(uint8_t(s[1])) << 16) |
           (uint32_t(uint8_t(s[2])) << 8) | uint32_t(uint8_t(s[3]));
}
// "ambi" for fourCC("ambi").
std::string fourCCString(uint32_t code);

// Session properties.
inline constexpr uint32_t kSessionPropertyCategory = fourCC("acat");
inline constexpr uint32_t kSessionPropertyOtherAudioIsPlaying = fourCC("othr");
inline constexpr uint32_t kSessionPropertyAudioRoute = fourCC("rout");

// Session categories.
inline constexpr uint32_t kSessionCategoryAmbientSound = fourCC("ambi");
inline constexpr uint32_t kSessionCategorySoloAmbientSound = fourCC("solo");
inline constexpr uint32_t kSessionCategoryMediaPlayback = fourCC("medi");
inline constexpr uint32_t kSessionCategoryPlayAndRecord = fourCC("plar");

// Interruption states passed to listeners.
inline constexpr uint32_t kSessionEndInterruption = 0;
inline constexpr uint32_t kSessionBeginInterruption = 1;

using InterruptionListener = void (*)(void* clientData, uint32_t state);

class Session {
public:
    static Session& shared();

    // Registers an interruption listener (the platform's session
    // initialisation). Registering the same client data again replaces its
    // listener.
    void initialize(InterruptionListener listener, void* clientData);
    // Forgets the listener registered with `clientData`.
    void removeListener(void* clientData);

    void setCategory(uint32_t category);
    uint32_t category() const;
    void setActive(bool active);
    bool isActive() const;

    // 'othr': non-zero while another application's audio plays.
    uint32_t otherAudioIsPlaying() const;
    // 'rout': the audio route, absent when there is none.
    std::optional<std::string> audioRoute() const;

    // Test hooks.
    void setOtherAudioPlaying(bool playing);
    void setAudioRoute(std::optional<std::string> route);
    // Delivers `state` to every listener on the calling thread.
    void interrupt(uint32_t state);
    // "category ambi", "active 1", "active 0", ... in call order.
    std::vector<std::string> history() const;
    void clearHistory();
    // Back to the fixed answers, no listeners, inactive, category "solo".
    void reset();

private:
    Session();
    struct Listener {
        InterruptionListener fn;
        void* clientData;
    };
    bool isRegistered(const Listener& l) const;

    mutable std::mutex mutex_;
    std::vector<Listener> listeners_;
    uint32_t category_;
    bool active_ = false;
    bool otherAudioPlaying_ = false;
    std::optional<std::string> route_;
    std::vector<std::string> history_;
};

}  // namespace audio
