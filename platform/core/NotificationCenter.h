#pragma once
// The notification centre: named broadcasts from a sender to whoever asked
// for them.
//
//   auto& center = core::NotificationCenter::defaultCenter();
//   center.addObserver(this, CORE_SELECTOR(Game, pause), "GamePaused");
//   center.postNotificationName("GamePaused", sender, core::Value::Dictionary{{"level", 3}});
//   center.removeObserver(this);
//
//   core::Ref<core::Object> token = center.addObserverForName("ScoreChanged", nullptr,
//       [](core::Notification* n) { show(n->userInfo()); });
//   token = nullptr;  // no more calls
//
// Observers are not retained: the centre holds each one through a weak link.
// An observer that dies is skipped by every later post and its registrations
// are dropped, so an owner need not remove itself before it goes (removing
// itself in its destructor is still fine: removal compares addresses). While
// a call-back runs the centre holds a reference to its observer, so an
// observer cannot be deleted under its own call-back. A sender filter is
// held the same way: once the sender is gone the registration matches no
// sender at all, even one later made at the same address.
//
// Matching: an empty name matches every name; a null sender filter matches
// every sender (and posts without one). One observer may register many
// times, even with the same name, and is then called once per registration.
//
// Delivery is synchronous, on the posting thread, in registration order. The
// observers are those registered when the post starts: one added during a
// post is not called for it; one removed during a post (by a call-back, on
// the posting thread) is not called after its removal. Posts may nest. An
// exception from a call-back stops that post and reaches the poster.
//
// Threads: every call may come from any thread. Delivery runs without the
// centre's lock. A removal on one thread does not stop a call that another
// thread's post has already started.
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/core/Selector.h"
#include "platform/core/Value.h"

namespace core {

// What a post hands to each observer: the name, the sender and the user
// info (null when the poster gave none). The sender is not retained: it is
// the poster's and lives through the synchronous delivery; a handler that
// keeps the notification longer must not use object() unless it keeps the
// sender alive itself.
class Notification : public Object {
public:
    static Ref<Notification> notificationWithName(std::string name, Object* object, Value userInfo = {});

    const std::string& name() const { return name_; }
    Object* object() const { return object_; }
    const Value& userInfo() const { return userInfo_; }

    std::string description() const override;

protected:
    Notification() = default;

private:
    std::string name_;
    Object* object_ = nullptr;
    Value userInfo_;
};

class NotificationCenter {
public:
    using Handler = std::function<void(Notification*)>;

    // The process-wide centre.
    static NotificationCenter& defaultCenter();

    NotificationCenter();
    ~NotificationCenter();
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;

    // `selector` is sent to `observer` with the Notification as its sender
    // argument. A null observer or an empty selector is refused
    // (core::Exception "InvalidArgument").
    void addObserver(Object* observer, SenderSelector selector, std::string_view name,
                     Object* sender = nullptr);
    // `handler` runs for the observer's registration: it is removed with
    // removeObserver(observer) and stops when the observer dies. A null
    // observer or an empty handler is refused.
    void addObserver(Object* observer, std::string_view name, Object* sender, Handler handler);
    // Makes a new observer that runs `handler` and returns it. The centre
    // does not keep it: calls go on while the caller holds the returned
    // object and stop when it is removed or dropped.
    [[nodiscard]] Ref<Object> addObserverForName(std::string_view name, Object* sender, Handler handler);

    // Every registration of `observer`.
    void removeObserver(const Object* observer);
    // The registrations of `observer` for `name` (every name when empty) and
    // `sender` (every sender when null).
    void removeObserver(const Object* observer, std::string_view name, const Object* sender = nullptr);

    void postNotification(Notification* notification);
    void postNotificationName(std::string_view name, Object* sender = nullptr, Value userInfo = {});

    // Registrations whose observer is still alive (for tests and diagnostics).
    size_t observerCount() const;

private:
    struct Registration;
    struct Deferred;
    using Registrations = std::vector<std::shared_ptr<Registration>>;

    void add(std::shared_ptr<Registration> registration);
    // Takes out (and marks removed) the registrations `drop` answers true
    // for, and those of dead observers. Called under the lock; what it lets
    // go of waits in `deferred` until the caller has released the lock.
    template <class Predicate>
    void removeWhere(Predicate drop, Deferred& deferred);

    mutable std::mutex mutex_;
    Registrations registrations_;
};

}  // namespace core
