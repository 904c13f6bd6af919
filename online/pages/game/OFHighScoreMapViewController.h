#pragma once
// The high-score map ("Near Me"): the scores of one leaderboard posted near
// a place, each a pin on the map (OFHighScoreAnnotation) with the player's
// picture and a rank badge, red for the local player and green for others.
//
// The high-score page loads it by the name "Mapping" with its "leaderboard"
// (the board's id); the first appearance starts the first search, which
// names no place (the server decides where; the searched centre then comes
// from the first score). A result that fits the pins centres the map on
// the player's pin with the spans the pins reach (0.5° when they all sit at
// the centre); when no shore shows there (an inland player) both spans
// widen until the nearest one does, at most until the view's nearer edge
// is as far from the centre as the search reached (kSearchRadius), so the
// view never shows more than was searched. "Find Me" searches around the
// client's user location and fits the pins; after the player pans or zooms away from the
// searched area the refresh button shows and searches the visible area:
// the mode "location" while the player's own position is on screen,
// "score" while his pin is, else "no", and the radius
// max(1, lround(1.25 × the distance from the centre to the nearer of the
// north and east edges, in miles)). Every search is GET
// "client_applications/@me/high_scores.xml" with "geolocation", "page" 1,
// "leaderboard_id", "radius", "lat"/"lng" when a place is named and
// "map_me". A pin's callout button opens that player's profile.
//
// A failed search hides the loading screen, keeps the pins that were shown,
// brings the refresh button back (once a result has been shown) and tells
// the player with an alert, so the page never stays covered.
//
// The view is built in code: a map view filling the page and the refresh
// button inside it at the bottom. The page asks its client context
// (setClientContext; the running client's by default) for the user
// location, the local player and the online state, the running high-score
// and leaderboard services for the search and the board's sort order
// (setService / setLeaderboardService give others; setSearch answers the
// searches from elsewhere: scenes, benchmarks).
//
// Ownership: the page owns its map view, pins, buttons and services; the
// context outlives the page. A search's answer reaches the page weakly.
// Main thread.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "online/client/front/OFClientContext.h"
#include "online/dashboard/forms/OFDefaultButton.h"
#include "online/dashboard/loader/OFViewController.h"
#include "online/kernel/delegate/OFCallbackBridge.h"
#include "online/pages/game/OFHighScoreAnnotation.h"
#include "online/services/scores/OFHighScoreService.h"
#include "online/services/scores/OFLeaderboardService.h"
#include "platform/ui/layout/ClassRegistry.h"
#include "platform/ui/map/MapView.h"

class OFPaginatedSeries;

class OFHighScoreMapViewController : public OFViewController, public ui::MapViewDelegate {
public:
    static constexpr const char* kName = "Mapping";
    static constexpr const char* kTitle = "Near Me";
    static constexpr const char* kFindMeTitle = "Find Me";
    static constexpr const char* kRefreshTitle = "Refresh";
    static constexpr const char* kFailureTitle = "Error";
    static constexpr const char* kFailureMessage =
        "The scores near this place could not be loaded. Please try again later.";
    static constexpr int kSearchRadius = 100;  // miles, the first search's and "Find Me"'s
    static constexpr double kMilesPerMetre = 0.000621371;
    // Views wider than this (centre to corner, miles) never ask for a refresh
    // while their centre stays in the searched area.
    static constexpr double kWideViewMiles = 1000;
    // Region changes after an automatic zoom that show no refresh button.
    static constexpr int kQuietRegionChanges = 3;

    // Registers "OFMappingController" (the loader's "Mapping") with its
    // "leaderboard" property and its buttons' actions.
    static void registerClasses(ui::ClassRegistry& registry);
    ~OFHighScoreMapViewController() override;

    // Keeps the board's id, its stored definition and a new pin for the
    // local player.
    void setLeaderboard(std::string leaderboardId);
    const std::string& leaderboardId() const { return m_leaderboardId; }

    // One nearby-score search: the place (none: the server's choice), the
    // radius in miles, the board, the "map_me" mode and the call-backs.
    using Search = std::function<void(const std::optional<geo::Location>& place, int radius,
                                      const std::string& leaderboardId, const std::string& userMapMode,
                                      const OFDelegate& success, const OFDelegate& failure)>;

    // Null: the running client's context and services.
    void setClientContext(OFClientContext* context) { m_context = context; }
    void setService(OFHighScoreService* service);
    void setSearch(Search search) { m_searchFunction = std::move(search); }
    void setLeaderboardService(OFLeaderboardService* service);

    // ---- searches
    // The first search: no place, radius 100, mode "location".
    void getScores();
    // Around the user location, fitting the pins.
    void findMe();
    // The refresh button's action: around the visible area.
    void _clickedRefresh();
    void doIndexAction(const std::optional<geo::Location>& location, int radius,
                       const std::string& userMapMode);
    // A search's result: the pins replaced by the scores'.
    void loadAnnotationsFromHighScores(OFPaginatedSeries* scores);
    // A search's failure: the loading screen goes, the pins stay, an alert.
    void searchFailed(const OFFailure& failure);

    // ---- the searched area and the refresh button
    // The visible area becomes the searched one.
    void setBoundaryCoordinates();
    bool isNewCoordinateInsideView() const;
    void determineIfResetShouldShow();
    // The radius _clickedRefresh sends for the stored border distance.
    static int refreshRadius(double smallestBoarderDistanceMiles);

    // ---- pins
    core::Ref<ui::AnnotationView> getAnnotationView(OFHighScoreAnnotation* annotation);
    // The local player's pin for his own score, else the pin whose score has
    // the same resource id, else null.
    OFHighScoreAnnotation* getAnnotationForHighScore(const OFHighScore* score) const;
    const std::vector<core::Ref<OFHighScoreAnnotation>>& annotations() const { return m_annotations; }
    OFHighScoreAnnotation* annotationForUser() const { return m_annotationForUser.get(); }

    // ---- state (tests, scenes)
    ui::MapView* mapView() const { return m_mapView.get(); }
    OFDefaultButton* refreshButton() const { return m_refreshButton.get(); }
    OFDefaultButton* findMeButton() const { return m_findMeButton.get(); }
    bool receivedScores() const { return m_receivedScores; }
    const std::optional<geo::Location>& locationOfCenter() const { return m_locationOfCenter; }
    double smallestBoarderDistance() const { return m_smallestBoarderDistance; }
    bool isSearching() const { return m_searching; }

    // ---- the page
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // ---- the map's delegate
    core::Ref<ui::AnnotationView> mapViewViewForAnnotation(ui::MapView* map,
                                                           ui::MapAnnotation* annotation) override;
    void mapViewDidFinishLoadingMap(ui::MapView* map) override;
    void mapViewRegionDidChangeAnimated(ui::MapView* map, bool animated) override;
    void mapViewAnnotationViewCalloutAccessoryControlTapped(ui::MapView* map, ui::AnnotationView* view,
                                                            ui::Control* control) override;

protected:
    OFHighScoreMapViewController() = default;

private:
    OFClientContext& clientContext() const;
    OFMapPlayer player() const;
    void showRefreshButton(bool shown);

    core::Ref<ui::MapView> m_mapView;
    std::optional<geo::Location> m_locationOfUser;
    core::Ref<OFLeaderboard_Sync> m_leaderboardInfo;
    std::string m_leaderboardId;
    core::Ref<OFHighScoreAnnotation> m_annotationForUser;
    bool m_receivedScores = false;
    bool m_zoomToLocation = true;
    bool m_searching = false;
    bool m_firstSearchStarted = false;
    std::optional<geo::Location> m_locationOfCenter;
    double m_smallestBoarderDistance = 0;
    core::Ref<OFDefaultButton> m_refreshButton;
    core::Ref<OFDefaultButton> m_findMeButton;
    geo::Location m_boundaryCoordNE;
    geo::Location m_boundaryCoordSW;
    int m_dontShowit = 0;
    std::optional<ui::CoordinateRegion> m_zoomTarget;  // where an animated zoom ends, until it reports
    std::vector<core::Ref<OFHighScoreAnnotation>> m_annotations;

    OFClientContext* m_context = nullptr;  // not owned; null: the running client's
    Search m_searchFunction;
    core::Ref<OFLeaderboardService> m_leaderboardService;
    core::Ref<OFCallbackBridge<OFPaginatedSeries>> m_search;  // the search under way
};
