// The high-score map page: its view and set-up, the searches, a search's
// result and failure, the searched area and the refresh button, the pins
// and the map's delegate.
//
// Sections: creation · searches · results · the searched area · pins and the map's delegate
#include "online/pages/game/OFHighScoreMapViewController.h"

#include <algorithm>
#include <cmath>

#include "online/client/front/OFClientServices.h"
#include "online/client/front/ZaruZudiv.h"
#include "online/client/resource/OFPaginatedSeries.h"
#include "online/pages/social/OFProfileController.h"
#include "online/services/scores/OFScoreEnumerator.h"
#include "platform/core/Log.h"
#include "platform/gfx/SystemFont.h"
#include "platform/ui/alerts/AlertView.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/navigation/BarButtonItem.h"
#include "platform/ui/navigation/NavigationItem.h"

namespace {

// The page is laid out at this fixed size and stretched by autoresizing masks. The refresh
// button's numbers are its size and its gap to the bottom edge.
constexpr float kMapPageWidth = 320, kMapPageHeight = 416;
constexpr float kRefreshWidth = 120, kRefreshHeight = 34, kRefreshMargin = 12;
// About 11 centimetres of latitude: coordinates closer than this count as one place, since exact
// equality of doubles would be too strict.
constexpr double kSamePlaceDegrees = 1e-6;

// The north-east corner of a region: its centre plus half its spans.
geo::Location northEastOf(const ui::CoordinateRegion& region) {
    // The longitude is not wrapped: a centre at 178 with a span of 6 gives 181. Code that compares
    // longitudes has to normalise them first.
    return {region.center.latitude + region.span.latitudeDelta * 0.5,
            region.center.longitude + region.span.longitudeDelta * 0.5};
}

double milesBetween(const geo::Location& from, const geo::Location& to) {
    return geo::distanceInMetres(from, to) * OFHighScoreMapViewController::kMilesPerMetre;
}

// The distance from a region's centre to the nearer of its north and east
// edges, in miles.
double nearerEdgeMiles(const ui::CoordinateRegion& region) {
    // Each edge is measured straight from the centre, along a single axis. Degrees of longitude
    // shrink towards the poles, so for a span of 2 by 2 degrees at latitude 60 the north edge is
    // about 69 miles away, the east edge about 35, and the result is about 35.
    const geo::Location northEast = northEastOf(region);
    return std::min(milesBetween(region.center, {northEast.latitude, region.center.longitude}),
                    milesBetween(region.center, {region.center.latitude, northEast.longitude}));
}

// The point must be in the map's own coordinates, which start at 0, so the frame's origin plays no
// part. Points exactly on the border count as outside.
bool isInsideFrame(gfx::Point point, const gfx::Rect& frame) {
    return point.x > 0 && point.y > 0 && point.x < frame.size.width && point.y < frame.size.height;
}

}  // namespace

// --- creation ---------------------------------------------------------------------------------

void OFHighScoreMapViewController::registerClasses(ui::ClassRegistry& registry) {
    // The strings are what by-name lookups find, so they must stay as they are even if the C++
    // class or its methods are renamed.
    registry
        .add<OFHighScoreMapViewController, ui::ViewController>(
            "OFMappingController",
            [] { return core::Ref<OFHighScoreMapViewController>(new OFHighScoreMapViewController); })
        .property("leaderboard", &OFHighScoreMapViewController::setLeaderboard)
        .action("_clickedRefresh", &OFHighScoreMapViewController::_clickedRefresh)
        .action("findMe", &OFHighScoreMapViewController::findMe);
}

// Cancels the search still under way, then takes this page's pins and its delegate pointer off the
// map, so that a map kept alive elsewhere does not call a page that is gone. The map is null when
// the view was never loaded.
OFHighScoreMapViewController::~OFHighScoreMapViewController() {
    if (m_search) m_search->cancel();
    if (m_mapView) {
        for (const core::Ref<OFHighScoreAnnotation>& pin : m_annotations)
            m_mapView->removeAnnotation(pin.get());
        m_mapView->setDelegate(nullptr);
    }
}

OFClientContext& OFHighScoreMapViewController::clientContext() const {
    return m_context ? *m_context : ZaruZudiv::context();
}

// Collects who and where the player is at this moment; nothing is cached. The id is that of the
// last login, the same one getAnnotationForHighScore compares with. The name falls back to the
// last login's when there is no local user or its name is empty.
OFMapPlayer OFHighScoreMapViewController::player() const {
    OFClientContext& context = clientContext();
    OFMapPlayer player;
    player.location = context.userLocation();
    player.userId = context.lastLoggedInUserId();
    core::Ref<OFUser> local = context.localUser();
    player.userName = local && !local->name().empty() ? local->name() : ZaruZudiv::lastLoggedInUserName();
    return player;
}

// Wraps the service in the search function that doIndexAction calls. The function holds its own
// reference, so the service lives as long as the function does. Null clears it: before the view
// loads, viewDidLoad then takes the running service; afterwards the next search ends in
// searchFailed.
void OFHighScoreMapViewController::setService(OFHighScoreService* service) {
    if (!service) {
        m_searchFunction = nullptr;
        return;
    }
    m_searchFunction = [kept = core::keepAlive(service)](
                           const std::optional<geo::Location>& place, int radius,
                           const std::string& leaderboardId, const std::string& userMapMode,
                           const OFDelegate& success, const OFDelegate& failure) {
        std::optional<OFHighScoreService::Location> origin;
        // Without a place the origin stays empty and is passed on that way, rather than as
        // latitude 0, longitude 0.
        if (place) origin = OFHighScoreService::Location{place->latitude, place->longitude};
        kept->getHighScoresFromLocation(origin, radius, 1, leaderboardId, userMapMode, success, failure);
    };
}

void OFHighScoreMapViewController::setLeaderboardService(OFLeaderboardService* service) {
    m_leaderboardService = core::keepAlive(service);
}

// Looks up the board's details and builds a new pin for the player, still without a score. A
// service meant to replace the running one must be set before this call, because the details are
// fetched here.
void OFHighScoreMapViewController::setLeaderboard(std::string leaderboardId) {
    if (!m_leaderboardService)
        m_leaderboardService = core::keepAlive(OFClientServices::get<OFLeaderboardService>());
    m_leaderboardInfo =
        m_leaderboardService ? m_leaderboardService->getLeaderboardDetails(leaderboardId) : nullptr;
    // Moved only after the lookup above, which still reads the parameter.
    m_leaderboardId = std::move(leaderboardId);
    // Comes after the details are stored, because the pin is built from them. This object is
    // reused when the player's own score arrives in a result.
    m_annotationForUser =
        OFHighScoreAnnotation::annotationWithHighScore(nullptr, m_leaderboardInfo.get(), player());
}

void OFHighScoreMapViewController::loadView() {
    core::Ref<ui::View> root = ui::View::viewWithFrame(gfx::makeRect(0, 0, kMapPageWidth, kMapPageHeight));
    root->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    m_mapView = ui::MapView::mapViewWithFrame(root->bounds());
    m_mapView->setAutoresizingMask(root->autoresizingMask());
    root->addSubview(m_mapView.get());
    // At the design size the button sits at x = (320 - 120) / 2 = 100 and y = 416 - 34 - 12 = 370.
    // The flexible top and side margins below keep it centred at the bottom when the view grows.
    m_refreshButton = OFDefaultButton::greenButton(
        gfx::makeRect((kMapPageWidth - kRefreshWidth) / 2, kMapPageHeight - kRefreshHeight - kRefreshMargin,
                      kRefreshWidth, kRefreshHeight));
    m_refreshButton->setTitle(std::string(kRefreshTitle), ui::ControlStateBit::Normal);
    m_refreshButton->setAutoresizingMask(ui::Autoresizing::FlexibleLeftMargin |
                                         ui::Autoresizing::FlexibleRightMargin |
                                         ui::Autoresizing::FlexibleTopMargin);
    m_refreshButton->addTarget(
        this, core::CallSelector(CORE_SELECTOR(OFHighScoreMapViewController, _clickedRefresh)),
        ui::ControlEvent::TouchUpInside);
    root->addSubview(m_refreshButton.get());
    setView(root.get());
}

void OFHighScoreMapViewController::viewDidLoad() {
    OFViewController::viewDidLoad();
    // A search function that was set earlier is kept; only a page without one turns to the running
    // service.
    if (!m_searchFunction) setService(OFClientServices::get<OFHighScoreService>());
    m_findMeButton = OFDefaultButton::greenButton(gfx::makeRect(0, 0, 100, 30));
    m_findMeButton->titleLabel()->setFont(gfx::SystemFont::fontWithName("Helvetica-Bold", 13));
    m_findMeButton->setTitle(std::string(kFindMeTitle), ui::ControlStateBit::Normal);
    m_findMeButton->addTarget(this, core::CallSelector(CORE_SELECTOR(OFHighScoreMapViewController, findMe)),
                              ui::ControlEvent::TouchUpInside);
    navigationItem()->setRightBarButtonItem(
        ui::BarButtonItem::itemWithCustomView(m_findMeButton.get()).get());
    setTitle(kTitle);
    m_mapView->setDelegate(this);
    // The refresh button lives in the map, above the pins.
    m_mapView->addSubview(m_refreshButton.get());
    showRefreshButton(false);
    // Taken once, here: Find Me and the refresh button's mode go by this position, not by later
    // movement.
    m_locationOfUser = clientContext().userLocation();
    // Until a result arrives the map's callbacks must not offer a refresh, and the first result
    // should move the map.
    m_receivedScores = false;
    m_zoomToLocation = true;
}

void OFHighScoreMapViewController::viewWillAppear(bool animated) {
    OFViewController::viewWillAppear(animated);
    // The view can appear again, for instance after a profile was opened from a pin; the pins and
    // the map's position then stay as the player left them.
    if (m_firstSearchStarted) return;
    m_firstSearchStarted = true;
    getScores();
}

void OFHighScoreMapViewController::showRefreshButton(bool shown) {
    m_refreshButton->setEnabled(shown);
    m_refreshButton->setHidden(!shown);
}

// --- searches ---------------------------------------------------------------------------------

void OFHighScoreMapViewController::getScores() {
    // No place is given, so the first score of the answer becomes the centre from which the pins'
    // spread is measured.
    doIndexAction(std::nullopt, kSearchRadius, "location");
}

void OFHighScoreMapViewController::findMe() {
    // Makes the next result move the map to the player's pin, even if the player has scrolled far
    // away. With no known position the search runs without a place, as in getScores.
    m_zoomToLocation = true;
    doIndexAction(m_locationOfUser, kSearchRadius, "location");
}

int OFHighScoreMapViewController::refreshRadius(double smallestBoarderDistanceMiles) {
    // Reaches a quarter past the nearer edge and is at least 1 mile: 10 miles give 12.5, rounded
    // to 13, while 0.2 gives 0.25, which rounds to 0 and is raised to 1.
    return int(std::max(1L, std::lround(smallestBoarderDistanceMiles * 1.25)));
}

void OFHighScoreMapViewController::_clickedRefresh() {
    if (!m_mapView) return;
    // Must come first: it sets the centre and the edge distance that the search below uses.
    setBoundaryCoordinates();
    const gfx::Rect frame = m_mapView->frame();
    const geo::Location pin = m_annotationForUser ? m_annotationForUser->coordinate() : geo::Location{};
    const gfx::Point p = m_mapView->convertCoordinate(pin, m_mapView.get());
    bool userOnScreen = false;
    if (m_locationOfUser) {
        const gfx::Point u = m_mapView->convertCoordinate(*m_locationOfUser, m_mapView.get());
        // The player's pin may stand somewhere other than the device's position, so being on
        // screen is not enough: the two must also coincide for the mode "location".
        const bool samePlace = std::fabs(pin.latitude - m_locationOfUser->latitude) < kSamePlaceDegrees &&
                               std::fabs(pin.longitude - m_locationOfUser->longitude) < kSamePlaceDegrees;
        userOnScreen = samePlace && isInsideFrame(u, frame);
    }
    // The three modes in order of preference: the pin is visible at the player's own position, the
    // pin is visible elsewhere, or it is not visible.
    const char* mode = userOnScreen ? "location" : isInsideFrame(p, frame) ? "score" : "no";
    doIndexAction(m_locationOfCenter, refreshRadius(m_smallestBoarderDistance), mode);
}

// The one path every search takes. It replaces the search under way, resets the page's state and
// ends in loadAnnotationsFromHighScores or searchFailed, either of which may run before this
// method returns. The state is therefore set before the search is started.
void OFHighScoreMapViewController::doIndexAction(const std::optional<geo::Location>& location, int radius,
                                                 const std::string& userMapMode) {
    m_locationOfCenter = location;
    showRefreshButton(false);
    if (m_search) m_search->cancel();  // only the newest search's answer counts
    // The bridge can outlive the page, so its callbacks hold a weak reference and do nothing once
    // the page is gone.
    const core::Weak<OFHighScoreMapViewController> weak(this);
    m_search = OFCallbackBridge<OFPaginatedSeries>::make(
        [weak](OFPaginatedSeries* scores) {
            if (core::Ref<OFHighScoreMapViewController> self = weak.lock())
                self->loadAnnotationsFromHighScores(scores);
        },
        [weak](const OFFailure& failure) {
            if (core::Ref<OFHighScoreMapViewController> self = weak.lock()) self->searchFailed(failure);
        });
    m_receivedScores = false;
    m_searching = true;
    showLoadingScreen();
    if (!m_searchFunction) {
        core::log("OFHighScoreMapViewController: no high-score service is running; no scores to show");
        // Goes through the ordinary failure path, so the loading screen is hidden and the alert
        // shown just as for a failed request.
        m_search->onFailure().invoke(nullptr);
        return;
    }
    // The bridge is kept: the search may answer before the call returns.
    core::Ref<OFCallbackBridge<OFPaginatedSeries>> search = m_search;
    m_searchFunction(location, radius, m_leaderboardId, userMapMode, search->onSuccess(),
                     search->onFailure());
}

// --- results ----------------------------------------------------------------------------------

void OFHighScoreMapViewController::loadAnnotationsFromHighScores(OFPaginatedSeries* scores) {
    // Replaces the old pins with the answer's, zooms if a zoom is pending, and records the area
    // now covered. A refresh leaves the map where the player put it.
    m_search = nullptr;
    m_searching = false;
    for (const core::Ref<OFHighScoreAnnotation>& pin : m_annotations) m_mapView->removeAnnotation(pin.get());
    m_annotations.clear();

    const OFMapPlayer me = player();
    double latitudeSpread = 0, longitudeSpread = 0;
    bool first = true;
    for (const core::Ref<OFHighScore>& score : OFScoresOf(scores)) {
        const geo::Location at{score->latitude, score->longitude};
        // Only a search without a place gets here with no centre. It is set before the spread is
        // measured, so the dereference below has a value.
        if (!m_locationOfCenter && first) m_locationOfCenter = at;
        first = false;
        core::Ref<OFHighScoreAnnotation> pin;
        // The player's own score goes onto the existing pin instead of a second one. An empty id
        // matches nobody, so without a login every score gets a new pin.
        if (score->user && !me.userId.empty() && score->userId() == me.userId && m_annotationForUser) {
            pin = m_annotationForUser;
            pin->setScore(score.get(), true);
        } else {
            pin = OFHighScoreAnnotation::annotationWithHighScore(score.get(), m_leaderboardInfo.get(), me);
        }
        m_annotations.push_back(pin);
        if (m_zoomToLocation) {
            // How far the pins reach from the centre, the short way round.
            const geo::Location& centre = *m_locationOfCenter;
            // Keeps the largest distance per axis. For longitude, a centre at 179 and a pin at
            // -179 are 2 degrees apart, not 358.
            latitudeSpread = std::max(latitudeSpread, std::fabs(centre.latitude - at.latitude));
            longitudeSpread =
                std::max(longitudeSpread,
                         std::fabs(ui::longitudeNear(at.longitude, centre.longitude) - centre.longitude));
        }
    }
    for (const core::Ref<OFHighScoreAnnotation>& pin : m_annotations) m_mapView->addAnnotation(pin.get());

    if (m_zoomToLocation && m_annotationForUser) {
        // A span covers both sides of the centre, hence twice the spread plus a sliver of margin:
        // a spread of 2 gives 4.001. When all pins lie on the centre the span would be 0, so half
        // a degree is used.
        const auto spanFor = [](double spread) { return spread == 0 ? 0.5 : 2 * spread + 0.001; };
        const ui::CoordinateRegion fitted{m_annotationForUser->coordinate(),
                                          {spanFor(latitudeSpread), spanFor(longitudeSpread)}};
        // Widened for a shore to show, no farther than the search reached.
        const double reach = nearerEdgeMiles(m_mapView->regionThatFits(fitted));
        // The ratio limits the widening: with a reach of 10 miles, a search radius of 50 would
        // allow a factor of 5. A reach of 0 skips the step and the division by zero.
        const ui::CoordinateRegion region =
            reach > 0 ? m_mapView->regionShowingShore(fitted, kSearchRadius / reach) : fitted;
        m_mapView->setRegion(region, true);
        // The animation takes time, and until it ends the map's own region may be an intermediate
        // one. setBoundaryCoordinates below reads this target instead.
        m_zoomTarget = m_mapView->regionThatFits(region);
        // The zoom itself triggers map callbacks; this many checks pass before the refresh button
        // may appear, so the page's own movement is not taken for the player's.
        m_dontShowit = kQuietRegionChanges;
        m_zoomToLocation = false;
    }
    setBoundaryCoordinates();
    hideLoadingScreen();
    showRefreshButton(false);
    // Set last, so that map callbacks arriving during the steps above do not run the refresh
    // check.
    m_receivedScores = true;
}

// Ends a search without touching the map. A pending zoom stays pending, so the next successful
// result still carries it out.
void OFHighScoreMapViewController::searchFailed(const OFFailure& failure) {
    m_search = nullptr;
    m_searching = false;
    core::log("OFHighScoreMapViewController: the nearby scores did not load (%s); the pins shown stay",
              failure.message.c_str());
    hideLoadingScreen();
    // The pins of the last result stay and the player may search again.
    m_receivedScores = !m_annotations.empty();
    showRefreshButton(true);
    if (core::Ref<ui::AlertView> alert =
            ui::AlertView::alertWithTitle(kFailureTitle, kFailureMessage, nullptr, "OK", {}))
        alert->show();
}

// --- the searched area ------------------------------------------------------------------------

void OFHighScoreMapViewController::setBoundaryCoordinates() {
    // While an animated zoom runs, the region it ends on is the one searched.
    const ui::CoordinateRegion region = m_zoomTarget.value_or(m_mapView->region());
    // For a centre of (10, 20) with spans 2 and 4 the corners are (11, 22) and (9, 18). The centre
    // is stored too, replacing the place the search was given; later scrolling is measured from
    // it.
    m_boundaryCoordNE = northEastOf(region);
    m_boundaryCoordSW = {region.center.latitude - region.span.latitudeDelta * 0.5,
                         region.center.longitude - region.span.longitudeDelta * 0.5};
    m_locationOfCenter = region.center;
    m_smallestBoarderDistance = nearerEdgeMiles(region);
}

bool OFHighScoreMapViewController::isNewCoordinateInsideView() const {
    const geo::Location centre = m_mapView->centerCoordinate();
    if (!(m_boundaryCoordSW.latitude < centre.latitude && centre.latitude < m_boundaryCoordNE.latitude))
        return false;
    // The corners may lie beyond 180 degrees, so all three longitudes are brought into one range
    // before comparing. An area from 175 to 181 becomes 175 to -179, west greater than east, and a
    // centre at 179 passes the last test.
    const double sw = ui::normalisedLongitude(m_boundaryCoordSW.longitude);
    const double ne = ui::normalisedLongitude(m_boundaryCoordNE.longitude);
    const double lng = ui::normalisedLongitude(centre.longitude);
    if (sw <= ne) return sw < lng && lng < ne;
    return lng < ne || lng > sw;  // the area spans the 180th meridian
}

// Decides after a map change whether the view differs enough from the searched area to offer a new
// search. A centre outside that area always counts as changed; inside it, the distance scrolled
// and the zoom decide.
void OFHighScoreMapViewController::determineIfResetShouldShow() {
    const ui::CoordinateRegion region = m_mapView->region();
    const geo::Location& z = region.center;
    const double d = milesBetween(z, northEastOf(region));
    bool changed = true;
    if (isNewCoordinateInsideView() && m_locationOfCenter) {
        const double m = milesBetween(*m_locationOfCenter, z);
        const double n = milesBetween(*m_locationOfCenter, m_boundaryCoordNE);
        // With the nearer edge 10 miles off, scrolling more than 9 miles counts. For zoom, the
        // centre-to-corner distances are compared: after a search with 10 miles, a view of 6
        // counts (10 > 9), one of 7 does not (10 < 10.5), and one of 16 does (16 > 15). Views of
        // kWideViewMiles or more do not count here.
        changed = d < kWideViewMiles && (m > m_smallestBoarderDistance * 0.9 || n > d * 1.5 || d > n * 1.5);
    }
    if (changed && m_dontShowit < 1) {
        showRefreshButton(true);
    } else {
        // Unchanged views lower the counter as well, possibly below zero; any value under 1 means
        // the quiet period is over.
        --m_dontShowit;
        showRefreshButton(false);
    }
}

// --- pins and the map's delegate --------------------------------------------------------------

core::Ref<ui::AnnotationView> OFHighScoreMapViewController::getAnnotationView(
    OFHighScoreAnnotation* annotation) {
    core::Ref<ui::AnnotationView> reused =
        m_mapView->dequeueReusableAnnotationViewWithIdentifier(OFHighScoreAnnotationView::kReuseIdentifier);
    // The map may have no view to reuse, or one of another type; the cast fails in both cases and
    // a new view is made. A reused view must be given the new pin, as it still shows its former
    // one.
    if (auto* view = dynamic_cast<OFHighScoreAnnotationView*>(reused.get())) {
        view->setHighScoreAnnotation(annotation);
        return reused;
    }
    return OFHighScoreAnnotationView::viewWithAnnotation(annotation,
                                                         OFHighScoreAnnotationView::kReuseIdentifier);
}

OFHighScoreAnnotation* OFHighScoreMapViewController::getAnnotationForHighScore(
    const OFHighScore* score) const {
    if (!score) return nullptr;
    const std::string localId = clientContext().lastLoggedInUserId();
    // The player's score is matched by user, not by score id, and gives the player's pin even if
    // that pin holds another score. The result is null when no board was set.
    if (score->user && !localId.empty() && score->userId() == localId) return m_annotationForUser.get();
    for (const core::Ref<OFHighScoreAnnotation>& pin : m_annotations) {
        const OFHighScore* shown = pin->highScore();
        // Scores without an id are skipped, otherwise two of them would be taken for the same
        // score.
        if (shown && shown->resourceId() && shown->resourceId() == score->resourceId()) return pin.get();
    }
    return nullptr;
}

core::Ref<ui::AnnotationView> OFHighScoreMapViewController::mapViewViewForAnnotation(
    ui::MapView*, ui::MapAnnotation* annotation) {
    auto* pin = dynamic_cast<OFHighScoreAnnotation*>(annotation);
    // Annotations that are not high-score pins get no view from this page.
    return pin ? getAnnotationView(pin) : nullptr;
}

void OFHighScoreMapViewController::mapViewDidFinishLoadingMap(ui::MapView*) {
    if (m_receivedScores) determineIfResetShouldShow();
}

void OFHighScoreMapViewController::mapViewRegionDidChangeAnimated(ui::MapView*, bool) {
    // The map has arrived, so from here on its own region is the one to read. Keeping the target
    // would make the next refresh search the old zoom's area.
    m_zoomTarget = std::nullopt;
    if (m_receivedScores) determineIfResetShouldShow();
}

void OFHighScoreMapViewController::mapViewAnnotationViewCalloutAccessoryControlTapped(
    ui::MapView*, ui::AnnotationView* view, ui::Control* control) {
    // Only a button in the callout opens a profile. The player's pin has no score until one
    // arrives, and a score may lack a user; a tap then does nothing.
    if (!dynamic_cast<ui::Button*>(control)) return;
    auto* pin = view ? dynamic_cast<OFHighScoreAnnotation*>(view->annotation()) : nullptr;
    const OFHighScore* score = pin ? pin->highScore() : nullptr;
    if (score && score->user) OFProfileController::showProfileForUser(score->user.get());
}
