#pragma once
// The map tests' screen: the headless driver, a shown window and a map
// view filling it, and a delegate that records what the map tells it and
// gives pins of its own (a reuse identifier, a callout with a picture on
// the left and a detail-disclosure button on the right), counting the views
// it makes. Main thread.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/controls/Button.h"
#include "platform/ui/map/MapView.h"
#include "platform/ui/testing/Driver.h"
#include "platform/ui/views/Application.h"
#include "platform/ui/views/Window.h"

namespace maptest {

// An annotation view that counts its trips through the reuse queue.
class CountingPin : public ui::AnnotationView {
public:
    static core::Ref<CountingPin> make(ui::MapAnnotation* annotation) {
        return core::makeInitialised(new CountingPin,
                                     [&](CountingPin& v) { return v.initWithAnnotation(annotation, "pin"); });
    }
    void prepareForReuse() override { ++reuses; }
    int reuses = 0;
};

class MapEvents : public core::Object, public ui::MapViewDelegate {
public:
    static core::Ref<MapEvents> make() { return core::Ref<MapEvents>(new MapEvents); }

    core::Ref<ui::AnnotationView> mapViewViewForAnnotation(ui::MapView* map,
                                                           ui::MapAnnotation* annotation) override {
        core::Ref<ui::AnnotationView> view = map->dequeueReusableAnnotationViewWithIdentifier("pin");
        if (view) return view;
        core::Ref<CountingPin> pin = CountingPin::make(annotation);
        pin->setImage(pinImage.get());
        pin->setCenterOffset(ui::AnnotationView::kPinTipOffset);
        pin->setCanShowCallout(true);
        pin->setRightCalloutAccessoryView(ui::Button::buttonWithType(ui::ButtonType::DetailDisclosure).get());
        pin->setLeftCalloutAccessoryView(ui::ImageView::imageViewWithImage(pinImage.get()).get());
        made.push_back(pin);
        return pin;
    }
    void mapViewDidFinishLoadingMap(ui::MapView*) override { ++loaded; }
    void mapViewRegionDidChangeAnimated(ui::MapView*, bool animated) override {
        regionChanges.push_back(animated);
    }
    void mapViewAnnotationViewCalloutAccessoryControlTapped(ui::MapView*, ui::AnnotationView* view,
                                                            ui::Control* control) override {
        tapped.push_back({view, control});
    }

    core::Ref<ui::Image> pinImage = ui::AnnotationView::pinImage({0.1f, 0.6f, 0.2f, 1});
    std::vector<core::Ref<CountingPin>> made;
    int loaded = 0;
    std::vector<bool> regionChanges;  // the animated flag of each
    struct Tap {
        ui::AnnotationView* view;
        ui::Control* control;
    };
    std::vector<Tap> tapped;
};

struct MapScreen {
    explicit MapScreen(gfx::Rect frame = gfx::makeRect(0, 0, 320, 480)) {
        window = ui::Window::windowWithFrame(gfx::makeRect(0, 0, 320, 480));
        window->makeKeyAndVisible();
        map = ui::MapView::mapViewWithFrame(frame);
        map->setDelegate(events.get());
        window->addSubview(map.get());
    }
    ~MapScreen() { ui::Application::sharedApplication().setKeyWindow(nullptr); }

    // The screen point of `coordinate` on the map.
    gfx::Point at(geo::Location coordinate) const { return map->convertCoordinate(coordinate, nullptr); }
    // A turn of the wheel over `p` (positive dy: up, away from the user, zooming in).
    void wheel(gfx::Point p, float dy) {
        ui::Application::sharedApplication().handleInput(gl::WheelEvent{0, dy, p.x, p.y, ui.clock().now()});
    }

    ui::testing::Driver ui;
    core::Ref<MapEvents> events = MapEvents::make();
    core::Ref<ui::Window> window;
    core::Ref<ui::MapView> map;
};

}  // namespace maptest
