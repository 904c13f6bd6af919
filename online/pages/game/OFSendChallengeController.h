#pragma once
// Sending a challenge ("SendChallenge"), shown as a modal page by the
// challenge service: the challenge in the header (OFSendChallengeHeader-
// Controller, "SendChallengeHeader": the type's icon and title, the text,
// a message field and "Send"), then the player's friends as tick rows
// (OFSelectableUserCell, "SelectableUser"). Tapping a friend ticks or
// unticks him (the selection, in the order chosen, survives refreshes);
// "Send" posts the challenge to the ticked friends (challenges.xml) behind
// the loading screen. Refused with an alert: nobody ticked ("No Friends
// Selected"), no connection ("No internet connection"); a failed post says
// "An error occurred" and keeps the page and the selection. A sent
// challenge tells the game (userSentChallenges) and closes the page and the
// dashboard (cancel; then sendChallengeScreenClosed). Every call to the
// game's challenge delegate is asked first (OFGameDelegates).
//
// No friends: the import-friends message ("FullscreenImportFriendsMessage")
// with the page as its owner. The first load asks at once; every later
// refresh waits 5 s behind the loading screen (the server's friend list
// settles after an import); the timer holds the page weakly.
//
// The answering form (isCompleted, with the received copy in userChallenge)
// is headed by the completed-challenge header (OFCompletedChallengeHeader-
// Controller, "CompletedChallengeHeader"), asks for the challenger among
// the friends, ticks him when he is one, and sends resultData as a reply
// (submitChallengeBack). Closing it tells the game
// completedChallengeScreenClosed, as the completed header does.
//
// The opener sets challengeDefinitionId, challengeText, challengeData,
// resultData, hiddenText, isCompleted and the title by name, and the
// received copy as the record "userChallenge". The page finds
// the running challenge services when its view loads (setServices for
// tests) and holds them, its selection and its timer. Reachability comes
// from the client (setReachability for tests). Main thread only.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "online/dashboard/frame/OFFramedPageProtocols.h"
#include "online/dashboard/tables/OFTableSequenceControllerHelper.h"
#include "online/services/challenges/OFChallengeService.h"
#include "platform/core/Timer.h"
#include "platform/ui/layout/ClassRegistry.h"

class OFSendChallengeController : public OFTableSequenceControllerHelper,
                                  public OFFramedNavigationControllerBehavior {
public:
    static constexpr const char* kName = "SendChallenge";
    static constexpr double kRefreshDelay = 5.0;
    static constexpr const char* kNoFriendsTitle = "No Friends Selected";
    static constexpr const char* kNoFriendsMessage = "You must select at least one friend to challenge.";
    static constexpr const char* kOfflineTitle = "No internet connection";
    static constexpr const char* kOfflineMessage =
        "You must have an internet connection to submit challenges.";
    static constexpr const char* kFailedTitle = "An error occurred";
    static constexpr const char* kFailedMessage = "Your challenge was not submitted. Please try again.";

    static void registerClasses(ui::ClassRegistry& registry);

    bool initWithStyle(ui::TableViewStyle style) override;
    ~OFSendChallengeController() override;
    void setServices(OFChallengeService* challenges, OFChallengeDefinitionService* definitions);
    OFChallengeDefinitionService* definitionService() const { return m_definitions.get(); }
    void setReachability(std::function<bool()> reachable) { m_reachable = std::move(reachable); }

    const std::string& challengeDefinitionId() const { return m_challengeDefinitionId; }
    const std::string& challengeText() const { return m_challengeText; }
    bool isCompleted() const { return m_isCompleted; }
    OFChallengeToUser* userChallenge() const { return m_userChallenge.get(); }
    void setChallengeDefinitionId(std::string id) { m_challengeDefinitionId = std::move(id); }
    void setChallengeText(std::string text) { m_challengeText = std::move(text); }
    void setHiddenText(std::string text) { m_hiddenText = std::move(text); }
    void setChallengeData(std::string data) { m_challengeData = std::move(data); }
    void setResultData(std::string data) { m_resultData = std::move(data); }
    void setUserChallenge(OFChallengeToUser* record) { m_userChallenge = core::keepAlive(record); }
    // The type when the opener has it already: the header shows it without
    // downloading it.
    OFChallengeDefinition* challengeDefinition() const { return m_challengeDefinition.get(); }
    void setChallengeDefinition(OFChallengeDefinition* definition) {
        m_challengeDefinition = core::keepAlive(definition);
    }
    void setIsCompleted(bool completed) { m_isCompleted = completed; }
    void setRechallenge(bool on) { m_rechallenge = on; }
    void setPageTitle(std::string title);

    const std::vector<core::Ref<OFUser>>& selectedUsers() const { return m_selectedUsers; }
    void toggleSelectionOfUser(OFUser* user);
    // The actions.
    void submitChallenge();
    void submitChallengeBack();
    void cancel();
    void tryChallengeAgain();
    // The message sent: the header field's text, else its placeholder.
    std::string userMessage() const;
    bool isRefreshWaiting() const { return m_refreshTimer != nullptr; }

    void viewDidLoad() override;
    // A sent challenge's answer still tells the game after the dashboard closed.
    bool canReceiveCallbacksNow() override { return true; }
    bool shouldShowNavBar() override { return true; }
    std::optional<std::string> tableHeaderControllerName() override;
    void onTableHeaderCreated(ui::ViewController* header) override;
    bool usePlainTableSectionHeaders() override { return true; }
    void populateResourceMap(OFResourceControllerMap& map) override;
    void doIndexAction(const OFDelegate& success, const OFDelegate& failure) override;
    void doIndexActionWithPage(uint32_t page, const OFDelegate& success, const OFDelegate& failure) override;
    void onSectionsCreated(Sections& sections) override;
    std::string noDataFoundMessage() override;
    core::Ref<ui::ViewController> noDataFoundViewController() override;
    void onCellWasClicked(core::Object* record, const ui::IndexPath& path) override;
    void onCellResourceChanged(OFTableCellHelper* cell, core::Object* record) override;

protected:
    OFSendChallengeController() = default;

private:
    void send(const std::string& data, const std::string& respondingTo);
    void challengeSubmittedSuccess(core::Object*, core::Object*);
    void challengeSubmittedFailure(core::Object*, core::Object*);
    void refreshDataNow();
    bool isSelected(const OFUser& user) const;

    core::Ref<OFChallengeService> m_challenges;
    core::Ref<OFChallengeDefinitionService> m_definitions;
    std::function<bool()> m_reachable;
    std::string m_challengeDefinitionId;
    std::string m_challengeText;
    std::string m_hiddenText;
    std::string m_challengeData;
    std::string m_resultData;
    std::vector<core::Ref<OFUser>> m_selectedUsers;
    core::Ref<OFChallengeToUser> m_userChallenge;
    core::Ref<OFChallengeDefinition> m_challengeDefinition;
    bool m_isCompleted = false;
    bool m_rechallenge = false;
    bool m_stallNextRefresh = false;
    core::Ref<core::Timer> m_refreshTimer;
};
