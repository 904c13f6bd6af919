#pragma once
// The favourite page of a game's fan club ("FavoriteThisGame"): a star
// that marks or unmarks the game as one of the player's favourites, and,
// once it is one, a short review with "Submit" in the navigation bar.
//
// On each appearance the page asks for the player's review of the game
// (the stack's game, else the local one) and shows the favourite state or
// the other one. The star POSTs the change ("client_applications/<id>/
// users/review.xml") and the page changes state only after the server's
// answer; a failed request only hides the loading screen. The description
// above the star shows whole, its size lowered (down to 11 points) to fit.
// "Submit" refuses an empty review ("You must enter a comment before
// submitting."), else sends the review, which also makes the game a
// favourite.
//
// The service is the running client's (looked up when the view loads);
// setService gives another. Ownership: the page owns its views. Main
// thread only.
#include <string>

#include "online/dashboard/forms/OFTextFields.h"
#include "online/dashboard/loader/OFViewController.h"
#include "online/kernel/delegate/OFDelegate.h"
#include "online/services/social/OFClientApplicationService.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/layout/ClassRegistry.h"

class OFFavoriteThisGameController : public OFViewController, public OFCallbackable {
public:
    static constexpr const char* kName = "FavoriteThisGame";
    static constexpr const char* kTitle = "Favorite";
    static constexpr const char* kSubmitTitle = "Submit";
    static constexpr const char* kEmptyReviewMessage = "You must enter a comment before submitting.";
    static constexpr const char* kReviewSubmittedMessage = "Your comment has been submitted.";
    static constexpr const char* kNotFavoriteText =
        "Love the game? Press the star below to make it a Favorite. You'll help support the developer and "
        "share "
        "your Favorites with your friends.";
    static constexpr const char* kFavoriteText =
        "You've added %@ to your Favorites. From now on when your friends view your list of games, this one "
        "will "
        "be marked with a star. Press the star again to remove it from your Favorites.";
    static constexpr double kSlideSeconds = 0.325;

    static void registerClasses(ui::ClassRegistry& registry);

    void setService(OFClientApplicationService* service) { m_service = core::keepAlive(service); }
    bool isFavorite() const { return m_isFavorite; }
    ui::Button* favoriteButton() const { return m_favoriteButton.get(); }
    ui::Label* descriptionLabel() const { return m_descriptionLabel.get(); }
    ui::TextView* reviewTextField() const { return m_reviewTextField.get(); }
    ui::View* reviewArea() const { return m_reviewArea.get(); }
    // The review area can be used (shown, takes touches).
    bool isReviewAreaAvailable() const { return m_reviewAreaAvailable; }

    // A review answered after the player went back is still confirmed.
    bool canReceiveCallbacksNow() override { return true; }
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // ---- the buttons
    void onFavoritePressed();
    void onSubmitReviewPressed();

    // ---- the server's answers
    void onReviewLoaded(core::Object* series, core::Object*);
    void onRequestFailed(core::Object*, core::Object*);
    void onIsFavoriteChanged(core::Object*, core::Object*);
    void onReviewSubmitted(core::Object*, core::Object*);

protected:
    OFFavoriteThisGameController() = default;

private:
    std::string gameId() const;
    std::string gameName() const;
    void updateState(bool updateReview, bool makeFavorite, const OFDelegate& success);
    void onGameIsFavorite(const std::string& review);
    void onGameIsNotFavorite();
    void setReviewAreaAvailable(bool available, bool animate);
    // Sets the description, at the size at which it fits whole.
    void showDescription(const std::string& text);
    // The description's room above the star, and its sizes.
    static constexpr gfx::Rect kDescriptionFrame{{20, 8}, {280, 104}};
    static constexpr float kDescriptionFontSize = 14;
    static constexpr float kDescriptionMinimumFontSize = 11;
    void showAlert(const std::string& message);

    core::Ref<ui::Button> m_favoriteButton;
    core::Ref<ui::Label> m_descriptionLabel;
    bool m_isFavorite = false;
    core::Ref<ui::TextView> m_reviewTextField;
    core::Ref<ui::View> m_reviewArea;
    bool m_reviewAreaAvailable = false;
    core::Ref<OFClientApplicationService> m_service;
};
