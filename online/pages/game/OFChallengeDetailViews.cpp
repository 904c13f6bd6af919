/*
 * Lays out and fills the views of the challenge page: a card for the challenge, a header that puts
 * a start button under it, and the recipients' rows. The views are built once with fixed
 * positions, then filled from an OFChallengeToUser that may lack its challenge, definition or
 * people. The header passes its record to the card, decides whether the button shows, and takes
 * its height from the lowest visible part. A press goes back to the page through a weak reference.
 */
#include "online/pages/game/OFChallengeDetailViews.h"

#include "online/pages/game/OFChallengeDetailController.h"
#include "online/pages/game/OFGameSession.h"
#include "platform/core/Format.h"

using namespace OFPageViews;

namespace {

const gfx::Color kBubbleText{0.10f, 0.13f, 0.20f, 1};
const gfx::Color kStartGreen{0.16f, 0.47f, 0.18f, 1};  // dark enough for the white title
// Space left under the lowest visible part whenever the header's height is worked out.
constexpr float kHeaderGap = 20;

// The lower edge in the coordinates of the view's parent, so results compare directly only between
// siblings. A null view gives 0.
float bottomOf(const ui::View* view) {
    return view ? view->frame().origin.y + view->frame().size.height : 0;
}

}  // namespace

// --- the frame ----------------------------------------------------------------------------------

core::Ref<OFChallengeDetailFrame> OFChallengeDetailFrame::make() {
    return core::makeInitialised(new OFChallengeDetailFrame, [](OFChallengeDetailFrame& f) {
        return f.initWithFrame(gfx::makeRect(0, 0, kWidth, 196));
    });
}

// Positions are written for the initial width. Views placed in the speech bubble use its own
// coordinates, so the message at y 26 with height 44 ends at 70, inside the bubble's 76. The
// bubble itself ends at 80 + 76 = 156, ten points above the result line.
bool OFChallengeDetailFrame::initWithFrame(const gfx::Rect& frame) {
    if (!ui::View::initWithFrame(frame)) return false;
    setBackgroundColor(ui::Color::colorWithRed(0.11f, 0.18f, 0.31f, 1));
    setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
    m_challengeIconPictureView = addPicture(this, gfx::makeRect(12, 12, 48, 48));
    m_titleLabel = addLabel(this, gfx::makeRect(70, 12, 240, 22), 17, true, kRowText);
    m_descriptionLabel = addLabel(this, gfx::makeRect(70, 36, 240, 36), 13, false, kRowDetail, 2);
    m_speechBubble = ui::View::viewWithFrame(gfx::makeRect(12, 80, 296, 76));
    m_speechBubble->setBackgroundColor(ui::Color::colorWithRed(0.93f, 0.95f, 0.98f, 1));
    m_speechBubble->setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
    addSubview(m_speechBubble.get());
    m_challengerProfilePictureView = addPicture(m_speechBubble.get(), gfx::makeRect(8, 8, 42, 42));
    m_challengerNameLabel =
        addLabel(m_speechBubble.get(), gfx::makeRect(58, 6, 230, 20), 14, true, kBubbleText);
    m_challengerUserMessageLabel =
        addLabel(m_speechBubble.get(), gfx::makeRect(58, 26, 230, 44), 13, false, kBubbleText, 2);
    m_resultIcon = addIcon(this, gfx::makeRect(12, 166, 22, 22));
    m_resultLabel = addLabel(this, gfx::makeRect(40, 166, 268, 22), 14, true, kRowText);
    // Before a record comes: empty texts and "From " under the picture.
    m_challengerNameLabel->setText("From ");
    return true;
}

// Fills every part again from the record, with empty text where the challenge, its definition or
// the challenger is missing, so nothing of an earlier record stays on the card.
void OFChallengeDetailFrame::setChallengeToUser(const OFChallengeToUser& record) {
    m_hasChallengeToUserBeenSet = true;
    const OFChallenge* challenge = record.challenge.get();
    const OFChallengeDefinition* definition = challenge ? challenge->challengeDefinition.get() : nullptr;
    showPicture(m_challengeIconPictureView.get(), kDefaultIcon, definition ? definition->iconUrl : "");
    m_titleLabel->setText(definition ? definition->title : "");
    m_descriptionLabel->setText(challenge ? challenge->challengeDescription : "");
    m_resultLabel->setText(record.formattedResultDescription(OFGameSession::context()));
    m_resultLabel->setHidden(false);
    const char* icon = OFChallengeToUser::getChallengeResultIconName(record.result);
    // A result without an icon name gives null, which is turned into an empty name before it is
    // passed on.
    showBundleImage(m_resultIcon.get(), icon ? icon : "");
    m_resultIcon->setHidden(false);
    const OFUser* challenger = challenge ? challenge->challenger.get() : nullptr;
    m_challengerNameLabel->setText(challenger ? challenger->name() : "");
    m_challengerUserMessageLabel->setText(challenge ? challenge->userMessage : "");
    // Called for a missing challenger too, so that a former player's picture is not simply left as
    // it was.
    m_challengerProfilePictureView->useProfilePictureFromUser(challenger);
}

// --- the detail page's header --------------------------------------------------------------------

void OFChallengeDetailHeaderController::registerClasses(ui::ClassRegistry& registry) {
    registry.add<OFChallengeDetailHeaderController, ui::ViewController>(
        "OFChallengeDetailHeaderController",
        [] { return core::Ref<OFChallengeDetailHeaderController>(new OFChallengeDetailHeaderController); });
}

void OFChallengeDetailHeaderController::setChallengeDetailController(OFChallengeDetailController* page) {
    // Held weakly, so the header does not keep its page alive. Each use has to lock it and cope
    // with a page that is gone.
    m_page = core::Weak<OFChallengeDetailController>(page);
}

// The card must exist before the button, whose position is taken from the card's lower edge: 196 +
// 8 gives y 204, and with a height of 40 it ends at 244. Adding the gap of 20 gives the 264 used
// for the root.
void OFChallengeDetailHeaderController::loadView() {
    core::Ref<ui::View> root =
        ui::View::viewWithFrame(gfx::makeRect(0, 0, OFChallengeDetailFrame::kWidth, 264));
    root->setBackgroundColor(ui::Color::clearColor());
    m_frame = OFChallengeDetailFrame::make();
    root->addSubview(m_frame.get());
    m_startChallengeButton = addButton(root.get(), gfx::makeRect(60, bottomOf(m_frame.get()) + 8, 200, 40),
                                       kStartTitle, kStartGreen);
    m_startChallengeButton->setAutoresizingMask(ui::Autoresizing::FlexibleLeftMargin |
                                                ui::Autoresizing::FlexibleRightMargin);
    m_startChallengeButton->addTarget(this, CORE_SELECTOR(OFChallengeDetailHeaderController, startPressed),
                                      ui::ControlEvent::TouchUpInside);
    // Hidden until setChallengeToUser has seen a record that may be started, so an empty header
    // offers no start.
    m_startChallengeButton->setHidden(true);
    setView(root.get());
}

// Fetches the record when the page had one before this view was loaded. If it has none yet, the
// page calls setChallengeToUser itself once its records arrive.
void OFChallengeDetailHeaderController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    if (core::Ref<OFChallengeDetailController> page = m_page.lock())
        if (OFChallengeToUser* record = page->userChallenge()) setChallengeToUser(*record);
}

void OFChallengeDetailHeaderController::setChallengeToUser(const OFChallengeToUser& record) {
    // Asking for the view makes it load if it has not done so; m_frame and the button are null
    // before loadView has run.
    view();  // the views exist from here on
    m_frame->setChallengeToUser(record);
    const OFChallenge* challenge = record.challenge.get();
    // The button shows only if the record belongs to the local player, is not completed, and its
    // challenge is for the running game. The test of `challenge` must come before its definition
    // is read.
    const bool mayStart = OFGameSession::isLocalPlayer(record.recipient.get()) && !record.isCompleted &&
                          challenge && OFGameSession::isLocalGame(challenge->challengeDefinition.get());
    m_startChallengeButton->setHidden(!mayStart);
    gfx::Rect frame = view()->frame();
    // The height follows the button: 244 + 20 = 264 with it, and 196 + 20 = 216 without it.
    frame.size.height = contentBottom() + kHeaderGap;
    view()->setFrame(frame);
    view()->setNeedsLayout();
}

// Reads the button's hidden state, so it has to be called after that state has been set for the
// current record.
float OFChallengeDetailHeaderController::contentBottom() const {
    return m_startChallengeButton->isHidden() ? bottomOf(m_frame.get())
                                              : bottomOf(m_startChallengeButton.get());
}

// Fits the header to the page's width, or to the card's standard width when no page view is given.
// The view is asked for first because the members below exist only once it has loaded.
void OFChallengeDetailHeaderController::resizeView(ui::View* pageView) {
    view();
    // With the button hidden this is the bubble's lower edge, brought into the header's
    // coordinates by adding the card's origin: 0 + 156. The larger of it and contentBottom is used
    // below, so at the initial sizes the card's 196 decides and the height is 216.
    const float bottom = m_startChallengeButton->isHidden()
                             ? m_frame->frame().origin.y + bottomOf(m_frame->speechBubble())
                             : bottomOf(m_startChallengeButton.get());
    const float width = pageView ? pageView->frame().size.width : OFChallengeDetailFrame::kWidth;
    view()->setFrame(gfx::makeRect(0, 0, width, std::max(bottom, contentBottom()) + kHeaderGap));
    view()->layoutIfNeeded();
}

// Does nothing if the page is gone. Repeated presses need no guard here, since acceptChallenge
// ignores them while a start is under way.
void OFChallengeDetailHeaderController::startPressed() {
    if (core::Ref<OFChallengeDetailController> page = m_page.lock()) page->acceptChallenge();
}

// --- the receivers' rows ------------------------------------------------------------------------

bool OFChallengeDetailCell::initWithStyle(ui::TableViewCellStyle style, std::string reuseIdentifier) {
    if (!OFTableCellHelper::initWithStyle(style, std::move(reuseIdentifier))) return false;
    setFrame(gfx::makeRect(0, 0, 320, 58));
    ui::View* content = contentView();
    addPicture(content, gfx::makeRect(10, 8, 42, 42))->setTag(Picture);
    addLabel(content, gfx::makeRect(62, 6, 170, 22), 16, true, kRowText)->setTag(Name);
    addLabel(content, gfx::makeRect(62, 30, 214, 20), 13, false, kRowDetail)->setTag(ResultText);
    core::Ref<ui::ImageView> icon = addIcon(content, gfx::makeRect(284, 18, 22, 22));
    icon->setTag(ResultIcon);
    // A flexible left margin keeps the icon at the right edge when the row grows wider; the
    // attempts label below does the same.
    icon->setAutoresizingMask(ui::Autoresizing::FlexibleLeftMargin);
    core::Ref<ui::Label> attempts = addLabel(content, gfx::makeRect(210, 6, 100, 20), 12, false, kRowDetail);
    attempts->setTag(Attempts);
    attempts->setTextAlignment(gfx::TextAlignment::Right);
    attempts->setAutoresizingMask(ui::Autoresizing::FlexibleLeftMargin);
    return true;
}

// Gives "1 try" and "3 tries". Zero would read "0 try", but the row hides the label in that case.
std::string OFChallengeDetailCell::attemptsText(uint32_t attempts) {
    return core::format("%u %s", attempts, attempts <= 1 ? "try" : "tries");
}

// Sets each view again for the new record, including the hidden states, so a cell given a second
// record shows nothing of the first. A resource of another type leaves the cell unchanged.
void OFChallengeDetailCell::onResourceChanged(core::Object* resource) {
    auto* record = dynamic_cast<OFChallengeToUser*>(resource);
    if (!record) return;
    ui::View* content = contentView();
    auto* picture = dynamic_cast<OFImageView*>(content->viewWithTag(Picture));
    auto* name = dynamic_cast<ui::Label*>(content->viewWithTag(Name));
    auto* result = dynamic_cast<ui::Label*>(content->viewWithTag(ResultText));
    auto* icon = dynamic_cast<ui::ImageView*>(content->viewWithTag(ResultIcon));
    auto* attempts = dynamic_cast<ui::Label*>(content->viewWithTag(Attempts));
    if (name) name->setText(record->recipient ? record->recipient->name() : "");
    if (picture) picture->useProfilePictureFromUser(record->recipient.get());
    if (result)
        result->setText(record->isCompleted ? record->formattedResultDescription(OFGameSession::context())
                                            : kNotCompleted);
    const OFChallenge* challenge = record->challenge.get();
    // Each link is tested before the next is read, so a record without a challenge or definition
    // counts as single-attempt and shows no number of tries.
    const bool multi =
        challenge && challenge->challengeDefinition && challenge->challengeDefinition->multiAttempt;
    if (attempts) {
        // Shown only for a repeatable challenge that has been tried at least once. The text is set
        // only when visible, so a hidden label may still hold an older count.
        attempts->setHidden(!multi || record->attempts == 0);
        if (!attempts->isHidden()) attempts->setText(attemptsText(record->attempts));
    }
    if (icon) {
        const char* iconName = OFChallengeToUser::getChallengeResultIconName(record->result);
        // The name is used only for a completed record that has one; otherwise an empty name is
        // passed, which keeps a null pointer out of the call.
        showBundleImage(icon, record->isCompleted && iconName ? iconName : "");
        icon->setHidden(!record->isCompleted);
    }
}
