/*
 * Holds one process-wide record of audio session state and passes interruptions on to registered
 * listeners. One mutex guards all the fields, and each accessor locks it and returns a copy.
 * Category and activation changes are also appended to a history under the same lock, so its order
 * matches the order in which they took effect. Interruptions are delivered with the mutex
 * released.
 */
#include "platform/audio/AudioSession.h"

#include <algorithm>

namespace audio {

namespace {
const char* const kDefaultRoute = "Speaker";
}

std::string fourCCString(uint32_t code) {
    std::string s(4, ' ');
    // Takes the highest byte first, undoing fourCC: 0x616D6269 yields 'a', 'm', 'b', 'i'.
    for (int i = 0; i < 4; ++i) s[i] = char((code >> (24 - 8 * i)) & 0xFF);
    return s;
}

Session& Session::shared() {
    // Constructed on the first call; the language makes that initialisation happen once even with
    // several threads.
    static Session session;
    return session;
}

Session::Session() : category_(kSessionCategorySoloAmbientSound), route_(kDefaultRoute) {}

void Session::initialize(InterruptionListener listener, void* clientData) {
    std::lock_guard<std::mutex> g(mutex_);
    for (Listener& l : listeners_) {
        if (l.clientData == clientData) {
            // Replacing in place keeps the listener's turn in the delivery order.
            l.fn = listener;
            return;
        }
    }
    listeners_.push_back({listener, clientData});
}

void Session::removeListener(void* clientData) {
    std::lock_guard<std::mutex> g(mutex_);
    std::erase_if(listeners_, [&](const Listener& l) { return l.clientData == clientData; });
}

void Session::setCategory(uint32_t category) {
    std::lock_guard<std::mutex> g(mutex_);
    category_ = category;
    history_.push_back("category " + fourCCString(category));
}

uint32_t Session::category() const {
    std::lock_guard<std::mutex> g(mutex_);
    return category_;
}

void Session::setActive(bool active) {
    std::lock_guard<std::mutex> g(mutex_);
    active_ = active;
    history_.push_back(active ? "active 1" : "active 0");
}

bool Session::isActive() const {
    std::lock_guard<std::mutex> g(mutex_);
    return active_;
}

uint32_t Session::otherAudioIsPlaying() const {
    std::lock_guard<std::mutex> g(mutex_);
    return otherAudioPlaying_ ? 1 : 0;
}

std::optional<std::string> Session::audioRoute() const {
    std::lock_guard<std::mutex> g(mutex_);
    return route_;
}

void Session::setOtherAudioPlaying(bool playing) {
    std::lock_guard<std::mutex> g(mutex_);
    otherAudioPlaying_ = playing;
}

void Session::setAudioRoute(std::optional<std::string> route) {
    std::lock_guard<std::mutex> g(mutex_);
    route_ = std::move(route);
}

// Both fields must match, so an entry whose function was replaced after the snapshot counts as
// gone. It locks the non-recursive mutex itself and must not be called with it held.
bool Session::isRegistered(const Listener& l) const {
    std::lock_guard<std::mutex> g(mutex_);
    return std::any_of(listeners_.begin(), listeners_.end(),
                       [&](const Listener& m) { return m.fn == l.fn && m.clientData == l.clientData; });
}

void Session::interrupt(uint32_t state) {
    std::vector<Listener> snapshot;
    {
        std::lock_guard<std::mutex> g(mutex_);
        // Calling from a copy with the lock released lets a listener use the session without
        // deadlock. One added during delivery waits for the next interruption.
        snapshot = listeners_;
    }
    // A listener may remove itself or others while being called.
    for (const Listener& l : snapshot) {
        if (isRegistered(l)) l.fn(l.clientData, state);
    }
}

std::vector<std::string> Session::history() const {
    std::lock_guard<std::mutex> g(mutex_);
    return history_;
}

void Session::clearHistory() {
    std::lock_guard<std::mutex> g(mutex_);
    history_.clear();
}

void Session::reset() {
    std::lock_guard<std::mutex> g(mutex_);
    listeners_.clear();
    category_ = kSessionCategorySoloAmbientSound;
    active_ = false;
    otherAudioPlaying_ = false;
    route_ = kDefaultRoute;
    history_.clear();
}

}  // namespace audio
