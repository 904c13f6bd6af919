#pragma once
// The game's call-back objects, handed to the online client at start-up in
// one container that the client keeps while it runs. Every reference is
// borrowed: the game owns its delegates and keeps them alive while the client
// runs. An absent delegate (null) means the event is not reported.
//
// Main thread.

class ZaruZudivDelegate {
public:
    virtual ~ZaruZudivDelegate() = default;
};
class OFChallengeDelegate {
public:
    virtual ~OFChallengeDelegate() = default;
};
class OFNotificationDelegate {
public:
    virtual ~OFNotificationDelegate() = default;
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
