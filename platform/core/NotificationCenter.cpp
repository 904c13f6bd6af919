#include "platform/core/NotificationCenter.h"

#include <algorithm>
#include <atomic>
#include <utility>

#include "platform/core/Exception.h"
#include "platform/core/Format.h"

namespace core {

namespace {

// The observer made by addObserverForName: it only marks the life of the
// registration; the handler lives in the registration.
class NotificationObserver : public Object {
public:
    static Ref<NotificationObserver> observer() {
        return Ref<NotificationObserver>(new NotificationObserver);
    }

protected:
    NotificationObserver() = default;
};

}  // namespace

// --- Notification ------------------------------------------------------------------

Ref<Notification> Notification::notificationWithName(std::string name, Object* object, Value userInfo) {
    Ref<Notification> n(new Notification);
    n->name_ = std::move(name);
    n->object_ = object;
    n->userInfo_ = std::move(userInfo);
    return n;
}

std::string Notification::description() const {
    return describe(this, "Name = %s", name_.c_str());
}

// --- Registrations ----------------------------------------------------------------------

// What work under the centre's lock lets go of is kept here and let go of
// after the lock is released: dropping the last reference to an object, or a
// handler that owns one, runs a destructor that may call the centre again.
struct NotificationCenter::Deferred {
    std::vector<Ref<Object>> objects;
    Registrations registrations;

    // Whether `link`'s object lives.
    bool alive(const Weak<Object>& link) {
        Ref<Object> o = link.lock();
        if (!o) return false;
        objects.push_back(std::move(o));
        return true;
    }
};

// Immutable once added, except `removed`, which is set under the centre's
// lock when the registration leaves the list. A post holds its own
// references, so a registration removed during delivery stays valid.
struct NotificationCenter::Registration {
    Weak<Object> observer;
    SenderSelector selector;  // used when there is no handler
    Handler handler;
    std::string name;     // empty: every name
    Weak<Object> sender;  // unused when !hasSender
    bool hasSender = false;
    std::atomic<bool> removed{false};

    Registration(Object* observer, std::string_view name, Object* sender)
        : observer(observer), name(name), sender(sender), hasSender(sender != nullptr) {}

    bool matches(std::string_view postedName, const Object* postedSender, Deferred& deferred) const {
        if (!name.empty() && name != postedName) return false;
        if (!hasSender) return true;
        // A sender that died matches nothing, not even a new object at its address.
        return sender.address() == postedSender && deferred.alive(sender);
    }
};

NotificationCenter& NotificationCenter::defaultCenter() {
    // Never destroyed, so observers may still remove themselves at exit.
    static NotificationCenter* center = new NotificationCenter;
    return *center;
}

NotificationCenter::NotificationCenter() = default;

NotificationCenter::~NotificationCenter() {
    for (const std::shared_ptr<Registration>& r : registrations_) r->removed = true;
}

void NotificationCenter::addObserver(Object* observer, SenderSelector selector, std::string_view name,
                                     Object* sender) {
    if (!observer || !selector)
        throw Exception(kInvalidArgument, "addObserver needs an observer and a selector");
    auto r = std::make_shared<Registration>(observer, name, sender);
    r->selector = selector;
    add(std::move(r));
}

void NotificationCenter::addObserver(Object* observer, std::string_view name, Object* sender,
                                     Handler handler) {
    if (!observer || !handler)
        throw Exception(kInvalidArgument, "addObserver needs an observer and a handler");
    auto r = std::make_shared<Registration>(observer, name, sender);
    r->handler = std::move(handler);
    add(std::move(r));
}

Ref<Object> NotificationCenter::addObserverForName(std::string_view name, Object* sender, Handler handler) {
    Ref<Object> observer = NotificationObserver::observer();
    addObserver(observer.get(), name, sender, std::move(handler));
    return observer;
}

void NotificationCenter::add(std::shared_ptr<Registration> registration) {
    Deferred deferred;  // let go of after the lock
    std::lock_guard<std::mutex> g(mutex_);
    removeWhere([](const Registration&) { return false; }, deferred);  // prunes the dead
    registrations_.push_back(std::move(registration));
}

template <class Predicate>
void NotificationCenter::removeWhere(Predicate drop, Deferred& deferred) {
    auto kept = std::stable_partition(
        registrations_.begin(), registrations_.end(),
        [&](const std::shared_ptr<Registration>& r) { return !drop(*r) && deferred.alive(r->observer); });
    for (auto it = kept; it != registrations_.end(); ++it) {
        (*it)->removed.store(true, std::memory_order_release);
        deferred.registrations.push_back(std::move(*it));
    }
    registrations_.erase(kept, registrations_.end());
}

void NotificationCenter::removeObserver(const Object* observer) {
    if (!observer) return;
    Deferred deferred;
    std::lock_guard<std::mutex> g(mutex_);
    removeWhere([observer](const Registration& r) { return r.observer.address() == observer; }, deferred);
}

void NotificationCenter::removeObserver(const Object* observer, std::string_view name, const Object* sender) {
    if (!observer) return;
    Deferred deferred;
    std::lock_guard<std::mutex> g(mutex_);
    removeWhere(
        [&](const Registration& r) {
            return r.observer.address() == observer && (name.empty() || r.name == name) &&
                   (!sender || (r.hasSender && r.sender.address() == sender));
        },
        deferred);
}

// --- Posting ----------------------------------------------------------------------------

void NotificationCenter::postNotification(Notification* notification) {
    if (!notification) throw Exception(kInvalidArgument, "postNotification needs a notification");
    Registrations targets;
    {
        Deferred deferred;
        std::lock_guard<std::mutex> g(mutex_);
        for (const std::shared_ptr<Registration>& r : registrations_)
            if (r->matches(notification->name(), notification->object(), deferred)) targets.push_back(r);
    }
    bool sawDead = false;
    for (const std::shared_ptr<Registration>& r : targets) {
        if (r->removed.load(std::memory_order_acquire)) continue;
        // Held for the call, so the observer outlives its own call-back.
        Ref<Object> observer = r->observer.lock();
        if (!observer) {
            sawDead = true;
            continue;
        }
        if (r->handler)
            r->handler(notification);
        else
            r->selector(observer.get(), notification);
    }
    if (sawDead) {
        Deferred deferred;
        std::lock_guard<std::mutex> g(mutex_);
        removeWhere([](const Registration&) { return false; }, deferred);
    }
}

void NotificationCenter::postNotificationName(std::string_view name, Object* sender, Value userInfo) {
    Ref<Notification> notification =
        Notification::notificationWithName(std::string(name), sender, std::move(userInfo));
    postNotification(notification.get());
}

size_t NotificationCenter::observerCount() const {
    Deferred deferred;
    std::lock_guard<std::mutex> g(mutex_);
    return std::count_if(registrations_.begin(), registrations_.end(),
                         [&](const std::shared_ptr<Registration>& r) { return deferred.alive(r->observer); });
}

}  // namespace core
