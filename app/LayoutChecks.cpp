#include "app/LayoutChecks.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "app/TapTarget.h"
#include "online/dashboard/dashboard/OFDashboard.h"
#include "online/dashboard/dashboard/OFRootController.h"
#include "online/dashboard/frame/OFIntroNavigationController.h"
#include "platform/core/Format.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Control.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/images/ImageView.h"
#include "platform/ui/tables/ScrollView.h"
#include "platform/ui/text/FieldOrder.h"
#include "platform/ui/views/Device.h"
#include "platform/ui/views/Window.h"

namespace app::layout {
namespace {

// Points a rectangle may reach past an edge for rounding.
constexpr float kEdgeSlack = 0.5f;
// Points a control may cross a text's rectangle by (a rule along a row's
// edge meets the line's leading, not its letters).
constexpr float kOverdrawSlack = 3;
// Points a text keeps clear of the left and right edges of the picture it
// sits on (a tab's or a button's face): closer, it runs onto the picture's
// rim and reads as cut.
constexpr float kRimClearance = 7;

const ui::Window* windowOf(const ui::View& view) {
    const ui::View* root = &view;
    while (root->superview()) root = root->superview();
    return dynamic_cast<const ui::Window*>(root);
}

// Where the label's text is drawn, in its bounds: the rectangle it takes,
// placed by its alignment and centred down the label, as the label draws it.
gfx::Rect placedTextRect(const ui::Label& label) {
    const gfx::Rect b = label.bounds();
    const gfx::Rect used = label.textRectForBounds(b, label.numberOfLines());
    float x = b.minX();
    if (label.textAlignment() == gfx::TextAlignment::Center) x += (b.width() - used.width()) / 2;
    if (label.textAlignment() == gfx::TextAlignment::Right) x += b.width() - used.width();
    return gfx::makeRect(x, b.minY() + std::round((b.height() - used.height()) / 2), used.width(),
                         used.height());
}

// A custom button with nothing of its own to draw: a tap area laid over a
// text (a name that opens its page), which covers nothing.
bool drawsNothing(const ui::View& view) {
    const auto* button = dynamic_cast<const ui::Button*>(&view);
    const bool clear = !button || !button->backgroundColor() || button->backgroundColor()->rgba().a < 0.01f;
    return button && button->buttonType() == ui::ButtonType::Custom && !button->currentTitle() &&
           !button->currentImage() && !button->currentBackgroundImage() && clear;
}

// Controls and pictures: what a player reads or touches besides texts.
bool isControlOrPicture(const ui::View& view) {
    if (dynamic_cast<const ui::Control*>(&view)) return !drawsNothing(view);
    const auto* picture = dynamic_cast<const ui::ImageView*>(&view);
    return picture && picture->image();
}

// A text on a small picture drawn before it that holds it whole (a tab's or
// a button's face) and runs within kRimClearance of its left or right end.
std::optional<std::string> onTheRimOf(const ui::Label& label, const ui::View& backdrop, gfx::Size screen) {
    if (dynamic_cast<const ui::Control*>(&backdrop) || !isControlOrPicture(backdrop)) return std::nullopt;
    const gfx::Rect face = onScreen(backdrop, backdrop.bounds());
    const gfx::Rect placed = onScreen(label, placedTextRect(label)).intersection(visibleArea(label, screen));
    // A strip down the side (a turned tab bar) has its ends above and below.
    if (placed.isNull() || face.width() >= 2 * screen.width / 3 || face.height() > face.width() ||
        face.intersection(placed) != placed)
        return std::nullopt;
    const float clearance = std::min(placed.minX() - face.minX(), face.maxX() - placed.maxX());
    if (clearance >= kRimClearance) return std::nullopt;
    return core::format("%s %.1f points from the end of %s at %s", named(label).c_str(), clearance,
                        named(backdrop).c_str(), gfx::toString(face).c_str());
}

// A text whose box reaches past the left or right edge of the view it sits
// in (a card, a row's content, a strip made for a wider screen and resized):
// a longer text of the same kind runs off the card. A scroll view's content
// is left out: it reaches past by design.
std::optional<std::string> pastItsBox(const ui::View& view) {
    const ui::View* parent = view.superview();
    if (!textLabel(view) || !parent || dynamic_cast<const ui::ScrollView*>(parent)) return std::nullopt;
    const gfx::Rect box = view.frame(), room = parent->bounds();
    const bool pastLeft = box.minX() < room.minX() - kEdgeSlack;
    if (!pastLeft && box.maxX() <= room.maxX() + kEdgeSlack) return std::nullopt;
    return core::format("%s's box %s past the %s edge of %s %s", named(view).c_str(),
                        gfx::toString(box).c_str(), pastLeft ? "left" : "right", named(*parent).c_str(),
                        gfx::toString(room).c_str());
}

// A text or control cut across its foot by a clipping ancestor (a page's
// frame over the tab bar) with no scroll view between them to bring the
// rest in: the player cannot see or reach the rest. Heads are left alone
// (the dashboard's content frame runs under its bar by design), and so are
// pictures (a frame's rim runs past the screen's foot on a large screen).
std::optional<std::string> cutAtItsFoot(const ui::View& view) {
    if (!textLabel(view) && !dynamic_cast<const ui::Control*>(&view)) return std::nullopt;
    // A control's own title is told with the control.
    for (const ui::View* v = view.superview(); v && textLabel(view); v = v->superview())
        if (dynamic_cast<const ui::Control*>(v)) return std::nullopt;
    const gfx::Rect box = onScreen(view, view.bounds());
    for (const ui::View* v = view.superview(); v; v = v->superview()) {
        if (dynamic_cast<const ui::ScrollView*>(v)) return std::nullopt;
        if (!v->clipsToBounds()) continue;
        const gfx::Rect room = onScreen(*v, v->bounds());
        if (box.minY() >= room.maxY() || box.maxY() <= room.maxY() + kEdgeSlack) return std::nullopt;
        return core::format("%s at %s cut at its foot by %s at %s", named(view).c_str(),
                            gfx::toString(box).c_str(), named(*v).c_str(), gfx::toString(room).c_str());
    }
    return std::nullopt;
}

}  // namespace

const ui::Label* textLabel(const ui::View& view) {
    const auto* label = dynamic_cast<const ui::Label*>(&view);
    return label && !label->text().empty() ? label : nullptr;
}

// `rect` of the view's bounds in screen points.
gfx::Rect onScreen(const ui::View& view, const gfx::Rect& rect) {
    const gfx::Rect inRoot = view.convertRectToView(rect, nullptr);
    const ui::Window* window = windowOf(view);
    const gfx::Point origin = window ? window->frame().origin : gfx::kPointZero;
    return inRoot.offsetBy(origin.x, origin.y);
}

// What the view may show of itself: the screen within every clipping
// ancestor (the lists it scrolls in), in screen points.
gfx::Rect visibleArea(const ui::View& view, gfx::Size screen) {
    gfx::Rect area = gfx::makeRect(0, 0, screen.width, screen.height);
    if (const ui::Window* window = windowOf(view))
        area = area.intersection(onScreen(*window, window->bounds()));
    for (const ui::View* v = view.superview(); v; v = v->superview())
        if (v->clipsToBounds()) area = area.intersection(onScreen(*v, v->bounds()));
    return area;
}

// The rectangle the label's text takes, in screen points, within what it may show.
gfx::Rect drawnTextRect(const ui::Label& label, gfx::Size screen) {
    const gfx::Rect text = label.textRectForBounds(label.bounds(), label.numberOfLines());
    return onScreen(label, text).intersection(visibleArea(label, screen));
}

std::string named(const ui::View& view) {
    ui::DumpInfo info;
    view.describeForDump(info);
    std::string name = view.className();
    if (!view.debugName().empty()) name += " " + view.debugName();
    if (info.text) name += " " + ui::quotedForDump(*info.text);
    return name;
}

std::vector<std::string> cutOrOverdrawn(const ui::Application& application, gfx::Size screen,
                                        const ui::View* only) {
    std::vector<std::string> failures;
    std::vector<const ui::View*> covering;
    const auto judged = [only](const ui::View& view) {
        return !only || &view == only || view.isDescendantOfView(only);
    };
    eachSeenViewOnScreen(application, [&](const ui::View& view) {
        const ui::Label* label = textLabel(view);
        if (isControlOrPicture(view) || label) covering.push_back(&view);
        if ((!isControlOrPicture(view) && !label) || !judged(view)) return;
        const gfx::Rect frame =
            label ? onScreen(view, label->textRectForBounds(view.bounds(), label->numberOfLines()))
                  : onScreen(view, view.bounds());
        const gfx::Rect area = visibleArea(view, screen);
        if (frame.isEmpty() || !frame.intersects(area)) return;  // scrolled away
        if (const std::optional<std::string> past = pastItsBox(view)) failures.push_back(*past);
        if (const std::optional<std::string> cut = cutAtItsFoot(view)) failures.push_back(*cut);
        const bool cutLeft = frame.minX() < area.minX() - kEdgeSlack;
        const bool cutRight = frame.maxX() > area.maxX() + kEdgeSlack;
        if (cutLeft || cutRight)
            failures.push_back(core::format("%s at %s cut by the %s edge of %s", named(view).c_str(),
                                            gfx::toString(frame).c_str(), cutRight ? "right" : "left",
                                            gfx::toString(area).c_str()));
    });
    eachSeenViewOnScreen(application, [&](const ui::View& view) {
        const ui::Label* label = textLabel(view);
        if (!label || !judged(view)) return;
        const gfx::Rect text = drawnTextRect(*label, screen);
        if (text.isNull()) return;
        for (const ui::View* other : covering) {
            if (other == label || other->isDescendantOfView(label) || label->isDescendantOfView(other))
                continue;
            if (!app::drawsOver(application, *other, *label)) {
                if (const std::optional<std::string> rim = onTheRimOf(*label, *other, screen))
                    failures.push_back(*rim);
                continue;
            }
            gfx::Rect overlap;
            if (const ui::Label* otherLabel = textLabel(*other)) {
                // Text over a sibling's text, where each is drawn (placed by
                // its alignment); a text under another panel (a callout over
                // a map's pins) is covered whole, not overdrawn.
                if (other->superview() != label->superview()) continue;
                overlap = onScreen(*other, placedTextRect(*otherLabel))
                              .intersection(onScreen(*label, placedTextRect(*label)))
                              .intersection(visibleArea(*label, screen));
            } else {
                const gfx::Rect over = onScreen(*other, other->bounds());
                // A picture holding the whole text is its backdrop or border.
                if (!dynamic_cast<const ui::Control*>(other) && over.intersection(text) == text) continue;
                overlap = over.intersection(text);
            }
            if (!overlap.isNull() && overlap.width() > kOverdrawSlack && overlap.height() > kOverdrawSlack)
                failures.push_back(core::format("%s overdrawn by %s at %s", named(*label).c_str(),
                                                named(*other).c_str(), gfx::toString(overlap).c_str()));
        }
    });
    return failures;
}

std::vector<std::string> hiddenFocus(const ui::Application& application) {
    ui::Window* key = application.keyWindow();
    const core::Ref<ui::Responder> first = key ? key->firstResponder() : nullptr;
    auto* view = dynamic_cast<ui::View*>(first.get());
    if (!view || ui::keysGoWhereSeen(*view)) return {};
    return {named(*view) + " takes the keys unseen or under another view"};
}

std::vector<std::string> dashboardFaults() {
    const ui::View* shown = nullptr;
    if (OFRootController* root = OFDashboard::getRootController(); root && root->isViewLoaded())
        shown = root->view();
    else if (OFIntroNavigationController* flow =
                 OFIntroNavigationController::activeIntroNavigationController();
             flow && flow->isViewLoaded())
        shown = flow->view();
    if (!shown || !shown->window()) return {};
    const ui::Application& application = ui::Application::sharedApplication();
    std::vector<std::string> faults =
        cutOrOverdrawn(application, ui::Screen::mainScreen().bounds().size, shown);
    for (std::string& fault : hiddenFocus(application)) faults.push_back(std::move(fault));
    return faults;
}

}  // namespace app::layout
