#pragma once
// The completed-challenge header ("CompletedChallengeHeader"): the finished
// challenge in its frame (OFChallengeDetailFrame), an action button and,
// for a won challenge of a multi-attempt type, a message field under its
// label. It heads the send page in its answering form (isCompleted), or
// stands as a page of its own after any other attempt.
//
// setChallenge decides the button:
//   won, several attempts  "Send Result As Challenge": the page's
//                          submitChallengeBack; the challenger is ticked
//                          when the page's friend list holds him; the
//                          message field closes the keyboard on return and
//                          keeps itself visible in the page's scroll view
//   other, several         "Try Again": the game hears userRestartedChallenge,
//                          then the header closes
//   one attempt            "OK": the header closes
// Without the message the button moves up under the frame's speech bubble.
// Standing alone, Return presses the button while the page shows.
// Closing dismisses the dashboard and tells the game
// completedChallengeScreenClosed. Every call to the game is asked first
// (OFGameDelegates).
//
// The page is held weakly, the button's target too (the page or this
// header). Main thread only.
#include <string>

#include "online/dashboard/forms/OFDefaultButton.h"
#include "online/dashboard/forms/OFReturnKey.h"
#include "online/dashboard/forms/OFTextFields.h"
#include "online/dashboard/loader/OFViewController.h"
#include "online/dashboard/tables/OFTableControllerHelper.h"
#include "online/pages/game/OFChallengeDetailViews.h"
#include "online/services/challenges/OFChallengeRecords.h"
#include "platform/core/Selector.h"
#include "platform/ui/layout/ClassRegistry.h"

class OFSendChallengeController;

class OFCompletedChallengeHeaderController : public OFViewController, public OFTableControllerHeader {
public:
    static constexpr const char* kName = "CompletedChallengeHeader";
    static constexpr const char* kSendResultTitle = "Send Result As Challenge";
    static constexpr const char* kTryAgainTitle = "Try Again";
    static constexpr const char* kOkTitle = "OK";
    static constexpr const char* kMessageLabel = "Add a message:";
    static constexpr const char* kPlaceholder = "Beat that if you can!";
    // Between the speech bubble and the moved button, and under the button.
    static constexpr float kButtonGap = 20;
    static constexpr float kBottomGap = 10;
    static void registerClasses(ui::ClassRegistry& registry);

    // The send page this header heads (null when it stands alone).
    void setSendChallengeController(OFSendChallengeController* page);
    void loadView() override;
    void setChallenge(const OFChallengeToUser& record);
    // The same for the record an opener hands by name ("challenge"); null
    // changes nothing.
    void setChallengeRecord(OFChallengeToUser* record);
    void resizeView(ui::View* pageView) override;
    // Standing alone, Return presses the button while the page shows (OFReturnKey).
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // The actions the button may be given.
    void onActionButtonPressed();
    void tryAgainPressed();
    void cancel();

    OFChallengeDetailFrame* challengeDescriptionContainer() const {
        return m_challengeDescriptionContainer.get();
    }
    OFDefaultButton* actionButton() const { return m_actionButton.get(); }
    OFDefaultTextField* userMessageTextField() const { return m_userMessageTextField.get(); }
    ui::Label* personalMessageLabel() const { return m_personalMessageLabel.get(); }

private:
    core::Weak<OFSendChallengeController> m_sendChallengeController;
    core::Ref<OFChallengeDetailFrame> m_challengeDescriptionContainer;
    core::Ref<OFDefaultButton> m_actionButton;
    core::Ref<OFDefaultTextField> m_userMessageTextField;
    core::Ref<ui::Label> m_personalMessageLabel;
    core::CallSelector m_action;
    core::Weak<core::Object> m_target;
    core::Ref<OFReturnKey> m_returnKey;  // standing alone, takes Return while the page shows
};
