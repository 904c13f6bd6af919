/*
 * Shows a finished challenge with one button whose effect is data: m_action, a selector, and
 * m_target, a weak reference to the object it runs on. loadView builds the views and points the
 * pair at cancel; setChallenge then picks title, selector and target from the record and may move
 * the button. resizeView takes the header's height from the button, so it has to run after
 * setChallenge. A touch and the Return key both end in onActionButtonPressed, which runs the pair
 * set at that moment.
 */
#include "online/pages/game/OFCompletedChallengeHeaderController.h"

#include <algorithm>

#include "online/dashboard/dashboard/OFDashboard.h"
#include "online/pages/game/OFGameDelegates.h"
#include "online/pages/game/OFSendChallengeController.h"
#include "online/pages/shell/OFPageViews.h"

using namespace OFPageViews;

namespace {

constexpr float kActionButtonHeight = 37;

float bottomEdge(const ui::View& view) {
    return view.frame().origin.y + view.frame().size.height;
}

}  // namespace

void OFCompletedChallengeHeaderController::registerClasses(ui::ClassRegistry& registry) {
    registry
        .add<OFCompletedChallengeHeaderController, ui::ViewController>(
            "OFCompletedChallengeHeaderController",
            [] {
                return core::Ref<OFCompletedChallengeHeaderController>(
                    new OFCompletedChallengeHeaderController);
            })
        .outlet("challenge", &OFCompletedChallengeHeaderController::setChallengeRecord)
        .action("onActionButtonPressed", &OFCompletedChallengeHeaderController::onActionButtonPressed)
        .action("tryAgainPressed", &OFCompletedChallengeHeaderController::tryAgainPressed)
        .action("cancel", &OFCompletedChallengeHeaderController::cancel);
}

// Set it before setChallenge, which reads the page to choose the button's target, and before the
// view appears, since viewDidAppear takes a null page to mean the header stands alone.
void OFCompletedChallengeHeaderController::setSendChallengeController(OFSendChallengeController* page) {
    m_sendChallengeController = core::Weak<OFSendChallengeController>(page);
}

// Everything is stacked from the bottom of the challenge frame: with that edge at 200 the label
// starts at 208, the field runs from 230 to 262 and the button from 274 to 311.
void OFCompletedChallengeHeaderController::loadView() {
    core::Ref<ui::View> root =
        ui::View::viewWithFrame(gfx::makeRect(0, 0, OFChallengeDetailFrame::kWidth, 320));
    root->setBackgroundColor(ui::Color::colorWithRed(0.11f, 0.18f, 0.31f, 1));
    m_challengeDescriptionContainer = OFChallengeDetailFrame::make();
    root->addSubview(m_challengeDescriptionContainer.get());
    const float below = bottomEdge(*m_challengeDescriptionContainer);
    m_personalMessageLabel = addLabel(root.get(), gfx::makeRect(12, below + 8, 296, 20), 14, true, kRowText);
    m_personalMessageLabel->setText(kMessageLabel);
    m_userMessageTextField = OFDefaultTextField::fieldWithFrame(gfx::makeRect(12, below + 30, 296, 32));
    m_userMessageTextField->setPlaceholder(kPlaceholder);
    m_userMessageTextField->setBorderStyle(ui::TextBorderStyle::RoundedRect);
    m_userMessageTextField->setBackgroundColor(ui::Color::whiteColor());
    m_userMessageTextField->setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
    root->addSubview(m_userMessageTextField.get());
    m_actionButton = OFDefaultButton::greenBorderedButton(
        gfx::makeRect(40, bottomEdge(*m_userMessageTextField) + 12, 240, kActionButtonHeight));
    m_actionButton->setAutoresizingMask(ui::Autoresizing::FlexibleLeftMargin |
                                        ui::Autoresizing::FlexibleRightMargin);
    m_actionButton->setTitleForAllStates(kOkTitle);
    m_actionButton->addTarget(this,
                              CORE_SELECTOR(OFCompletedChallengeHeaderController, onActionButtonPressed),
                              ui::ControlEvent::TouchUpInside);
    root->addSubview(m_actionButton.get());
    // Until a challenge comes the button closes the header.
    m_action = CORE_SELECTOR(OFCompletedChallengeHeaderController, cancel);
    m_target = core::Weak<core::Object>(this);
    setView(root.get());
}

// Takes one record per header: the path without a message hides the label and field, and the
// winning path does not show them again.
void OFCompletedChallengeHeaderController::setChallenge(const OFChallengeToUser& record) {
    view();  // the views exist from here on
    m_challengeDescriptionContainer->setChallengeToUser(record);
    const OFChallenge* challenge = record.challenge.get();
    // A record without its challenge or definition counts as single attempt, so even a won one
    // gets the OK button, and the code below never follows a null challenge.
    const bool multiAttempt =
        challenge && challenge->challengeDefinition && challenge->challengeDefinition->multiAttempt;
    core::Ref<OFSendChallengeController> page = m_sendChallengeController.lock();
    if (multiAttempt && record.result == OFChallengeToUser::Won) {
        m_actionButton->setTitleForAllStates(kSendResultTitle);
        // This selector belongs to the page's class, so it must go with the page as target;
        // changing one without the other would run a method on an object of the wrong class.
        m_action = CORE_SELECTOR(OFSendChallengeController, submitChallengeBack);
        m_target = core::Weak<core::Object>(page.get());
        if (page && challenge->challenger) page->toggleSelectionOfUser(challenge->challenger.get());
        m_userMessageTextField->setCloseKeyboardOnReturn(true);
        m_userMessageTextField->setManageScrollViewOnFocus(true);
        return;
    }
    if (multiAttempt) {
        m_actionButton->setTitleForAllStates(kTryAgainTitle);
        m_action = CORE_SELECTOR(OFCompletedChallengeHeaderController, tryAgainPressed);
    } else {
        m_actionButton->setTitleForAllStates(kOkTitle);
        m_action = CORE_SELECTOR(OFCompletedChallengeHeaderController, cancel);
    }
    m_target = core::Weak<core::Object>(this);
    m_personalMessageLabel->setHidden(true);
    m_userMessageTextField->setHidden(true);
    // Up under the challenge: below its speech bubble and the result line
    // the frame draws under it.
    const OFChallengeDetailFrame& frame = *m_challengeDescriptionContainer;
    // Both edges are in the frame's own coordinates, hence the frame's origin is added below. With
    // the frame at 0, a bubble ending at 150 and a result line ending at 172, the button goes to
    // 172 + 20 = 192 and ends at 229.
    const float challengeBottom =
        std::max(bottomEdge(*frame.speechBubble()), bottomEdge(*frame.resultLabel()));
    gfx::Rect button = m_actionButton->frame();
    button.origin.y = frame.frame().origin.y + challengeBottom + kButtonGap;
    m_actionButton->setFrame(button);
}

void OFCompletedChallengeHeaderController::setChallengeRecord(OFChallengeToUser* record) {
    if (record) setChallenge(*record);
}

// The locked reference keeps the target alive through the call, which may dismiss the dashboard
// that shows it. A target already gone, or an empty selector, makes the press do nothing.
void OFCompletedChallengeHeaderController::onActionButtonPressed() {
    const core::CallSelector action = m_action;
    if (core::Ref<core::Object> target = m_target.lock(); target && action) action(target.get());
}

// The restart is told first because cancel ends by telling the game that the screen has closed.
void OFCompletedChallengeHeaderController::tryAgainPressed() {
    OFGameDelegates::tellChallengeDelegate(OFChallengeDelegate::Operation::userRestartedChallenge);
    cancel();
}

void OFCompletedChallengeHeaderController::cancel() {
    OFDashboard::dismissDashboard();
    OFGameDelegates::tellChallengeDelegate(OFChallengeDelegate::Operation::completedChallengeScreenClosed);
}

void OFCompletedChallengeHeaderController::viewDidAppear(bool animated) {
    OFViewController::viewDidAppear(animated);
    // Standing alone with no field, Return presses the button.
    if (m_sendChallengeController.lock() || !m_userMessageTextField->isHidden()) return;
    // Made once and shown again at later appearances. The handler holds the header weakly because
    // the header owns the key object, and a strong reference would keep both alive for good.
    if (!m_returnKey) {
        core::Weak<OFCompletedChallengeHeaderController> page(this);
        m_returnKey = OFReturnKey::make([page] {
            const core::Ref<OFCompletedChallengeHeaderController> shown = page.lock();
            if (shown && shown->m_actionButton->isEnabled())
                shown->m_actionButton->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
        });
    }
    m_returnKey->showIn(*view());
}

void OFCompletedChallengeHeaderController::viewWillDisappear(bool animated) {
    OFViewController::viewWillDisappear(animated);
    if (m_returnKey) m_returnKey->leave();
}

void OFCompletedChallengeHeaderController::resizeView(ui::View* pageView) {
    // Makes sure the views exist, as the button's frame is read below. A button ending at 229
    // gives a height of 239; a null page view falls back to the challenge frame's width.
    view();
    const float width = pageView ? pageView->frame().size.width : OFChallengeDetailFrame::kWidth;
    view()->setFrame(gfx::makeRect(0, 0, width, bottomEdge(*m_actionButton) + kBottomGap));
    view()->layoutIfNeeded();
}
