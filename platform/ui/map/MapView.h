#pragma once
// A map: land filled apart from water, coastlines and national borders,
// and a latitude/longitude grid, in an equirectangular projection
// (MapGeometry.h), with views for annotations and a callout for the
// selected one. No tiles are fetched: the lines come from the data set on
// this machine (Shorelines.h), at the resolution the span calls for, and
// are drawn into tiles of the view's own (MapTileView.h) that move with
// the map; without the data set the grid shows alone (logged once).
//
// Region: setRegion shows at least the region asked for (the span that
// fits the view's shape is widened) and makes its centre's latitude the
// projection's standard parallel; region() answers what shows. Latitudes
// stop at the poles: the view never shows past them, and it never zooms
// out beyond the whole globe's height or width. Longitudes go round: the
// map pans across the 180th meridian, and an annotation shows at its copy
// nearest the centre.
//
// Input: a drag pans (the point under the finger follows it), a turn of the
// wheel zooms about the pointer (kWheelZoomFactor a line; turned up, away
// from the user, it zooms in, as desktop maps do), a tap on an
// annotation view selects it (its callout shows when it can show one and
// the annotation has a title), a tap elsewhere but on the callout deselects. Controls among
// the callout's accessories take their own touches; a tap on one tells the
// delegate. Subviews added to the map itself (buttons) stay where they are.
//
// Delegate (held weakly; every method optional):
//   mapViewViewForAnnotation  when an annotation comes on screen without a
//       view; null gives a red pin.
//   mapViewDidFinishLoadingMap  once, on the turn of the main run loop after
//       the map is first laid out in a window.
//   mapViewRegionDidChangeAnimated  once at the end of each change: a drag
//       when the finger lifts; wheel turns kWheelGestureEnd s after the last;
//       an animated setRegion when its animation ends (or a touch stops it);
//       setRegion without animation on the next turn of the main run loop
//       (several in one turn give one call).
//   mapViewAnnotationViewCalloutAccessoryControlTapped  a control among the
//       callout's accessories sent touch-up-inside.
//
// Annotation views exist only for annotations on screen (and the selected
// one): one that leaves goes to the reuse queue of its identifier.
//
// Failures: an invalid region (a latitude beyond ±90, a non-finite value, a
// negative span) is refused with a log line and changes nothing; an
// annotation whose coordinate is invalid gets no view (logged once per
// annotation).
//
// Ownership: the map retains its annotations, their views, the reuse queue
// and its callout. Main thread only; the coastline data is read on the main
// thread the first time a resolution is drawn.
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/core/Timer.h"
#include "platform/ui/controls/Control.h"
#include "platform/ui/map/AnnotationView.h"
#include "platform/ui/map/CalloutView.h"
#include "platform/ui/map/MapAnnotation.h"
#include "platform/ui/map/MapGeometry.h"
#include "platform/ui/map/MapTileView.h"
#include "platform/ui/map/Shorelines.h"
#include "platform/ui/views/View.h"
#include "platform/ui/views/WeakDelegate.h"

namespace ui {

class MapView;

class MapViewDelegate {
public:
    virtual ~MapViewDelegate() = default;
    virtual core::Ref<AnnotationView> mapViewViewForAnnotation(MapView*, MapAnnotation*) { return nullptr; }
    virtual void mapViewDidFinishLoadingMap(MapView*) {}
    virtual void mapViewRegionDidChangeAnimated(MapView*, bool /*animated*/) {}
    virtual void mapViewAnnotationViewCalloutAccessoryControlTapped(MapView*, AnnotationView*, Control*) {}
};

class MapView : public View {
public:
    static constexpr double kAnimationDuration = 0.3;
    static constexpr float kDragThreshold = 6;
    static constexpr double kWheelZoomFactor = 1.25;
    static constexpr double kWheelGestureEnd = 0.3;
    // The deepest zoom: about 0.3 m a point.
    static constexpr double kMaxPointsPerDegree = 4e5;
    // How far beyond the edges annotations keep their views.
    static constexpr float kAnnotationMargin = 64;
    // How far an animated zoom stretches tiles before they are drawn anew.
    static constexpr double kLeastTileStretch = 0.75;
    static constexpr double kMostTileStretch = 2;
    // The reuse identifier of the red pins the map makes itself.
    static constexpr const char* kPinReuseIdentifier = "ui.MapView.pin";

    static core::Ref<MapView> mapViewWithFrame(const gfx::Rect& frame);
    bool initWithFrame(const gfx::Rect& frame) override;
    ~MapView() override;

    void setDelegate(std::nullptr_t) { delegate_.reset(); }
    template <class T>
    void setDelegate(T* delegate) {
        delegate_.set(delegate);
    }
    MapViewDelegate* delegate() const { return delegate_.get(); }

    // ---- the region
    CoordinateRegion region() const;
    void setRegion(const CoordinateRegion& region, bool animated);
    geo::Location centerCoordinate() const;
    void setCenterCoordinate(geo::Location center, bool animated);
    // The region setRegion would show for `region`.
    CoordinateRegion regionThatFits(const CoordinateRegion& region) const;
    // `region` with both spans widened by the least factor, up to
    // `maxFactor`, for this map showing it to have a shore (a sea coast or a
    // lake's shore) within kShoreInset of its half spans (ShoreSearch.h),
    // searched at the resolution it would draw with; `region` itself when a
    // shore shows already, when none lies that near, without the data set,
    // or before the map has a size.
    static constexpr double kShoreInset = 0.8;
    CoordinateRegion regionShowingShore(const CoordinateRegion& region, double maxFactor) const;
    bool isAnimating() const { return animation_.running; }

    // ---- conversions
    // The point of `coordinate` in `view`'s bounds (null: the window's),
    // through this map's projection (the copy nearest the centre).
    gfx::Point convertCoordinate(geo::Location coordinate, const View* view) const;
    // The coordinate at `point` of `view`'s bounds; the longitude normalised.
    geo::Location convertPoint(gfx::Point point, const View* view) const;

    // ---- annotations
    // Adding one already on the map, or null, does nothing.
    void addAnnotation(MapAnnotation* annotation);
    void addAnnotations(const std::vector<core::Ref<MapAnnotation>>& annotations);
    void removeAnnotation(MapAnnotation* annotation);
    void removeAnnotations(const std::vector<core::Ref<MapAnnotation>>& annotations);
    // In the order they were added.
    std::vector<core::Ref<MapAnnotation>> annotations() const;
    // The annotation's view while it has one (on screen, or selected).
    AnnotationView* viewForAnnotation(const MapAnnotation* annotation) const;
    // A view from the reuse queue of `identifier`, or null.
    core::Ref<AnnotationView> dequeueReusableAnnotationViewWithIdentifier(const std::string& identifier);

    // ---- selection (one at a time)
    void selectAnnotation(MapAnnotation* annotation, bool animated);
    void deselectAnnotation(MapAnnotation* annotation, bool animated);
    std::vector<core::Ref<MapAnnotation>> selectedAnnotations() const;
    // The callout while one shows, else null.
    CalloutView* calloutView() const;

    // ---- drawing
    // The data set's resolution drawn at the current span.
    ShorelineResolution shorelineResolution() const;
    // The tiles the map shows now (tests, dumps).
    const std::vector<core::Ref<MapTileView>>& tiles() const { return tiles_; }

    void layoutSubviews() override;
    View* hitTest(gfx::Point point, Event* event) override;
    void touchesBegan(const TouchSet& touches, Event* event) override;
    void touchesMoved(const TouchSet& touches, Event* event) override;
    void touchesEnded(const TouchSet& touches, Event* event) override;
    void touchesCancelled(const TouchSet& touches, Event* event) override;
    void scrollWheel(const gl::WheelEvent& event) override;
    void describeForDump(DumpInfo& info) const override;

protected:
    MapView() = default;

private:
    struct Entry {
        core::Ref<MapAnnotation> annotation;
        core::Ref<AnnotationView> view;
        bool invalidLogged = false;
    };
    // What shows: the projection and the centre (longitude unwrapped, near
    // the anchor's).
    struct Camera {
        MapProjection projection;
        double latitude = 0;
        double longitude = 0;
    };
    struct Animation {
        bool running = false;
        Camera from, to;
        double start = 0;
    };

    // The camera that shows `region` in the current bounds.
    Camera cameraFor(const CoordinateRegion& region) const;
    // Clamps the scale and the centre's latitude to what the bounds allow.
    Camera clamped(Camera camera) const;
    // The camera set, else the one the pending region (or the whole globe)
    // gives in the current bounds.
    Camera shownCamera() const;
    void setCamera(const Camera& camera);
    // Sets the camera at once (reported on the next turn) or animates to it.
    void moveCamera(const Camera& target, bool animated);
    // The content offset: the content point at the view's top left.
    gfx::Point contentOffset() const;
    gfx::Point contentPointFor(geo::Location coordinate) const;
    // The projection the tiles are drawn in: the camera's, but while an
    // animation zooms, the one they were last drawn in as long as it is
    // within kLeastTileStretch–kMostTileStretch of the camera's scale (the
    // tile layer is stretched to fit), so a zoom does not draw every tile
    // anew at every frame.
    MapProjection tileProjection() const;
    void placeTiles();
    void placeAnnotations();
    void placeCallout();
    void showView(Entry& entry, gfx::Point point);
    void retireView(Entry& entry);
    void insertByLatitude(AnnotationView* view);
    Entry* entryFor(const MapAnnotation* annotation);
    const Entry* entryFor(const MapAnnotation* annotation) const;
    // Adds or removes the map as the target of the callout's control accessories.
    void listenToCalloutAccessories(bool listen);
    void calloutAccessoryTapped(core::Object* sender);
    void hideCallout();

    void stepAnimation();
    void stopAnimation(bool report);
    void regionDidChange(bool animated);
    void postRegionDidChange();
    void panBy(gfx::Point delta);
    AnnotationView* annotationViewAt(gfx::Point mapPoint) const;

    Camera camera_;
    bool hasCamera_ = false;          // a region was set, or the first layout chose one
    CoordinateRegion pendingRegion_;  // asked for before the map had a size
    bool regionPending_ = false;

    core::Ref<View> content_;  // bounds origin = contentOffset()
    core::Ref<View> tileLayer_;
    core::Ref<View> annotationLayer_;
    core::Ref<CalloutView> callout_;
    std::vector<core::Ref<MapTileView>> tiles_;
    std::vector<core::Ref<MapTileView>> spareTiles_;
    MapProjection tileProjection_;  // what the tiles were last placed in
    bool hasTileProjection_ = false;

    std::vector<Entry> entries_;
    std::unordered_map<const MapAnnotation*, size_t> entryIndex_;
    std::unordered_map<std::string, std::vector<core::Ref<AnnotationView>>> reusable_;
    core::Ref<MapAnnotation> selected_;
    core::Ref<Image> pinImage_;  // the default pins' picture, made on first use

    Animation animation_;
    core::Ref<core::Timer> animationTimer_;
    core::Ref<core::Timer> wheelEnd_;
    bool regionChangePosted_ = false;
    bool loadReported_ = false;

    // the touch
    bool tracking_ = false;
    bool dragging_ = false;
    gfx::Point touchStart_;  // window space
    gfx::Point lastTouch_;

    WeakDelegate<MapViewDelegate> delegate_;
};

}  // namespace ui
