// The map view on the headless driver: the projection both ways, what the
// delegate hears and when, annotation views through the reuse queue, the
// callout and its accessory, the 180th meridian and the poles.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "platform/core/Log.h"
#include "platform/ui/testing/ViewHelpers.h"
#include "platform/ui/tests/map/MapTestSupport.h"

namespace {

using maptest::MapScreen;
using ui::CoordinateRegion;

double longitudeGap(double a, double b) {
    return std::fabs(ui::normalisedLongitude(a - b));
}

core::Ref<ui::PointAnnotation> addPin(ui::MapView* map, geo::Location at, std::string title = "Ann [1.5 kms]",
                                      std::string subtitle = "Rank in area 3. 1200") {
    core::Ref<ui::PointAnnotation> a =
        ui::PointAnnotation::annotation(at, std::move(title), std::move(subtitle));
    map->addAnnotation(a.get());
    return a;
}

TEST(MapView, ProjectionRoundTripsAndShowsAtLeastTheRegionAsked) {
    struct Case {
        const char* what;
        gfx::Rect frame;
        CoordinateRegion region;
    };
    const Case cases[] = {
        {"western Europe", gfx::makeRect(0, 0, 320, 480), {{46.5, 2.5}, {26, 26}}},
        {"a wide, short view", gfx::makeRect(0, 0, 480, 200), {{-33.9, 151.2}, {3, 0.5}}},
        {"across the 180th meridian", gfx::makeRect(0, 0, 320, 480), {{-17, 179.5}, {4, 4}}},
        {"a street", gfx::makeRect(0, 0, 320, 480), {{51.5007, -0.1246}, {0.002, 0.002}}},
        {"the whole globe", gfx::makeRect(0, 0, 320, 480), {{0, 0}, {180, 360}}},
    };
    ui::testing::Driver ui;  // the main run loop the change reports go to
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        core::Ref<ui::MapView> map = ui::MapView::mapViewWithFrame(c.frame);
        map->setRegion(c.region, false);
        const CoordinateRegion shown = map->region();
        EXPECT_GE(shown.span.latitudeDelta, std::min(180.0, c.region.span.latitudeDelta) * (1 - 1e-9));
        // Unless the poles bound it, the width shows the longitudes asked for.
        if (shown.span.latitudeDelta < 180) {
            EXPECT_GE(shown.span.longitudeDelta, c.region.span.longitudeDelta * (1 - 1e-9));
        }
        EXPECT_NEAR(shown.center.latitude, c.region.center.latitude, 1e-9);
        EXPECT_LT(longitudeGap(shown.center.longitude, c.region.center.longitude), 1e-9);
        // The region's edges are the view's edges.
        const gfx::Point north = map->convertCoordinate(
            {shown.center.latitude + shown.span.latitudeDelta / 2, shown.center.longitude}, map.get());
        EXPECT_NEAR(north.x, c.frame.size.width / 2, 1e-3);
        EXPECT_NEAR(north.y, 0, 1e-3);
        const gfx::Point west = map->convertCoordinate(
            {shown.center.latitude, shown.center.longitude - shown.span.longitudeDelta / 2}, map.get());
        EXPECT_NEAR(west.x, 0, 1e-3);
        // Points → coordinates → points, over the view and its corners.
        const double pointTolerance = 2e-3;
        for (float fx : {0.0f, 0.25f, 0.5f, 0.8f, 1.0f}) {
            for (float fy : {0.0f, 0.3f, 0.5f, 1.0f}) {
                const gfx::Point p{c.frame.size.width * fx, c.frame.size.height * fy};
                const geo::Location coordinate = map->convertPoint(p, map.get());
                EXPECT_GE(coordinate.longitude, -180);
                EXPECT_LT(coordinate.longitude, 180);
                const gfx::Point back = map->convertCoordinate(coordinate, map.get());
                EXPECT_NEAR(back.x, p.x, pointTolerance) << fx << ", " << fy;
                EXPECT_NEAR(back.y, p.y, pointTolerance) << fx << ", " << fy;
            }
        }
    }
}

TEST(MapView, ConversionsGoThroughTheViewsOnTheWay) {
    MapScreen s(gfx::makeRect(20, 40, 200, 300));
    s.map->setRegion({{10, 20}, {6, 6}}, false);
    const gfx::Point centre = s.map->convertCoordinate({10, 20}, nullptr);
    EXPECT_NEAR(centre.x, 120, 1e-3);
    EXPECT_NEAR(centre.y, 190, 1e-3);
    const geo::Location back = s.map->convertPoint({120, 190}, nullptr);
    EXPECT_NEAR(back.latitude, 10, 1e-6);
    EXPECT_NEAR(back.longitude, 20, 1e-6);
}

TEST(MapView, EachChangeOfRegionIsReportedOnce) {
    MapScreen s;
    s.ui.frame();
    s.ui.advance(0.1);
    EXPECT_EQ(s.events->loaded, 1);  // the turn after the first layout, and only then

    // Set in code: once, on the next turn, however many were set in this one.
    s.map->setRegion({{46.5, 2.5}, {20, 20}}, false);
    s.map->setRegion({{47, 3}, {20, 20}}, false);
    EXPECT_TRUE(s.events->regionChanges.empty());
    s.ui.advance(1);
    EXPECT_EQ(s.events->regionChanges, (std::vector<bool>{false}));

    // Animated: nothing while it moves, once (animated) when it ends.
    s.map->setRegion({{40, -3.7}, {8, 8}}, true);
    s.ui.advance(ui::MapView::kAnimationDuration / 2);
    EXPECT_EQ(s.events->regionChanges.size(), 1u);
    EXPECT_TRUE(s.map->isAnimating());
    EXPECT_GT(s.map->region().span.latitudeDelta, 8.5);
    s.ui.advance(ui::MapView::kAnimationDuration);
    EXPECT_FALSE(s.map->isAnimating());
    EXPECT_EQ(s.events->regionChanges, (std::vector<bool>{false, true}));
    EXPECT_NEAR(s.map->region().center.latitude, 40, 1e-9);
    // The view is narrower than the region's shape: its width holds the 8°.
    EXPECT_NEAR(s.map->region().span.longitudeDelta, 8, 1e-9);
    EXPECT_GT(s.map->region().span.latitudeDelta, 8);

    // A drag: when the finger lifts; the point under it followed it.
    const geo::Location grabbed = s.map->convertPoint({100, 300}, nullptr);
    s.ui.drag({100, 300}, {160, 200});
    EXPECT_EQ(s.events->regionChanges, (std::vector<bool>{false, true, false}));
    const geo::Location under = s.map->convertPoint({160, 200}, nullptr);
    EXPECT_NEAR(under.latitude, grabbed.latitude, 1e-4);
    EXPECT_NEAR(under.longitude, grabbed.longitude, 1e-4);

    // Wheel turns up (away from the user) zoom in, as on desktop maps; the
    // region changes once, when they have stopped; the pointer's coordinate stays.
    const geo::Location pointed = s.map->convertPoint({80, 120}, nullptr);
    const double span = s.map->region().span.latitudeDelta;
    for (int i = 0; i < 3; ++i) {
        s.wheel({80, 120}, 1);
        s.ui.advance(0.1);
    }
    EXPECT_EQ(s.events->regionChanges.size(), 3u);
    s.ui.advance(ui::MapView::kWheelGestureEnd + 0.05);
    EXPECT_EQ(s.events->regionChanges, (std::vector<bool>{false, true, false, false}));
    EXPECT_NEAR(s.map->region().span.latitudeDelta, span / std::pow(ui::MapView::kWheelZoomFactor, 3), 1e-9);
    const geo::Location stillPointed = s.map->convertPoint({80, 120}, nullptr);
    EXPECT_NEAR(stillPointed.latitude, pointed.latitude, 1e-4);
    EXPECT_NEAR(stillPointed.longitude, pointed.longitude, 1e-4);
    s.ui.advance(1);
    EXPECT_EQ(s.events->regionChanges.size(), 4u);
    EXPECT_EQ(s.events->loaded, 1);
}

TEST(MapView, InvalidRegionsAndCoordinatesAreRefusedWithALogLine) {
    MapScreen s;
    s.map->setRegion({{46.5, 2.5}, {20, 20}}, false);
    s.ui.advance(0.1);
    const CoordinateRegion before = s.map->region();
    const size_t changes = s.events->regionChanges.size();
    core::LogCapture log{"MapView: refused the region", "off the globe"};
    for (const CoordinateRegion& bad :
         {CoordinateRegion{{91, 0}, {1, 1}}, CoordinateRegion{{0, NAN}, {1, 1}},
          CoordinateRegion{{0, 0}, {-1, 1}}, CoordinateRegion{{0, 0}, {1, INFINITY}}}) {
        s.map->setRegion(bad, false);
        EXPECT_EQ(s.map->region(), before);
    }
    EXPECT_EQ(log.lines().size(), 4u);
    s.ui.advance(0.1);
    EXPECT_EQ(s.events->regionChanges.size(), changes);

    core::Ref<ui::PointAnnotation> off = addPin(s.map.get(), {95, 2});
    s.ui.frame();
    s.ui.frame();
    EXPECT_EQ(s.map->viewForAnnotation(off.get()), nullptr);
    EXPECT_EQ(log.lines().size(), 5u);
    EXPECT_TRUE(log.contains("off the globe"));
}

TEST(MapView, AnnotationViewsComeFromTheDelegateAndAreReused) {
    MapScreen s;
    s.map->setRegion({{0, 5}, {10, 10}}, false);  // 10° of longitude wide
    std::vector<core::Ref<ui::PointAnnotation>> pins;
    for (int i = 0; i < 60; ++i) pins.push_back(addPin(s.map.get(), {0, double(i)}));
    s.ui.frame();
    auto shown = [&] {
        size_t n = 0;
        for (const auto& pin : pins) n += s.map->viewForAnnotation(pin.get()) != nullptr;
        return n;
    };
    const size_t first = shown();
    EXPECT_GE(first, 7u);
    EXPECT_LT(first, 14u);
    EXPECT_EQ(s.events->made.size(), first);
    EXPECT_EQ(s.map->viewForAnnotation(pins[40].get()), nullptr);
    for (const auto& view : s.events->made) EXPECT_EQ(view->superview() != nullptr, true);

    // Panning across all sixty: views leave into the queue and come back
    // for the next annotations; only a few more are ever made.
    for (int lon = 5; lon <= 55; lon += 2) {
        s.map->setCenterCoordinate({0, double(lon)}, false);
        s.ui.frame();
    }
    EXPECT_NE(s.map->viewForAnnotation(pins[55].get()), nullptr);
    EXPECT_EQ(s.map->viewForAnnotation(pins[5].get()), nullptr);
    EXPECT_LE(s.events->made.size(), first + 4);
    int reuses = 0;
    for (const auto& view : s.events->made) reuses += view->reuses;
    EXPECT_GE(reuses, 40);
    // A reused view carries its new annotation.
    ui::AnnotationView* view = s.map->viewForAnnotation(pins[55].get());
    EXPECT_EQ(view->annotation(), pins[55].get());
    EXPECT_EQ(view->reuseIdentifier(), "pin");

    // A removed annotation's view goes to the queue too.
    s.map->removeAnnotation(pins[55].get());
    EXPECT_EQ(s.map->viewForAnnotation(pins[55].get()), nullptr);
    EXPECT_EQ(view->superview(), nullptr);
    EXPECT_EQ(s.map->dequeueReusableAnnotationViewWithIdentifier("pin").get(), view);
    EXPECT_EQ(s.map->annotations().size(), 59u);
}

TEST(MapView, WithoutADelegateViewAnnotationsShowAsPins) {
    MapScreen s;
    s.map->setDelegate(nullptr);
    s.map->setRegion({{0, 0}, {10, 10}}, false);
    core::Ref<ui::PointAnnotation> a = addPin(s.map.get(), {0, 0});
    s.ui.frame();
    ui::AnnotationView* pin = s.map->viewForAnnotation(a.get());
    ASSERT_NE(pin, nullptr);
    EXPECT_EQ(pin->reuseIdentifier(), ui::MapView::kPinReuseIdentifier);
    // The needle's tip is on the point: the pin's picture ends there.
    const gfx::Rect onScreen = pin->convertRectToView(pin->bounds(), nullptr);
    EXPECT_NEAR(onScreen.midX(), 160, 1e-3);
    EXPECT_NEAR(onScreen.maxY(), 240, 1e-3);
    const uint32_t head = s.ui.pixel(160, 240 - ui::AnnotationView::kPinSize.height + 8);
    EXPECT_GT(ui::testing::channel(head, 0), 150);
    EXPECT_LT(ui::testing::channel(head, 1), 100);
}

TEST(MapView, TappingAPinShowsItsCalloutAndTheAccessoryTellsTheDelegate) {
    MapScreen s;
    s.map->setRegion({{46.5, 2.5}, {20, 20}}, false);
    core::Ref<ui::PointAnnotation> ann = addPin(s.map.get(), {46.5, 2.5});
    core::Ref<ui::PointAnnotation> bob =
        addPin(s.map.get(), {44, -1}, "Bob [12.0 kms]", "Rank in area 4. 900");
    s.ui.frame();
    ui::AnnotationView* view = s.map->viewForAnnotation(ann.get());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(s.map->calloutView(), nullptr);

    s.ui.tap(view);
    s.ui.frame();
    EXPECT_TRUE(view->isSelected());
    EXPECT_EQ(s.map->selectedAnnotations().size(), 1u);
    ui::CalloutView* callout = s.map->calloutView();
    ASSERT_NE(callout, nullptr);
    EXPECT_EQ(callout->title(), "Ann [1.5 kms]");
    EXPECT_EQ(callout->subtitle(), "Rank in area 3. 1200");
    // The bubble's arrow points at the pin's top.
    const gfx::Rect bubble = callout->convertRectToView(callout->bounds(), nullptr);
    const gfx::Rect pin = view->convertRectToView(view->bounds(), nullptr);
    EXPECT_NEAR(bubble.maxY(), pin.minY(), 1);
    auto* button = dynamic_cast<ui::Button*>(view->rightCalloutAccessoryView());
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isDescendantOfView(callout));

    s.ui.tap(button);
    ASSERT_EQ(s.events->tapped.size(), 1u);
    EXPECT_EQ(s.events->tapped[0].view, view);
    EXPECT_EQ(s.events->tapped[0].control, button);
    EXPECT_TRUE(view->isSelected());                // the accessory does not deselect
    s.ui.tap({bubble.midX(), bubble.minY() + 12});  // nor does the bubble's title
    s.ui.frame();
    EXPECT_TRUE(view->isSelected());
    EXPECT_EQ(s.map->calloutView(), callout);

    // Another pin takes the selection and the callout; the first's button goes.
    s.ui.tap(s.map->viewForAnnotation(bob.get()));
    s.ui.frame();
    EXPECT_FALSE(view->isSelected());
    ASSERT_NE(s.map->calloutView(), nullptr);
    EXPECT_EQ(s.map->calloutView()->title(), "Bob [12.0 kms]");
    EXPECT_FALSE(button->isDescendantOfView(s.map->calloutView()));

    // A tap on the open sea deselects; the old button hears nothing more.
    s.ui.tap({300, 460});
    s.ui.frame();
    EXPECT_EQ(s.map->calloutView(), nullptr);
    EXPECT_TRUE(s.map->selectedAnnotations().empty());
    button->sendActionsForControlEvents(ui::ControlEvent::TouchUpInside);
    EXPECT_EQ(s.events->tapped.size(), 1u);

    // A drag that starts on a pin pans and selects nothing.
    const gfx::Point on = s.at({46.5, 2.5});
    s.ui.drag({on.x, on.y - 10}, {on.x - 80, on.y - 10});
    EXPECT_TRUE(s.map->selectedAnnotations().empty());
}

TEST(MapView, AnnotationsAcrossThe180thMeridianShowAndAnswer) {
    MapScreen s;
    s.map->setRegion({{-17, 179.5}, {4, 4}}, false);
    core::Ref<ui::PointAnnotation> east = addPin(s.map.get(), {-17, -179.5}, "East [55.0 kms]");
    core::Ref<ui::PointAnnotation> west = addPin(s.map.get(), {-17, 178.5}, "West [106.0 kms]");
    s.ui.frame();
    const gfx::Point centre = s.at({-17, 179.5});
    const double perDegree = s.map->bounds().size.width / s.map->region().span.longitudeDelta;
    EXPECT_NEAR(s.at({-17, -179.5}).x, centre.x + perDegree, 1e-3);
    EXPECT_NEAR(s.at({-17, 180.5}).x, centre.x + perDegree, 1e-3);
    EXPECT_NEAR(s.at({-17, 178.5}).x, centre.x - perDegree, 1e-3);
    EXPECT_NEAR(s.map->convertPoint({float(centre.x + perDegree), centre.y}, nullptr).longitude, -179.5,
                1e-6);
    ui::AnnotationView* eastView = s.map->viewForAnnotation(east.get());
    ASSERT_NE(eastView, nullptr);
    ASSERT_NE(s.map->viewForAnnotation(west.get()), nullptr);
    EXPECT_NEAR(eastView->convertPointToView({10, 34}, nullptr).x, centre.x + perDegree, 1e-3);

    // Dragged west by two degrees: the centre crosses the meridian and is
    // told as a longitude within [−180, 180).
    s.ui.drag({200, 300}, {float(200 - 2 * perDegree), 300});
    EXPECT_NEAR(s.map->region().center.longitude, -178.5, 1e-3);
    s.ui.frame();
    eastView = s.map->viewForAnnotation(east.get());
    ASSERT_NE(eastView, nullptr);
    EXPECT_NEAR(eastView->convertPointToView({10, 34}, nullptr).x, s.at({-17, -179.5}).x, 1e-3);
    EXPECT_NEAR(s.at({-17, -179.5}).x, 160 - perDegree, 1e-2);

    s.ui.tap(eastView);
    s.ui.frame();
    ASSERT_NE(s.map->calloutView(), nullptr);
    s.ui.tap(eastView->rightCalloutAccessoryView());
    ASSERT_EQ(s.events->tapped.size(), 1u);
    EXPECT_EQ(s.events->tapped[0].view->annotation(), east.get());
}

TEST(MapView, ThePolesStopTheMapAndTheWheelStopsAtTheGlobe) {
    MapScreen s;
    s.map->setRegion({{88, 0}, {10, 10}}, false);
    CoordinateRegion r = s.map->region();
    EXPECT_NEAR(r.center.latitude + r.span.latitudeDelta / 2, 90, 1e-9);
    s.ui.drag({160, 100}, {160, 400});  // pulls the map down: further north
    r = s.map->region();
    EXPECT_NEAR(r.center.latitude + r.span.latitudeDelta / 2, 90, 1e-9);
    EXPECT_NEAR(s.map->convertPoint({160, 0}, nullptr).latitude, 90, 1e-6);

    s.map->setRegion({{-89, 40}, {2, 2}}, false);
    r = s.map->region();
    EXPECT_NEAR(r.center.latitude - r.span.latitudeDelta / 2, -90, 1e-9);

    for (int i = 0; i < 40; ++i) s.wheel({160, 240}, -1);  // down: out to the whole globe
    r = s.map->region();
    EXPECT_NEAR(r.span.latitudeDelta, 180, 1e-9);
    EXPECT_NEAR(r.center.latitude, 0, 1e-9);
    EXPECT_LE(r.span.longitudeDelta, 360);
    s.ui.frame();
    EXPECT_FALSE(s.map->tiles().empty());
    for (const auto& tile : s.map->tiles()) EXPECT_NE(tile->superview(), nullptr);
}

}  // namespace
