/*
 * Builds the header above the friends list: the challenge's picture, title and text, the message
 * field, and the buttons to send or try again. The page must be linked through
 * setSendChallengeController before the view loads, because viewDidLoad takes the definition from
 * it or uses its service to download one. Either way the definition ends in setChallenge, which
 * fills the views made by loadView. Sending is left to the page, which reads the message field
 * back from here.
 */
#include "online/pages/game/OFSendChallengeHeaderController.h"

#include <algorithm>

#include "online/client/resource/OFPaginatedSeries.h"
#include "online/dashboard/dashboard/OFDashboard.h"
#include "online/kernel/delegate/OFCallbackBridge.h"
#include "online/pages/game/OFGameDelegates.h"
#include "online/pages/game/OFSendChallengeController.h"
#include "platform/core/Log.h"
#include "platform/ui/alerts/AlertView.h"

using namespace OFPageViews;

namespace {

const gfx::Color kSendGreen{0.16f, 0.47f, 0.18f, 1};  // dark enough for the white title
const gfx::Color kTryAgainGrey{0.35f, 0.40f, 0.50f, 1};

}  // namespace

void OFSendChallengeHeaderController::registerClasses(ui::ClassRegistry& registry) {
    registry.add<OFSendChallengeHeaderController, ui::ViewController>("OFSendChallengeHeaderController", [] {
        return core::Ref<OFSendChallengeHeaderController>(new OFSendChallengeHeaderController);
    });
}

// Held weakly, so each use locks it first and copes with a page that has gone.
void OFSendChallengeHeaderController::setSendChallengeController(OFSendChallengeController* page) {
    m_page = core::Weak<OFSendChallengeController>(page);
}

void OFSendChallengeHeaderController::loadView() {
    // The height fits the layout with the lower button: it ends at 122 + 36 = 158, and a margin of
    // 20 gives 178. resizeView works out the real height later.
    core::Ref<ui::View> root = ui::View::viewWithFrame(gfx::makeRect(0, 0, 320, 178));
    root->setBackgroundColor(ui::Color::colorWithRed(0.11f, 0.18f, 0.31f, 1));
    m_challengeIconImageView = addPicture(root.get(), gfx::makeRect(10, 10, 48, 48));
    m_titleLabel = addLabel(root.get(), gfx::makeRect(68, 10, 242, 22), 17, true, kRowText);
    m_descriptionLabel = addLabel(root.get(), gfx::makeRect(68, 34, 242, 36), 13, false, kRowDetail, 2);
    m_userMessageTextField = OFDefaultTextField::fieldWithFrame(gfx::makeRect(10, 80, 220, 32));
    m_userMessageTextField->setPlaceholder(kPlaceholder);
    m_userMessageTextField->setBorderStyle(ui::TextBorderStyle::RoundedRect);
    m_userMessageTextField->setBackgroundColor(ui::Color::whiteColor());
    // On a wider page the field grows, while the send button's flexible left margin keeps it at
    // the right edge.
    m_userMessageTextField->setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
    root->addSubview(m_userMessageTextField.get());
    m_sendChallengeButton = addButton(root.get(), gfx::makeRect(240, 80, 70, 32), "Send", kSendGreen);
    m_sendChallengeButton->setAutoresizingMask(ui::Autoresizing::FlexibleLeftMargin);
    m_sendChallengeButton->addTarget(this, CORE_SELECTOR(OFSendChallengeHeaderController, sendPressed),
                                     ui::ControlEvent::TouchUpInside);
    m_tryAgainButton = addButton(root.get(), gfx::makeRect(10, 122, 300, 36), "Try Again", kTryAgainGrey);
    m_tryAgainButton->setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
    m_tryAgainButton->addTarget(this, CORE_SELECTOR(OFSendChallengeHeaderController, createStrongerChallenge),
                                ui::ControlEvent::TouchUpInside);
    // Skipped when a challenge was already set, so a view built again does not go back to the
    // loading text.
    if (!m_finishedDownloadingChallenge) {
        m_titleLabel->setText(kLoading);
        m_descriptionLabel->setText("");
    }
    setView(root.get());
}

void OFSendChallengeHeaderController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    m_userMessageTextField->setCloseKeyboardOnReturn(true);
    // Turns off automatic resizing of the header as a whole; resizeView sets its frame instead.
    view()->setAutoresizingMask(0);
    // Hidden rather than left out, so the button exists whichever way the game answers; resizeView
    // asks the same question to leave out its space.
    m_tryAgainButton->setHidden(!allowCreateStrongerChallenge());
    core::Ref<OFSendChallengeController> page = m_page.lock();
    // A definition the opener already had is shown at once, with no request.
    if (page && page->challengeDefinition()) {
        setChallenge(*page->challengeDefinition());
        return;
    }
    // A missing page also gives a null service, so past the next check page is known to be set.
    OFChallengeDefinitionService* service = page ? page->definitionService() : nullptr;
    if (!service) {
        core::log("OFSendChallengeHeaderController: no challenge definition service is running");
        definitionDownloadFailed();
        return;
    }
    // The request's functions keep this header and the page alive until it answers.
    const core::Ref<OFSendChallengeHeaderController> self = core::keepAlive(this);
    auto bridge = OFCallbackBridge<OFPaginatedSeries>::make(
        [self, page](OFPaginatedSeries* series) {
            // Takes the first record that really is a definition and skips others. A null or empty
            // series leaves it null and counts as a failed download.
            OFChallengeDefinition* first = nullptr;
            for (size_t i = 0; series && i < series->count() && !first; ++i)
                first = dynamic_cast<OFChallengeDefinition*>(series->objectAtIndex(i));
            if (first)
                self->setChallenge(*first);
            else
                self->definitionDownloadFailed();
        },
        [self, page](const OFFailure&) { self->definitionDownloadFailed(); });
    service->getChallengeDefinitionWithId(page->challengeDefinitionId(), bridge->onSuccess(),
                                          bridge->onFailure());
}

// Only raises the alert. Sending does not depend on the download, since the page posts its own
// definition id and text.
void OFSendChallengeHeaderController::definitionDownloadFailed() {
    if (core::Ref<ui::AlertView> alert =
            ui::AlertView::alertWithTitle(kDownloadFailedTitle, kDownloadFailedMessage, nullptr, "OK", {}))
        alert->show();
}

void OFSendChallengeHeaderController::setChallenge(const OFChallengeDefinition& definition) {
    // Forces the view to load, because the labels and the picture used below are created in
    // loadView.
    view();
    m_finishedDownloadingChallenge = true;
    showPicture(m_challengeIconImageView.get(), kDefaultIcon, definition.iconUrl);
    m_titleLabel->setText(definition.title);
    core::Ref<OFSendChallengeController> page = m_page.lock();
    // The title comes from the definition, but the text belongs to this particular challenge and
    // so comes from the page; without a page it is empty.
    m_descriptionLabel->setText(page ? page->challengeText() : "");
}

bool OFSendChallengeHeaderController::allowCreateStrongerChallenge() const {
    return OFGameDelegates::challengeDelegateImplements(
        OFChallengeDelegate::Operation::userRestartedCreateChallenge);
}

void OFSendChallengeHeaderController::createStrongerChallenge() {
    // The game is told of the choice while the dashboard is still up, and of the closed screen
    // after it has been dismissed.
    OFGameDelegates::tellChallengeDelegate(OFChallengeDelegate::Operation::createStrongerChallenge);
    OFDashboard::dismissDashboard();
    OFGameDelegates::tellChallengeDelegate(OFChallengeDelegate::Operation::sendChallengeScreenClosed);
}

void OFSendChallengeHeaderController::sendPressed() {
    // Does nothing if the page has gone.
    if (core::Ref<OFSendChallengeController> page = m_page.lock()) page->submitChallenge();
}

void OFSendChallengeHeaderController::resizeView(ui::View* pageView) {
    view();
    // The lowest visible control sets the height. The cast gives both branches of the choice a
    // common type.
    const ui::View* last = allowCreateStrongerChallenge() ? static_cast<ui::View*>(m_tryAgainButton.get())
                                                          : m_userMessageTextField.get();
    const float bottom = last->frame().origin.y + last->frame().size.height;
    const float width = pageView ? pageView->frame().size.width : 320;
    // With the lower button the height is 122 + 36 + 20 = 178; without it, the message field gives
    // 80 + 32 + 20 = 132. The width follows the page, or is 320 when none is given.
    view()->setFrame(gfx::makeRect(0, 0, width, bottom + 20));
    view()->layoutIfNeeded();
}
