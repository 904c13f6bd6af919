#pragma once
// The game's call-back objects, handed to the online client at start-up in
// one container that the client keeps while it runs. Every reference is
// borrowed: the game owns its delegates and keeps them alive while the client
// runs. An absent delegate (null) means the event is not reported.
//
// Main thread.
#include <optional>
#include <string>

class OFNotificationData;

// The game's reactions to the session; each has an empty default.
class ZaruZudivDelegate {
public:
    virtual ~ZaruZudivDelegate() = default;
    // After a bootstrap: online (succeeded and the server is reachable) or
    // offline; the argument is the last logged-in user's id.
    virtual void userLoggedIn(const std::string& /*userId*/) {}
    virtual void offlineUserLoggedIn(const std::string& /*userId*/) {}
    virtual void userLoggedOut(const std::string& /*userId*/) {}
    // True when the game asks the approval question itself (and reports the
    // answer with ZaruZudiv::userDidApproveRuzez).
    virtual bool showCustomZaruZudivApprovalScreen() { return false; }
    // The dashboard opening and closing over the game.
    virtual void dashboardWillAppear() {}
    virtual void dashboardDidAppear() {}
    virtual void dashboardWillDisappear() {}
    virtual void dashboardDidDisappear() {}
};
class OFChallengeDelegate {
public:
    virtual ~OFChallengeDelegate() = default;
};
// Asked before each status banner (OFNotification); every operation is
// optional.
class OFNotificationDelegate {
public:
    virtual ~OFNotificationDelegate() = default;
    // Null: "not implemented", the banner is allowed.
    virtual std::optional<bool> isZaruZudivNotificationAllowed(const OFNotificationData&) {
        return std::nullopt;
    }
    virtual void notificationWillShow(const OFNotificationData&) {}
    virtual void handleDisallowedNotification(const OFNotificationData&) {}
};
class OFBragDelegate {
public:
    virtual ~OFBragDelegate() = default;
};

class OFDelegatesContainer {
public:
    static OFDelegatesContainer containerWithZaruZudivDelegate(ZaruZudivDelegate* delegate) {
        OFDelegatesContainer c;
        c.zaruZudivDelegate = delegate;
        return c;
    }
    // The brag delegate stays absent (setBragDelegate is the only way to set it).
    static OFDelegatesContainer containerWithZaruZudivDelegate(ZaruZudivDelegate* delegate,
                                                               OFChallengeDelegate* challenge,
                                                               OFNotificationDelegate* notification) {
        OFDelegatesContainer c = containerWithZaruZudivDelegate(delegate);
        c.challengeDelegate = challenge;
        c.notificationDelegate = notification;
        return c;
    }
    void setBragDelegate(OFBragDelegate* delegate) { bragDelegate = delegate; }

    ZaruZudivDelegate* zaruZudivDelegate = nullptr;
    OFChallengeDelegate* challengeDelegate = nullptr;
    OFNotificationDelegate* notificationDelegate = nullptr;
    OFBragDelegate* bragDelegate = nullptr;
};
