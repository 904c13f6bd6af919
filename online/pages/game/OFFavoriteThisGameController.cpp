/*
 * Shows whether the player has marked a game as a favourite and lets him change that or send a
 * review. Each appearance asks the service for the player's review; the answer leads to
 * onGameIsFavorite or onGameIsNotFavorite, which set m_isFavorite, the star, the description and
 * the review area together. The star and Submit both go through updateState, which puts up the
 * loading screen and hands the service a success and a failure delegate. The handler that is
 * called takes the loading screen down again. The views are made in loadView and the service is
 * found in viewDidLoad, so both must have run before a state is shown.
 */
#include "online/pages/game/OFFavoriteThisGameController.h"

#include "online/client/front/OFClientServices.h"
#include "online/client/resource/OFGameProfilePageInfo.h"
#include "online/client/resource/OFPaginatedSeries.h"
#include "online/dashboard/frame/OFDashboardDevice.h"
#include "online/dashboard/loader/OFPageContext.h"
#include "online/pages/game/OFFanClubController.h"
#include "online/services/social/OFProfileRecords.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/gfx/SystemFont.h"
#include "platform/ui/alerts/AlertView.h"
#include "platform/ui/animation/ViewAnimation.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/navigation/BarButtonItem.h"
#include "platform/ui/navigation/NavigationItem.h"

// The action names are the strings by which the registry reaches the two button handlers, so
// renaming a method means looking at its string as well.
void OFFavoriteThisGameController::registerClasses(ui::ClassRegistry& registry) {
    registry
        .add<OFFavoriteThisGameController, ui::ViewController>(
            "OFFavoriteThisGameController",
            [] { return core::Ref<OFFavoriteThisGameController>(new OFFavoriteThisGameController); })
        .action("onFavoritePressed", &OFFavoriteThisGameController::onFavoritePressed)
        .action("onSubmitReviewPressed", &OFFavoriteThisGameController::onSubmitReviewPressed);
}

// Builds the page in code. The label, the star and the review area are kept in members because the
// state methods change them later; the prompt is kept only by its parent view.
void OFFavoriteThisGameController::loadView() {
    core::Ref<ui::View> root = ui::View::viewWithFrame(gfx::makeRect(0, 0, 320, 416));
    root->setBackgroundColor(ui::Color::colorWithRed(0.13f, 0.16f, 0.22f, 1));
    root->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    m_descriptionLabel = ui::Label::labelWithFrame(kDescriptionFrame);
    m_descriptionLabel->setBackgroundColor(ui::Color::clearColor());
    m_descriptionLabel->setTextColor(gfx::Color::white());
    m_descriptionLabel->setFont(gfx::SystemFont::systemFontOfSize(kDescriptionFontSize).get());
    // Zero lines means no limit, so the long description texts wrap instead of ending after one
    // line.
    m_descriptionLabel->setNumberOfLines(0);
    m_descriptionLabel->setTextAlignment(gfx::TextAlignment::Center);
    m_favoriteButton = ui::Button::buttonWithType(ui::ButtonType::Custom);
    m_favoriteButton->setFrame(gfx::makeRect(120, 116, 80, 80));
    m_favoriteButton->addTarget(this, CORE_SELECTOR(OFFavoriteThisGameController, onFavoritePressed),
                                ui::ControlEvent::TouchUpInside);
    m_reviewArea = ui::View::viewWithFrame(gfx::makeRect(20, 210, 280, 120));
    m_reviewArea->setBackgroundColor(ui::Color::clearColor());
    // Prompt and field are placed in the review area's own coordinates, so moving or fading that
    // one view carries both along. The field ends at 24 + 90 = 114, inside the area's 120 points.
    core::Ref<ui::Label> prompt = ui::Label::labelWithFrame(gfx::makeRect(0, 0, 280, 20));
    prompt->setBackgroundColor(ui::Color::clearColor());
    prompt->setTextColor(gfx::Color::white());
    prompt->setFont(gfx::SystemFont::boldSystemFontOfSize(14).get());
    prompt->setText("Your review");
    m_reviewArea->addSubview(prompt.get());
    core::Ref<OFMultilineTextField> field =
        OFMultilineTextField::fieldWithFrame(gfx::makeRect(0, 24, 280, 90));
    m_reviewTextField = field;
    m_reviewArea->addSubview(field.get());
    root->addSubview(m_descriptionLabel.get());
    root->addSubview(m_favoriteButton.get());
    root->addSubview(m_reviewArea.get());
    setView(root.get());
}

void OFFavoriteThisGameController::viewDidLoad() {
    // The lookup happens only when no service has been set, so one given through setService before
    // the view loads stays in use. The result may still be null, which viewWillAppear and
    // updateState check for.
    if (!m_service) m_service = core::keepAlive(OFClientServices::get<OFClientApplicationService>());
    // A title that was set before the view loaded is kept; the standard one only fills an empty
    // title.
    if (title().empty()) setTitle(kTitle);
    OFViewController::viewDidLoad();
}

std::string OFFavoriteThisGameController::gameId() const {
    return OFFanClubController::gameIdOf(*this);
}

std::string OFFavoriteThisGameController::gameName() const {
    // The game found through the page's context comes first. The local game's name is the second
    // choice, and with neither the name is empty, which leaves a gap in the favourite text but
    // does no other harm.
    if (auto* info = dynamic_cast<OFGameProfilePageInfo*>(OFPageContext::contextGame(*this)))
        return info->name();
    const core::Ref<OFGameProfilePageInfo> local = OFFanClubController::localGame();
    return local ? local->name() : std::string();
}

void OFFavoriteThisGameController::viewWillAppear(bool animated) {
    OFViewController::viewWillAppear(animated);
    // Puts the review area and the Submit button away at once, without animation, so that a state
    // left from an earlier appearance is not offered while the new answer is awaited.
    setReviewAreaAvailable(false, false);
    showLoadingScreen();
    if (!m_service) {
        core::log("OFFavoriteThisGameController: no client-application service is running");
        // Takes the same way out as a failed request: the handler ignores both arguments and hides
        // the loading screen shown just above.
        onRequestFailed(nullptr, nullptr);
        return;
    }
    m_service->getPlayerReviewForGame(
        gameId(), "", OFDelegate(this, CORE_SELECTOR(OFFavoriteThisGameController, onReviewLoaded)),
        OFDelegate(this, CORE_SELECTOR(OFFavoriteThisGameController, onRequestFailed)));
}

void OFFavoriteThisGameController::onReviewLoaded(core::Object* result, core::Object*) {
    // Four cases end as "not a favourite": a result that is no series, an empty series, a first
    // object that is no review, and a review whose favorite flag is off. Only the first object of
    // the series is looked at.
    auto* series = dynamic_cast<OFPaginatedSeries*>(result);
    auto* review =
        series && series->count() > 0 ? dynamic_cast<OFPlayerReview*>(series->objectAtIndex(0)) : nullptr;
    if (review && review->favorite)
        onGameIsFavorite(review->review);
    else
        onGameIsNotFavorite();
    hideLoadingScreen();
}

void OFFavoriteThisGameController::onRequestFailed(core::Object*, core::Object*) {
    hideLoadingScreen();
}

// Asks for the opposite of the present state. updateReview is false, so text already typed in the
// field is not sent along with the star.
void OFFavoriteThisGameController::onFavoritePressed() {
    updateState(false, !m_isFavorite,
                OFDelegate(this, CORE_SELECTOR(OFFavoriteThisGameController, onIsFavoriteChanged)));
}

void OFFavoriteThisGameController::onIsFavoriteChanged(core::Object*, core::Object*) {
    // The answer's content is not read; success itself means the requested change took place, so
    // the flag is flipped here and not when the star is pressed. From false it becomes true and
    // the favourite state is shown.
    m_isFavorite = !m_isFavorite;
    // onGameIsFavorite overwrites the field with the text it is given, so the field's present text
    // is passed back in to keep what the player has typed.
    if (m_isFavorite)
        onGameIsFavorite(m_reviewTextField ? m_reviewTextField->text() : std::string());
    else
        onGameIsNotFavorite();
    hideLoadingScreen();
}

void OFFavoriteThisGameController::onSubmitReviewPressed() {
    // The keyboard goes away first, in the refused case too, so it is down when either message
    // appears.
    if (m_reviewTextField) m_reviewTextField->resignFirstResponder();
    if (!m_reviewTextField || m_reviewTextField->text().empty()) {
        showAlert(kEmptyReviewMessage);
        return;
    }
    updateState(true, true, OFDelegate(this, CORE_SELECTOR(OFFavoriteThisGameController, onReviewSubmitted)));
}

// The state is left as it is: Submit is put in the navigation bar only by the favourite state, so
// the game already shows as a favourite here.
void OFFavoriteThisGameController::onReviewSubmitted(core::Object*, core::Object*) {
    hideLoadingScreen();
    showAlert(kReviewSubmittedMessage);
}

// The one way to the service for both buttons. The success delegate decides what the page does
// next, while failure ends in onRequestFailed for either button and leaves state and text
// unchanged.
void OFFavoriteThisGameController::updateState(bool updateReview, bool makeFavorite,
                                               const OFDelegate& success) {
    showLoadingScreen();
    const OFDelegate failed(this, CORE_SELECTOR(OFFavoriteThisGameController, onRequestFailed));
    // The loading screen is already up at this point, so a missing service must run the failure
    // delegate to take it down again.
    if (!m_service) return failed.invoke(nullptr);
    if (makeFavorite) {
        const std::string text = m_reviewTextField ? m_reviewTextField->text() : std::string();
        // A review is sent only when it was asked for and there is text. With the star
        // (updateReview false) and "Great" in the field, withReview is false and an empty string
        // is passed.
        const bool withReview = updateReview && !text.empty();
        m_service->setGameIsFavorite(gameId(), true, withReview, withReview ? text : std::string(), success,
                                     failed);
    } else {
        m_service->unfavoriteGame(gameId(), success, failed);
    }
}

// Brings flag, star, text, description and review area to the favourite state in one go. The star,
// the field and the label are used without a check, so loadView must have run.
void OFFavoriteThisGameController::onGameIsFavorite(const std::string& review) {
    m_isFavorite = true;
    const char* picture =
        OFDashboardDevice::isLargeScreen() ? "OFFavoriteThisGameIconRateOn.png" : "OFButtonStarFilled.png";
    m_favoriteButton->setImage(ui::Image::named(picture).get(), ui::ControlStateBit::Normal);
    // The same picture is set for the highlighted state, so the star keeps its look while a finger
    // is on it.
    m_favoriteButton->setImage(ui::Image::named(picture).get(), ui::ControlStateBit::Highlighted);
    m_reviewTextField->setText(review);
    // The game's name takes the place of %@ in the text before the text is measured, since a long
    // name can lower the font size that fits.
    showDescription(core::withObject(kFavoriteText, gameName()));
    setReviewAreaAvailable(true, true);
}

// The counterpart of onGameIsFavorite. It leaves the text in the review field alone, so
// onIsFavoriteChanged can show it again if the star is pressed once more.
void OFFavoriteThisGameController::onGameIsNotFavorite() {
    m_isFavorite = false;
    showDescription(kNotFavoriteText);
    const char* picture =
        OFDashboardDevice::isLargeScreen() ? "OFFavoriteThisGameIconRateOff.png" : "OFButtonStarEmpty.png";
    m_favoriteButton->setImage(ui::Image::named(picture).get(), ui::ControlStateBit::Normal);
    m_favoriteButton->setImage(ui::Image::named(picture).get(), ui::ControlStateBit::Highlighted);
    setReviewAreaAvailable(false, true);
}

void OFFavoriteThisGameController::showDescription(const std::string& text) {
    m_descriptionLabel->setText(text);
    // Whole, above the star: the largest size from 14 points down to 11 at
    // which every line fits (the favourite's text, with a long game name,
    // needs more lines than 14 points leave room for).
    ui::fitWrappedTextFont(*m_descriptionLabel, kDescriptionFrame.size, kDescriptionFontSize,
                           kDescriptionMinimumFontSize, false);
}

// Shows or puts away the review area: in landscape by sliding it sideways, otherwise by fading it.
// The Submit button follows the same flag, so a review can be sent only while the area is
// available.
void OFFavoriteThisGameController::setReviewAreaAvailable(bool available, bool animate) {
    if (!m_reviewArea) return;
    m_reviewAreaAvailable = available;
    if (OFDashboardDevice::isInLandscapeMode()) {
        // The star is centred in this width and the review area starts at its right edge. In a
        // view 480 points wide, an available area gives 144: the star's centre is at 72 and a
        // 280-point area runs from 144 to 424. When it is not available the width is 480, the star
        // sits at 240 and the area begins just past the right edge.
        const float width = view()->frame().size.width * (available ? 0.3f : 1.0f);
        // The changes to centre or alpha must stand between begin and commit to be animated;
        // without the animation they apply at once.
        if (animate) {
            ui::ViewAnimation::beginAnimations("slidingIn", nullptr);
            ui::ViewAnimation::setAnimationDuration(kSlideSeconds);
        }
        m_favoriteButton->setCenter(gfx::Point{width * 0.5f, m_favoriteButton->center().y});
        m_reviewArea->setCenter(
            gfx::Point{width + m_reviewArea->frame().size.width * 0.5f, m_reviewArea->center().y});
        if (animate) ui::ViewAnimation::commitAnimations();
    } else {
        // The faded area stays in the view tree, so its touches are switched off together with its
        // alpha.
        m_reviewArea->setUserInteractionEnabled(available);
        if (animate) {
            ui::ViewAnimation::beginAnimations("fadingIn", nullptr);
            ui::ViewAnimation::setAnimationDuration(kSlideSeconds);
        }
        m_reviewArea->setAlpha(available ? 1.0f : 0.0f);
        if (animate) ui::ViewAnimation::commitAnimations();
    }
    if (available) {
        navigationItem()->setRightBarButtonItem(
            ui::BarButtonItem::itemWithTitle(
                kSubmitTitle, ui::BarButtonItemStyle::Plain, this,
                CORE_SELECTOR(OFFavoriteThisGameController, onSubmitReviewPressed))
                .get());
    } else {
        // The keyboard is sent away with the area, or it would stay up for a field the player can
        // no longer see.
        if (m_reviewTextField) m_reviewTextField->resignFirstResponder();
        navigationItem()->setRightBarButtonItem(nullptr);
    }
}

void OFFavoriteThisGameController::showAlert(const std::string& message) {
    if (core::Ref<ui::AlertView> alert = ui::AlertView::alertWithTitle("", message, nullptr, "OK", {}))
        alert->show();
}
