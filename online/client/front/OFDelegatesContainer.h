#pragma once
// The game's call-back objects, handed to the online client at start-up in
// one container that the client keeps while it runs. Every reference is
// borrowed: the game owns its delegates and keeps them alive while the client
// runs. An absent delegate (null) means the event is not reported.
//
// Main thread.
#include <optional>
#include <string>

class OFAchievement;
class OFChallengeToUser;
class OFHighScore;
class OFLeaderboard;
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
    // The data attached to a score of the game, downloaded from the
    // high-score page's row; the record is borrowed for the call.
    virtual void userDownloadedBlob(const std::string& /*blob*/, OFHighScore& /*score*/) {}
};
// The game's part in challenges. Every operation is optional: callers ask
// implements() first and send only what the game implements, so a game
// overrides the operations it wants and answers true for those.
class OFChallengeDelegate {
public:
    enum class Operation {
        userLaunchedChallenge,
        userSentChallenges,
        sendChallengeScreenClosed,
        completedChallengeScreenClosed,
        userRestartedChallenge,
        createStrongerChallenge,
        userRestartedCreateChallenge,
    };
    virtual ~OFChallengeDelegate() = default;
    virtual bool implements(Operation) const { return false; }

    // The player started a received challenge; `data` is its downloaded
    // game data (null when the challenge has none). The record is borrowed.
    virtual void userLaunchedChallenge(OFChallengeToUser& /*challenge*/, const std::string* /*data*/) {}
    virtual void userSentChallenges() {}
    virtual void sendChallengeScreenClosed() {}
    virtual void completedChallengeScreenClosed() {}
    virtual void userRestartedChallenge() {}
    virtual void createStrongerChallenge() {}
    // Only asked whether it is implemented (it shows the try-again button).
    virtual void userRestartedCreateChallenge() {}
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
// The game's own texts for bragging on the social networks. Every
// operation is optional (implements() is asked first); each may set the
// text shown for editing and the message passed along with it, or leave
// them empty for the defaults.
class OFBragDelegate {
public:
    enum class Operation { bragAboutAllAchievements, bragAboutAchievement, bragAboutHighScore };
    virtual ~OFBragDelegate() = default;
    virtual bool implements(Operation) const { return false; }

    virtual void bragAboutAllAchievements(int /*total*/, int /*unlocked*/,
                                          std::optional<std::string>& /*prepopulatedText*/,
                                          std::optional<std::string>& /*originalMessage*/) {}
    virtual void bragAboutAchievement(const OFAchievement& /*achievement*/,
                                      std::optional<std::string>& /*prepopulatedText*/,
                                      std::optional<std::string>& /*originalMessage*/) {}
    virtual void bragAboutHighScore(const OFHighScore& /*score*/, const OFLeaderboard& /*leaderboard*/,
                                    std::optional<std::string>& /*prepopulatedText*/,
                                    std::optional<std::string>& /*originalMessage*/) {}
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
