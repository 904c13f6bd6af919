// Sections: creation · region · conversions · annotations · selection and
// callout · layout · animation and change reports · input · dump
#include "platform/ui/map/MapView.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <sstream>

#include "platform/core/Clock.h"
#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/map/ShoreSearch.h"
#include "platform/ui/views/MainThread.h"
#include "platform/ui/views/Touch.h"

namespace ui {
namespace {

constexpr double kFrameInterval = 1.0 / 60;
// Content points from the anchor past which the projection is anchored
// anew at the centre (floats stay exact to a hundredth of a point).
constexpr float kReanchorDistance = 1 << 17;
constexpr gfx::Color kPinColour{0.86f, 0.16f, 0.13f, 1};
const CoordinateRegion kWholeGlobe{{0, 0}, {180, 360}};

double easeInOut(double t) {
    return t < 0.5 ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3) / 2;
}

}  // namespace

// --- creation ---------------------------------------------------------------

core::Ref<MapView> MapView::mapViewWithFrame(const gfx::Rect& frame) {
    return core::makeInitialised(new MapView, [&](MapView& v) { return v.initWithFrame(frame); });
}

bool MapView::initWithFrame(const gfx::Rect& frame) {
    if (!View::initWithFrame(frame)) return false;
    setClipsToBounds(true);
    setBackgroundColor(Color(MapColors::kSea));
    content_ = View::viewWithFrame(gfx::makeRect(0, 0, frame.size.width, frame.size.height));
    content_->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
    // The layers have empty frames at the origin, so tiles and annotation views are placed
    // directly in content points and scroll when layoutSubviews moves the bounds of content_.
    // Annotations are added after tiles to lie in front of them.
    tileLayer_ = View::viewWithFrame(gfx::Rect{});
    annotationLayer_ = View::viewWithFrame(gfx::Rect{});
    content_->addSubview(tileLayer_.get());
    content_->addSubview(annotationLayer_.get());
    addSubview(content_.get());
    setNeedsLayout();
    return true;
}

MapView::~MapView() {
    if (animationTimer_) animationTimer_->invalidate();
    if (wheelEnd_) wheelEnd_->invalidate();
    listenToCalloutAccessories(false);
    // Annotation views can outlive the map through other references, and their back link is a
    // plain pointer.
    for (Entry& entry : entries_)
        if (entry.view) entry.view->map_ = nullptr;
}

// --- region -----------------------------------------------------------------

MapView::Camera MapView::cameraFor(const CoordinateRegion& region) const {
    const gfx::Size size = bounds().size;
    const double latitude = region.center.latitude;
    Camera camera;
    camera.latitude = latitude;
    camera.longitude = region.center.longitude;
    // At a scale of 1 the points per longitude degree are just the cosine of the clamped parallel.
    MapProjection shape({latitude, region.center.longitude}, 1, latitude);
    // Starts at the closest zoom and is lowered until both spans fit; a zero span sets no limit.
    // On a 600 by 400 map at latitude 60, a 10 by 10 region gives 400 / 10 = 40 and 600 / (10 *
    // 0.5) = 120, so 40 is taken and the map shows 10 by 30 degrees.
    double ppd = kMaxPointsPerDegree;
    if (region.span.latitudeDelta > 0) ppd = std::min(ppd, size.height / region.span.latitudeDelta);
    if (region.span.longitudeDelta > 0)
        ppd = std::min(ppd, size.width / (region.span.longitudeDelta * shape.pointsPerLongitudeDegree()));
    camera.projection = MapProjection({latitude, region.center.longitude}, ppd, latitude);
    return clamped(camera);
}

MapView::Camera MapView::clamped(Camera camera) const {
    const gfx::Size size = bounds().size;
    if (size.width <= 0 || size.height <= 0) return camera;
    const MapProjection& p = camera.projection;
    const double cosine = p.pointsPerLongitudeDegree() / p.pointsPerDegree();
    // The farthest zoom at which the 180 degrees of latitude still fill the height and one turn of
    // longitude fills the width. A 720 by 360 map with cosine 1 gives 2 points per degree.
    const double least = std::max(size.height / 180.0, size.width / (360.0 * cosine));
    // On a map so large that the least scale exceeds kMaxPointsPerDegree, the least scale wins and
    // the clamp's limits stay in order.
    const double ppd = std::clamp(p.pointsPerDegree(), least, std::max(least, kMaxPointsPerDegree));
    if (ppd != p.pointsPerDegree()) camera.projection = MapProjection(p.anchor(), ppd, p.standardParallel());
    // Half the visible height in degrees, taken from the clamped scale, so the scale has to be
    // settled first. With height 360 at 4 points per degree it is 45, and the centre stays within
    // ±45 so that nothing beyond a pole shows. Longitude is left free, as it wraps.
    const double half = size.height / (2 * ppd);
    camera.latitude = std::clamp(camera.latitude, -90 + half, 90 - half);
    return camera;
}

MapView::Camera MapView::shownCamera() const {
    // Before the first layout the camera is worked out afresh on each call and not stored, so
    // queries follow a changing size.
    if (hasCamera_) return camera_;
    return cameraFor(regionPending_ ? pendingRegion_ : kWholeGlobe);
}

// Stores the camera as given: callers clamp it first. The views themselves move at the next
// layout.
void MapView::setCamera(const Camera& camera) {
    camera_ = camera;
    hasCamera_ = true;
    // Keep the centre within [−180, 180) (the anchor moves with it: nothing
    // drawn moves), and the content points near the anchor.
    const double turns = std::floor((camera_.longitude + 180) / 360);
    // Longitude 190 makes one turn: the centre becomes −170 and the anchor moves by −360 as well.
    // Their difference is unchanged, so the tiles keep their squares and need no redraw.
    if (turns != 0) {
        camera_.longitude -= 360 * turns;
        camera_.projection.shiftAnchorLongitude(-turns);
    }
    const gfx::Point centre = camera_.projection.point(camera_.latitude, camera_.longitude);
    // Unlike the turn above, a new anchor changes the content points, so the tiles are drawn
    // again. The distance is large to make that rare.
    if (std::fabs(centre.x) > kReanchorDistance || std::fabs(centre.y) > kReanchorDistance)
        camera_.projection =
            MapProjection({camera_.latitude, camera_.longitude}, camera_.projection.pointsPerDegree(),
                          camera_.projection.standardParallel());
    setNeedsLayout();
    markDirty();
}

CoordinateRegion MapView::region() const {
    const gfx::Size size = bounds().size;
    // A map without a size cannot work out spans, so it answers with the region it was given.
    if (!hasCamera_ && regionPending_ && (size.width <= 0 || size.height <= 0)) return pendingRegion_;
    const Camera camera = shownCamera();
    // These are the spans really visible, so one of them can be larger than setRegion was given
    // when the map's shape differs from the region's.
    return {{camera.latitude, normalisedLongitude(camera.longitude)},
            {size.height / camera.projection.pointsPerDegree(),
             size.width / camera.projection.pointsPerLongitudeDegree()}};
}

// Gives the region setRegion would arrive at, without moving the map; without a size, or for an
// invalid region, the input comes back unchanged.
CoordinateRegion MapView::regionThatFits(const CoordinateRegion& region) const {
    if (!isValidRegion(region)) return region;
    const gfx::Size size = bounds().size;
    if (size.width <= 0 || size.height <= 0) return region;
    const Camera camera = cameraFor(region);
    return {{camera.latitude, normalisedLongitude(camera.longitude)},
            {size.height / camera.projection.pointsPerDegree(),
             size.width / camera.projection.pointsPerLongitudeDegree()}};
}

CoordinateRegion MapView::regionShowingShore(const CoordinateRegion& region, double maxFactor) const {
    assertMainThread("MapView");
    const double height = bounds().size.height;
    if (!isValidRegion(region) || !(height > 0) || !(bounds().size.width > 0)) return region;
    const CoordinateRegion shown = regionThatFits(region);
    // Span over height is degrees of latitude per point, the measure by which the shoreline detail
    // is chosen.
    ShorelineResolution resolution = ShorelineStore::resolutionFor(shown.span.latitudeDelta / height);
    std::optional<double> factor;
    for (int attempt = 0; attempt < 2; ++attempt) {  // widening may call for a coarser resolution
        const ShorelineSet* set = ShorelineStore::shared().set(resolution);
        factor = set ? widthToShowShore(*set, shown, maxFactor, kShoreInset) : std::nullopt;
        // With no shoreline set or no factor within maxFactor the caller gets its own region back.
        if (!factor) return region;
        const ShorelineResolution wider =
            ShorelineStore::resolutionFor(shown.span.latitudeDelta * *factor / height);
        // The factor holds if the widened region would be drawn from the same set it was measured
        // on. Otherwise one more attempt measures on the set for the wider view, and that factor
        // is final.
        if (wider == resolution) break;
        resolution = wider;
    }
    // Both spans the caller gave are scaled alike, so their ratio and the centre stay as asked.
    return {region.center, {region.span.latitudeDelta * *factor, region.span.longitudeDelta * *factor}};
}

void MapView::setRegion(const CoordinateRegion& region, bool animated) {
    assertMainThread("MapView");
    if (!isValidRegion(region)) {
        core::log("MapView: refused the region centred at (%g, %g) with span (%g, %g)",
                  region.center.latitude, region.center.longitude, region.span.latitudeDelta,
                  region.span.longitudeDelta);
        return;
    }
    const gfx::Size size = bounds().size;
    if (size.width <= 0 || size.height <= 0) {
        // Shown once the map has a size.
        stopAnimation(false);
        pendingRegion_ = region;
        regionPending_ = true;
        // Drops an earlier camera too, so that the first layout with a size builds one from the
        // pending region. The change is reported now, not when that layout comes.
        hasCamera_ = false;
        postRegionDidChange();
        return;
    }
    moveCamera(cameraFor(region), animated);
}

geo::Location MapView::centerCoordinate() const {
    return region().center;
}

void MapView::setCenterCoordinate(geo::Location center, bool animated) {
    assertMainThread("MapView");
    if (!isValidCoordinate(center)) {
        core::log("MapView: refused the centre (%g, %g)", center.latitude, center.longitude);
        return;
    }
    // Scale and standard parallel are kept, so an animated move to the result can be a pure pan
    // that reuses the drawn tiles.
    Camera target = shownCamera();
    target.latitude = center.latitude;
    // From a centre at 170, a target of −175 becomes 185: the map travels 15 degrees east and not
    // 345 west.
    target.longitude = longitudeNear(center.longitude, target.longitude);
    moveCamera(clamped(target), animated);
}

void MapView::moveCamera(const Camera& target, bool animated) {
    // Without a stored camera there is nothing to animate from, so the map jumps even when
    // animation was asked for.
    if (animated && hasCamera_) {
        // A move under way is dropped without a report, and the new one starts from where it had
        // got to.
        stopAnimation(false);
        animation_.from = camera_;
        animation_.to = target;
        // Only the centre is put on the nearer copy; the target's anchor may lie a turn away.
        // stepAnimation uses just the scale and parallel of the target's projection, so that does
        // no harm.
        animation_.to.longitude = longitudeNear(target.longitude, camera_.longitude);
        animation_.start = core::clockNow();
        animation_.running = true;
        animationTimer_ = core::Timer::scheduledTimer(
            kFrameInterval,
            [weak = core::Weak<MapView>(this)](core::Timer* timer) {
                // The timer holds the map weakly and so does not keep it alive; once the map is
                // gone the timer ends itself.
                if (const core::Ref<MapView> map = weak.lock())
                    map->stepAnimation();
                else
                    timer->invalidate();
            },
            true);
        return;
    }
    stopAnimation(false);
    setCamera(target);
    // Posted and not called here, so the delegate does not run inside the caller's setRegion.
    postRegionDidChange();
}

ShorelineResolution MapView::shorelineResolution() const {
    return ShorelineStore::resolutionFor(1 / shownCamera().projection.pointsPerDegree());
}

// --- conversions ------------------------------------------------------------

gfx::Point MapView::contentOffset() const {
    // The content point at the map's top left corner. layoutSubviews uses it as the bounds origin
    // of content_, and the conversions below subtract it to get back to the map's own space.
    const Camera camera = shownCamera();
    const gfx::Point centre = camera.projection.point(camera.latitude, camera.longitude);
    const gfx::Size size = bounds().size;
    return {centre.x - size.width / 2, centre.y - size.height / 2};
}

gfx::Point MapView::contentPointFor(geo::Location coordinate) const {
    const Camera camera = shownCamera();
    // Taking the copy nearest the centre shows an annotation beyond the 180th meridian beside it:
    // −175 with the centre at 170 is placed as 185. It also means an annotation has one place,
    // even where the world repeats.
    return camera.projection.point(coordinate.latitude,
                                   longitudeNear(coordinate.longitude, camera.longitude));
}

gfx::Point MapView::convertCoordinate(geo::Location coordinate, const View* view) const {
    const gfx::Point content = contentPointFor(coordinate), offset = contentOffset();
    // A content point (130, 80) with offset (100, 50) lies at (30, 30) in a map whose bounds start
    // at zero.
    const gfx::Point local{content.x - offset.x + bounds().origin.x,
                           content.y - offset.y + bounds().origin.y};
    return convertPointToView(local, view);
}

geo::Location MapView::convertPoint(gfx::Point point, const View* view) const {
    const gfx::Point local = convertPointFromView(point, view), offset = contentOffset();
    geo::Location c;
    // The sum is made in double, as a float would lose fine steps of a degree at close zoom.
    shownCamera().projection.coordinate(double(local.x - bounds().origin.x) + offset.x,
                                        double(local.y - bounds().origin.y) + offset.y, c.latitude,
                                        c.longitude);
    c.longitude = normalisedLongitude(c.longitude);
    return c;
}

// --- annotations ------------------------------------------------------------

void MapView::addAnnotation(MapAnnotation* annotation) {
    assertMainThread("MapView");
    // Null and an annotation already on the map are ignored, so an annotation has at most one
    // entry.
    if (!annotation || entryIndex_.count(annotation)) return;
    // The index is the place the push below fills, so these two lines must keep their order. The
    // view is made later, by placeAnnotations.
    entryIndex_[annotation] = entries_.size();
    entries_.push_back({core::Ref<MapAnnotation>(annotation), nullptr, false});
    setNeedsLayout();
    markDirty();
}

void MapView::addAnnotations(const std::vector<core::Ref<MapAnnotation>>& annotations) {
    for (const core::Ref<MapAnnotation>& a : annotations) addAnnotation(a.get());
}

void MapView::removeAnnotation(MapAnnotation* annotation) {
    assertMainThread("MapView");
    const auto found = entryIndex_.find(annotation);
    if (found == entryIndex_.end()) return;
    // Must come while the entry still exists: deselectAnnotation looks it up to clear the view's
    // flag, and hides the callout that holds the view's accessories.
    if (selected_.get() == annotation) deselectAnnotation(annotation, false);
    const size_t index = found->second;
    if (entries_[index].view) retireView(entries_[index]);
    // The entry's reference may have been the last one, so from here the annotation is not
    // dereferenced; the index is cleaned up through the iterator.
    entries_.erase(entries_.begin() + std::ptrdiff_t(index));
    entryIndex_.erase(found);
    // Entries after the gap have moved down by one, and their stored indices must follow. Removal
    // thus costs time in proportion to what comes after.
    for (size_t i = index; i < entries_.size(); ++i) entryIndex_[entries_[i].annotation.get()] = i;
    setNeedsLayout();
    markDirty();
}

void MapView::removeAnnotations(const std::vector<core::Ref<MapAnnotation>>& annotations) {
    for (const core::Ref<MapAnnotation>& a : annotations) removeAnnotation(a.get());
}

std::vector<core::Ref<MapAnnotation>> MapView::annotations() const {
    // A separate list holding its own references, so a caller may remove annotations from the map
    // while going through it.
    std::vector<core::Ref<MapAnnotation>> all;
    all.reserve(entries_.size());
    for (const Entry& entry : entries_) all.push_back(entry.annotation);
    return all;
}

MapView::Entry* MapView::entryFor(const MapAnnotation* annotation) {
    const auto found = entryIndex_.find(annotation);
    // The pointer leads into entries_, so adding or removing an annotation makes it invalid.
    return found == entryIndex_.end() ? nullptr : &entries_[found->second];
}

AnnotationView* MapView::viewForAnnotation(const MapAnnotation* annotation) const {
    const auto found = entryIndex_.find(annotation);
    return found == entryIndex_.end() ? nullptr : entries_[found->second].view.get();
}

core::Ref<AnnotationView> MapView::dequeueReusableAnnotationViewWithIdentifier(
    const std::string& identifier) {
    const auto found = reusable_.find(identifier);
    // A queue whose views have been taken stays in the table empty, hence the second check.
    if (found == reusable_.end() || found->second.empty()) return nullptr;
    core::Ref<AnnotationView> view = std::move(found->second.back());
    found->second.pop_back();
    return view;
}

void MapView::showView(Entry& entry, gfx::Point point) {
    if (!entry.view) {
        core::Ref<AnnotationView> view = delegate_.ask(core::Ref<AnnotationView>(), [&](MapViewDelegate& d) {
            return d.mapViewViewForAnnotation(this, entry.annotation.get());
        });
        // A view with this map as its back link is already held by an entry. Sharing it would
        // leave two entries moving and retiring one view.
        if (view && view->map_ == this) {
            core::log("MapView: the delegate gave a view that shows another annotation; a pin shows instead");
            view = nullptr;
        }
        // The built-in pin comes from its queue before a new one is made, and new pins share one
        // image.
        if (!view) view = dequeueReusableAnnotationViewWithIdentifier(kPinReuseIdentifier);
        if (!view) {
            if (!pinImage_) pinImage_ = AnnotationView::pinImage(kPinColour);
            view = AnnotationView::annotationViewWithAnnotation(entry.annotation.get(), kPinReuseIdentifier);
            view->setImage(pinImage_.get());
            view->setCenterOffset(AnnotationView::kPinTipOffset);
            view->setCanShowCallout(true);
        }
        // Needed for reused views, which still hold the annotation they showed last.
        view->setAnnotation(entry.annotation.get());
        view->map_ = this;
        entry.view = view;
        const gfx::Point offset = view->centerOffset();
        // The centre comes before the insertion, which reads its y to find the view's place in the
        // stack.
        view->setCenter({point.x + offset.x, point.y + offset.y});
        insertByLatitude(view.get());
        // An annotation can be selected while it has no view; the flag is caught up here without
        // animation.
        if (selected_ == entry.annotation) view->setSelected(true, false);
        return;
    }
    // A view already shown is moved and nothing more: the delegate is not asked again and the
    // stacking order stays.
    const gfx::Point offset = entry.view->centerOffset();
    entry.view->setCenter({point.x + offset.x, point.y + offset.y});
}

void MapView::retireView(Entry& entry) {
    // Taken out of the entry first, so the entry already has no view when the virtual calls below
    // run.
    core::Ref<AnnotationView> view = std::move(entry.view);
    entry.view = nullptr;
    view->removeFromSuperview();
    // Clearing the link is also what lets showView accept this view again from the delegate.
    view->map_ = nullptr;
    // Resets the view alone: selected_ stays, and the flag is set again if the annotation gets
    // another view.
    if (view->isSelected()) view->setSelected(false, false);
    view->prepareForReuse();
    // A view without a reuse identifier is not queued, and the map lets go of it here.
    if (!view->reuseIdentifier().empty()) reusable_[view->reuseIdentifier()].push_back(std::move(view));
}

// Southern views in front of northern ones; the selected view in front of all.
void MapView::insertByLatitude(AnnotationView* view) {
    const std::vector<core::Ref<View>>& views = annotationLayer_->subviews();
    const Entry* selected = selected_ ? entryFor(selected_.get()) : nullptr;
    // The selected view can lie last whatever its latitude. It is left out of the range, because
    // the binary search below needs views ordered by y.
    const bool selectedOnTop = selected && selected->view && !views.empty() && views.back() == selected->view;
    const auto end = views.end() - (selectedOnTop ? 1 : 0);
    // Among views at the same height the newcomer goes in front: with y of 10, 40 and 70, a view
    // at 40 gets index 2.
    const auto at = std::upper_bound(views.begin(), end, view->center().y,
                                     [](float y, const core::Ref<View>& v) { return y < v->center().y; });
    annotationLayer_->insertSubviewAtIndex(view, size_t(at - views.begin()));
}

// --- selection and callout --------------------------------------------------

void MapView::selectAnnotation(MapAnnotation* annotation, bool animated) {
    assertMainThread("MapView");
    Entry* entry = entryFor(annotation);
    // Selecting what is already selected, or what is not on the map, changes nothing.
    if (!entry || selected_.get() == annotation) return;
    // One annotation is selected at a time. The old one goes first, so its callout has given back
    // its accessories before the new one is laid out.
    if (selected_) deselectAnnotation(selected_.get(), animated);
    selected_ = entry->annotation;
    // Off screen there may be no view yet; the layout asked for below makes one for a selected
    // annotation wherever it lies, and places the callout.
    if (entry->view) {
        entry->view->setSelected(true, animated);
        annotationLayer_->bringSubviewToFront(entry->view.get());
    }
    setNeedsLayout();
    markDirty();
}

void MapView::deselectAnnotation(MapAnnotation* annotation, bool animated) {
    assertMainThread("MapView");
    if (!annotation || selected_.get() != annotation) return;
    // Callers pass selected_.get(), so the reference moves to a local and keeps the annotation
    // alive while selected_ is cleared.
    const core::Ref<MapAnnotation> was = std::move(selected_);
    selected_ = nullptr;
    hideCallout();
    if (Entry* entry = entryFor(was.get()); entry && entry->view) entry->view->setSelected(false, animated);
    setNeedsLayout();
    markDirty();
}

std::vector<core::Ref<MapAnnotation>> MapView::selectedAnnotations() const {
    if (!selected_) return {};
    return {selected_};
}

CalloutView* MapView::calloutView() const {
    return callout_ && !callout_->isHidden() ? callout_.get() : nullptr;
}

void MapView::listenToCalloutAccessories(bool listen) {
    // Works on the accessories the callout holds at this moment, so listening has to stop before
    // showFor swaps them and start after it.
    if (!callout_) return;
    for (View* accessory : {callout_->leftAccessory(), callout_->rightAccessory()}) {
        auto* control = dynamic_cast<Control*>(accessory);
        // Covers both an empty side and an accessory that is not a control.
        if (!control) continue;
        if (listen)
            control->addTarget(this, CORE_SELECTOR(MapView, calloutAccessoryTapped),
                               ControlEvent::TouchUpInside);
        else
            control->removeTarget(this, "calloutAccessoryTapped", ControlEvent::TouchUpInside);
    }
}

void MapView::calloutAccessoryTapped(core::Object* sender) {
    auto* control = dynamic_cast<Control*>(sender);
    Entry* entry = selected_ ? entryFor(selected_.get()) : nullptr;
    if (!control || !entry || !entry->view) return;
    // The delegate may deselect, remove the annotation or let go of the map in this call, so both
    // the view and the map are held until it returns.
    const core::Ref<AnnotationView> view = entry->view;
    const auto self = core::keepAlive(this);
    delegate_.call([&](MapViewDelegate& d) {
        d.mapViewAnnotationViewCalloutAccessoryControlTapped(this, view.get(), control);
    });
}

void MapView::hideCallout() {
    if (!callout_ || callout_->isHidden()) return;
    // Comes before showFor(nullptr, 0), which lets the accessories go; after that they could no
    // longer be reached and would keep the map as a target.
    listenToCalloutAccessories(false);
    callout_->showFor(nullptr, 0);
    callout_->setHidden(true);
}

void MapView::placeCallout() {
    const Entry* entry = selected_ ? entryFor(selected_.get()) : nullptr;
    AnnotationView* view = entry ? entry->view.get() : nullptr;
    // Checked at every layout, so a title that becomes empty or a view that has gone hides the
    // callout at the next one.
    if (!view || !view->canShowCallout() || view->annotation()->title().empty()) {
        hideCallout();
        return;
    }
    if (!callout_) {
        callout_ = CalloutView::callout();
        callout_->setHidden(true);
        content_->addSubview(callout_.get());
    }
    // Layout runs at every step of a pan, and this avoids registering the same controls again. A
    // hidden callout counts as changed, because hideCallout has stopped listening.
    const bool sameAccessories = !callout_->isHidden() &&
                                 callout_->leftAccessory() == view->leftCalloutAccessoryView() &&
                                 callout_->rightAccessory() == view->rightCalloutAccessoryView();
    if (!sameAccessories) listenToCalloutAccessories(false);
    const gfx::Size size = bounds().size;
    // The 10 points match the 5 kept free on each side below: a 320 wide map allows 310, between 5
    // and 315.
    callout_->showFor(view, size.width - 10);
    if (!sameAccessories) listenToCalloutAccessories(true);
    const gfx::Rect frame = view->frame();
    // The annotation layer has its origin at that of content_, so the view's frame serves directly
    // as a content point for the callout.
    const gfx::Point tip{frame.midX() + view->calloutOffset().x, frame.minY() + view->calloutOffset().y};
    const gfx::Point offset = contentOffset();
    callout_->placeArrowAt(tip, offset.x + 5, offset.x + size.width - 5);
    callout_->setHidden(false);
}

// --- layout -----------------------------------------------------------------

void MapView::layoutSubviews() {
    const gfx::Size size = bounds().size;
    content_->setFrame(gfx::makeRect(bounds().origin.x, bounds().origin.y, size.width, size.height));
    // Without a size no camera is made, so a pending region goes on waiting.
    if (size.width <= 0 || size.height <= 0) return;
    if (!hasCamera_) {
        camera_ = shownCamera();
        hasCamera_ = true;
        regionPending_ = false;
    } else {
        // The size may have changed since the camera was stored, and a larger map can need a
        // closer zoom or a centre farther from the pole.
        camera_ = clamped(camera_);
    }
    // This one change scrolls tiles, annotation views and callout together.
    content_->setBounds({contentOffset(), size});
    placeTiles();
    placeAnnotations();
    // Runs after placeAnnotations, since it takes the arrow's tip from the selected view's new
    // frame.
    placeCallout();
    // Reported once in the map's life, at the first layout with a size inside a window, and posted
    // so that the delegate does not run during layout.
    if (!loadReported_ && window()) {
        loadReported_ = true;
        core::RunLoop::main()->post([weak = core::Weak<MapView>(this)] {
            if (const core::Ref<MapView> map = weak.lock())
                map->delegate_.call([&](MapViewDelegate& d) { d.mapViewDidFinishLoadingMap(map.get()); });
        });
    }
}

MapProjection MapView::tileProjection() const {
    const MapProjection& camera = camera_.projection;
    // An animation that changes neither scale nor parallel is a pan. Its tiles can keep the
    // camera's own projection, as stepAnimation leaves it alone.
    const bool zooming =
        animation_.running &&
        !(animation_.from.projection.pointsPerDegree() == animation_.to.projection.pointsPerDegree() &&
          animation_.from.projection.standardParallel() == animation_.to.projection.standardParallel());
    if (!zooming || !hasTileProjection_) return camera;
    const double kx = camera.pointsPerLongitudeDegree() / tileProjection_.pointsPerLongitudeDegree();
    const double ky = camera.pointsPerDegree() / tileProjection_.pointsPerDegree();
    const auto within = [](double k) { return k >= kLeastTileStretch && k <= kMostTileStretch; };
    // While zooming, the drawn tiles are stretched as long as both ratios stay within the limits;
    // past them the camera's projection is taken and the tiles are drawn anew. Once the animation
    // has stopped, the next layout takes the camera's projection too, so the final picture is
    // sharp.
    return within(kx) && within(ky) ? tileProjection_ : camera;
}

void MapView::placeTiles() {
    const MapProjection& camera = camera_.projection;
    const MapProjection projection = tileProjection();
    tileProjection_ = projection;
    hasTileProjection_ = true;
    // The tiles' points to the content's: both projections are
    // equirectangular, so a scale on each axis and a shift.
    const double kx = camera.pointsPerLongitudeDegree() / projection.pointsPerLongitudeDegree();
    const double ky = camera.pointsPerDegree() / projection.pointsPerDegree();
    // A tile point x lies at content point kx * x + tx. The shift is the distance between the two
    // anchors, measured at the camera's scale.
    const double tx =
        (projection.anchor().longitude - camera.anchor().longitude) * camera.pointsPerLongitudeDegree();
    const double ty = (camera.anchor().latitude - projection.anchor().latitude) * camera.pointsPerDegree();
    // With equal projections the identity is set outright.
    tileLayer_->setTransform(projection == camera
                                 ? gfx::AffineTransform{}
                                 : gfx::AffineTransform{float(kx), 0, 0, float(ky), float(tx), float(ty)});
    const double ppd = projection.pointsPerDegree();
    // Detail and grid step follow the tiles' scale, not the camera's. Otherwise they could change
    // in mid-zoom and force redraws the stretching is there to avoid.
    const ShorelineSet* lines = ShorelineStore::shared().set(ShorelineStore::resolutionFor(1 / ppd));
    const double gridStep = MapTileView::gridStepFor(ppd);
    // What shows, in the tiles' points.
    const gfx::Point shown = contentOffset();
    const gfx::Size shownSize = bounds().size;
    // The inverse of the layer's transform: with kx 2 and tx 100, content x 300 is tile x 100.
    const gfx::Point offset{float((shown.x - tx) / kx), float((shown.y - ty) / ky)};
    const gfx::Size size{float(shownSize.width / kx), float(shownSize.height / ky)};
    constexpr float kTile = MapTileView::kSize;
    // The poles in tile points. Rows wholly beyond them are not made, and the background shows
    // there if anything does.
    const double northEdge = (projection.anchor().latitude - 90) * ppd;
    const double southEdge = (projection.anchor().latitude + 90) * ppd;
    const int firstColumn = int(std::floor(offset.x / kTile));
    // The hundredth keeps an edge that falls exactly on a tile boundary from asking for one more
    // column: 512 points from 0 end in column 1, not 2. Rounding down also puts x = −10 in column
    // −1.
    const int lastColumn = int(std::floor((offset.x + size.width - 0.01f) / kTile));
    const int firstRow = int(std::floor(std::max(double(offset.y), northEdge) / kTile));
    const int lastRow = int(std::floor((std::min(double(offset.y + size.height), southEdge) - 0.01) / kTile));

    std::map<std::pair<int, int>, core::Ref<MapTileView>> kept;
    for (core::Ref<MapTileView>& tile : tiles_) {
        const std::pair<int, int> square{tile->column(), tile->row()};
        const bool inside = square.first >= firstColumn && square.first <= lastColumn &&
                            square.second >= firstRow && square.second <= lastRow;
        // A tile is kept for its square; tiles out of range, and a second one for the same square,
        // become spares.
        if (inside && !kept.count(square))
            kept[square] = std::move(tile);
        else
            spareTiles_.push_back(std::move(tile));
    }
    tiles_.clear();
    for (int row = firstRow; row <= lastRow; ++row) {
        for (int column = firstColumn; column <= lastColumn; ++column) {
            core::Ref<MapTileView> tile;
            // In order of cost: a tile already on this square, a spare that must be drawn again, a
            // new one.
            if (const auto found = kept.find({column, row}); found != kept.end()) {
                tile = std::move(found->second);
            } else if (!spareTiles_.empty()) {
                tile = std::move(spareTiles_.back());
                spareTiles_.pop_back();
            } else {
                tile = MapTileView::tile();
            }
            // Returns at once for a kept tile whose values are unchanged, which is what makes a
            // pan cheap.
            tile->show(projection, column, row, lines, gridStep);
            // Spares are taken out of the tree after this loop, so one reused in this pass may
            // still be in it.
            if (tile->superview() != tileLayer_.get()) tileLayer_->addSubview(tile.get());
            tiles_.push_back(std::move(tile));
        }
    }
    // Tiles out of view leave the tree (their stores are let go) and wait here.
    for (const core::Ref<MapTileView>& tile : spareTiles_)
        if (tile->superview()) tile->removeFromSuperview();
}

void MapView::placeAnnotations() {
    const gfx::Point offset = contentOffset();
    const gfx::Size size = bounds().size;
    // The margin keeps views whose point is just off the map but whose picture may reach into it,
    // and gives new ones time to appear before they scroll in.
    const gfx::Rect near =
        gfx::makeRect(offset.x - kAnnotationMargin, offset.y - kAnnotationMargin,
                      size.width + 2 * kAnnotationMargin, size.height + 2 * kAnnotationMargin);
    // showView calls the delegate, which might let go of the last other reference to the map.
    const auto self = core::keepAlive(this);
    for (size_t i = 0; i < entries_.size(); ++i) {
        Entry& entry = entries_[i];
        const geo::Location coordinate = entry.annotation->coordinate();
        if (!isValidCoordinate(coordinate)) {
            if (!entry.invalidLogged) {
                // Logged once for an entry, not at every layout; the annotation shows again as
                // soon as its coordinate is valid.
                entry.invalidLogged = true;
                core::log("MapView: an annotation at (%g, %g) is off the globe and not shown",
                          coordinate.latitude, coordinate.longitude);
            }
            if (entry.view) retireView(entry);
            continue;
        }
        const gfx::Point point = contentPointFor(coordinate);
        const bool selected = selected_ == entry.annotation;
        // The selected annotation keeps its view however far it is panned away, because the
        // callout is placed from it.
        if (selected || near.containsPoint(point))
            showView(entry, point);
        else if (entry.view)
            retireView(entry);
    }
}

// --- animation and change reports -------------------------------------------

void MapView::stepAnimation() {
    if (!animation_.running) return;
    // Progress comes from the clock and not from a count of steps, so late frames make the move
    // coarser but not longer.
    const double t = std::clamp((core::clockNow() - animation_.start) / kAnimationDuration, 0.0, 1.0);
    const double e = easeInOut(t);
    const Camera& from = animation_.from;
    const Camera& to = animation_.to;
    Camera now;
    now.latitude = from.latitude + (to.latitude - from.latitude) * e;
    // Plain interpolation takes the short way round because moveCamera has already put the target
    // on the copy nearest the start.
    now.longitude = from.longitude + (to.longitude - from.longitude) * e;
    const double ppd0 = from.projection.pointsPerDegree(), ppd1 = to.projection.pointsPerDegree();
    const double parallel0 = from.projection.standardParallel(), parallel1 = to.projection.standardParallel();
    if (ppd0 == ppd1 && parallel0 == parallel1) {
        now.projection = from.projection;  // a pan: the tiles only move
    } else {
        // The scale is interpolated by its logarithm, so zooming looks even: halfway from 10 to
        // 1000 is 100, where a linear step would give 505.
        const double ppd = std::exp(std::log(ppd0) + (std::log(ppd1) - std::log(ppd0)) * e);
        now.projection =
            MapProjection({now.latitude, now.longitude}, ppd, parallel0 + (parallel1 - parallel0) * e);
    }
    // The end points are each within limits, but a scale and a latitude between them need not be.
    setCamera(clamped(now));
    if (t >= 1) stopAnimation(true);
}

void MapView::stopAnimation(bool report) {
    if (!animation_.running) return;
    // Cleared before the report, so a delegate that moves the map from its callback starts from a
    // finished animation.
    animation_.running = false;
    if (animationTimer_) animationTimer_->invalidate();
    animationTimer_ = nullptr;
    if (report) regionDidChange(true);
}

void MapView::regionDidChange(bool animated) {
    const auto self = core::keepAlive(this);
    delegate_.call([&](MapViewDelegate& d) { d.mapViewRegionDidChangeAnimated(this, animated); });
}

void MapView::postRegionDidChange() {
    // Several moves before the run loop's next turn give one report.
    if (regionChangePosted_) return;
    regionChangePosted_ = true;
    core::RunLoop::main()->post([weak = core::Weak<MapView>(this)] {
        if (const core::Ref<MapView> map = weak.lock()) {
            // Cleared before the delegate is called, so a move made in the callback is reported in
            // its turn.
            map->regionChangePosted_ = false;
            map->regionDidChange(false);
        }
    });
}

// --- input ------------------------------------------------------------------

View* MapView::hitTest(gfx::Point point, Event* event) {
    View* hit = View::hitTest(point, event);
    if (!hit || hit == this) return hit;
    // The callout's accessories take their own touches; the rest of the map's
    // content (tiles, annotation views, the bubble) is the map's.
    if (callout_ && hit != callout_.get() && hit->isDescendantOfView(callout_.get())) return hit;
    if (hit->isDescendantOfView(content_.get())) return this;
    // Subviews added to the map itself, beside content_, keep their own touches.
    return hit;
}

AnnotationView* MapView::annotationViewAt(gfx::Point mapPoint) const {
    const gfx::Point offset = contentOffset();
    const gfx::Point p{mapPoint.x - bounds().origin.x + offset.x, mapPoint.y - bounds().origin.y + offset.y};
    const std::vector<core::Ref<View>>& views = annotationLayer_->subviews();
    // Subviews go from back to front, so walking them backwards finds the view the user sees on
    // top.
    for (auto it = views.rbegin(); it != views.rend(); ++it) {
        // The cast relies on the annotation layer holding annotation views alone; insertByLatitude
        // is what fills it.
        auto* view = static_cast<AnnotationView*>(it->get());
        if (!view->isHidden() && view->isEnabled() && view->frame().containsPoint(p)) return view;
    }
    return nullptr;
}

void MapView::panBy(gfx::Point delta) {
    Camera camera = camera_;
    // The map follows the finger, so the centre goes the other way: at 4 points per degree and
    // cosine 1, a drag of (8, 8) moves it 2 degrees north and 2 west.
    camera.latitude += delta.y / camera.projection.pointsPerDegree();
    camera.longitude -= delta.x / camera.projection.pointsPerLongitudeDegree();
    setCamera(clamped(camera));
}

void MapView::touchesBegan(const TouchSet& touches, Event*) {
    Touch* touch = touches.anyObject();
    // One gesture is followed at a time; touches that begin during it are ignored.
    if (!touch || tracking_) return;
    stopAnimation(true);
    // A touch before the first layout fixes the camera here, since panBy reads camera_ directly.
    if (!hasCamera_) {
        camera_ = shownCamera();
        hasCamera_ = true;
    }
    tracking_ = true;
    dragging_ = false;
    touchStart_ = touch->locationInView(this);
    lastTouch_ = touchStart_;
}

void MapView::touchesMoved(const TouchSet& touches, Event*) {
    Touch* touch = touches.anyObject();
    if (!touch || !tracking_) return;
    const gfx::Point p = touch->locationInView(this);
    if (!dragging_) {
        // Movement below the threshold leaves the touch a tap, which touchesEnded turns into a
        // selection.
        if (std::hypot(p.x - touchStart_.x, p.y - touchStart_.y) < kDragThreshold) return;
        dragging_ = true;
    }
    // lastTouch_ is still the starting point on the first move past the threshold, so the distance
    // held back is made up and the map stays under the finger.
    panBy({p.x - lastTouch_.x, p.y - lastTouch_.y});
    lastTouch_ = p;
}

void MapView::touchesEnded(const TouchSet& touches, Event*) {
    Touch* touch = touches.anyObject();
    if (!touch || !tracking_) return;
    tracking_ = false;
    const auto self = core::keepAlive(this);
    if (dragging_) {
        dragging_ = false;
        // The end of a drag is reported directly and selects nothing.
        regionDidChange(false);
        return;
    }
    // A tap on the bubble is swallowed, or it would reach a view behind the callout or deselect
    // the annotation.
    if (calloutView() && callout_->frame().containsPoint(touch->locationInView(content_.get()))) return;
    if (AnnotationView* view = annotationViewAt(touch->locationInView(this)))
        selectAnnotation(view->annotation(), true);
    else if (selected_)
        deselectAnnotation(selected_.get(), true);
}

void MapView::touchesCancelled(const TouchSet&, Event*) {
    if (!tracking_) return;
    tracking_ = false;
    // A cancelled touch does not select, but a drag has already moved the map and is reported.
    if (dragging_) {
        dragging_ = false;
        regionDidChange(false);
    }
}

void MapView::scrollWheel(const gl::WheelEvent& event) {
    if (event.dy == 0) return;
    const gfx::Size size = bounds().size;
    if (size.width <= 0 || size.height <= 0) return;
    stopAnimation(true);
    const Camera camera = shownCamera();
    // The coordinate under the pointer stays under it.
    const gfx::Point p = convertPointFromWindow({event.x, event.y});
    const gfx::Point offset = contentOffset();
    double latitude = 0, longitude = 0;
    camera.projection.coordinate(double(p.x - bounds().origin.x) + offset.x,
                                 double(p.y - bounds().origin.y) + offset.y, latitude, longitude);
    Camera zoomed = camera;
    // The scale is multiplied by the factor to the power of dy, so one event of 2 zooms as far as
    // two of 1 and opposite turns cancel out. Anchoring at the pointer's coordinate makes the
    // content points new, so the tiles are drawn again.
    zoomed.projection = MapProjection(
        {latitude, longitude}, camera.projection.pointsPerDegree() * std::pow(kWheelZoomFactor, event.dy),
        camera.projection.standardParallel());
    // The centre is worked out from the scale that is really used. With the unclamped one, the map
    // would slide under the pointer at the closest and farthest zoom.
    zoomed = clamped(zoomed);  // the scale first
    const MapProjection& z = zoomed.projection;
    // With the pointer 50 points below the middle at 10 points per degree, the centre lies 5
    // degrees north of the pointer's latitude.
    zoomed.latitude = latitude + (p.y - bounds().origin.y - size.height / 2) / z.pointsPerDegree();
    zoomed.longitude = longitude - (p.x - bounds().origin.x - size.width / 2) / z.pointsPerLongitudeDegree();
    // The second clamp is for the new centre; near a pole it wins over keeping the coordinate
    // under the pointer.
    setCamera(clamped(zoomed));
    // Each event puts the report off again, so a run of wheel events ends in one, after
    // kWheelGestureEnd without another.
    if (wheelEnd_) wheelEnd_->invalidate();
    wheelEnd_ = core::Timer::scheduledTimer(
        kWheelGestureEnd,
        [weak = core::Weak<MapView>(this)](core::Timer*) {
            if (const core::Ref<MapView> map = weak.lock()) {
                map->wheelEnd_ = nullptr;
                map->regionDidChange(false);
            }
        },
        false);
}

// --- dump -------------------------------------------------------------------

void MapView::describeForDump(DumpInfo& info) const {
    View::describeForDump(info);
    // region() also answers before the first layout, so a map not yet laid out can be dumped.
    const CoordinateRegion r = region();
    std::ostringstream s;
    s.precision(6);
    s << "region=(" << r.center.latitude << ',' << r.center.longitude << " span " << r.span.latitudeDelta
      << 'x' << r.span.longitudeDelta << ')';
    info.props.push_back(s.str());
    info.props.push_back(std::string("coast=") + shorelineResolutionName(shorelineResolution()));
    info.props.push_back("annotations=" + std::to_string(entries_.size()));
}

}  // namespace ui
