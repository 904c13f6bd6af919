#include "app/UiScenes.h"

#include <functional>
#include <utility>

#include "app/TestPattern.h"
#include "engine/director/CCDirector.h"
#include "engine/support/EAGLView.h"
#include "platform/core/Log.h"
#include "platform/core/Timer.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/ViewAnimation.h"
#include "platform/ui/Window.h"

namespace app {
namespace {

// A node that puts UI views in the GL view's window while its scene runs
// and takes them away when the scene ends.
class UiHost : public CCNode {
public:
    using Build = std::function<void(UiHost& host, ui::Window* window)>;
    static core::Ref<UiHost> make(Build build) {
        core::Ref<UiHost> host(new UiHost);
        host->init();
        host->build_ = std::move(build);
        return host;
    }
    void onEnter() override {
        CCNode::onEnter();
        EAGLView* view = CCDirector::sharedDirector()->openGLView();
        if (ui::Window* window = view ? view->window() : nullptr) build_(*this, window);
    }
    void onExit() override {
        for (auto& field : reported_)
            if (!field->isSecureTextEntry()) core::log("ui-form: Name \"%s\"", field->text().c_str());
        reported_.clear();
        if (timer_) timer_->invalidate();
        timer_ = nullptr;
        for (auto& v : shown_) {
            if (auto* alert = dynamic_cast<ui::AlertView*>(v.get()))
                alert->dismissWithClickedButtonIndex(alert->cancelButtonIndex(), false);
            else
                v->removeFromSuperview();
        }
        shown_.clear();
        CCNode::onExit();
    }
    // Keeps `view` until the scene ends (an alert is dismissed then, others removed).
    void shows(ui::View* view) { shown_.emplace_back(view); }
    // Logs the field's text when the scene ends ("ui-form: Name \"…\""): CI
    // types into the window and reads it back.
    void reportsTextOf(ui::TextField* field) { reported_.emplace_back(field); }
    // A repeating timer that stops with the scene.
    void repeat(double interval, core::Timer::Callback callback) {
        timer_ = core::Timer::scheduledTimer(interval, std::move(callback), true);
    }

protected:
    UiHost() = default;

private:
    Build build_;
    std::vector<core::Ref<ui::View>> shown_;
    std::vector<core::Ref<ui::TextField>> reported_;
    core::Ref<core::Timer> timer_;
};

core::Ref<CCScene> sceneWithUi(UiHost::Build build) {
    core::Ref<CCScene> scene = makeTestPatternScene();
    scene->addChild(UiHost::make(std::move(build)).get());
    return scene;
}

// A rounded, stretchable button picture.
core::Ref<ui::Image> roundedImage(gfx::Color fill) {
    constexpr int kSize = 21;
    auto c = gfx::BitmapContext::create(nullptr, kSize, kSize, 8, kSize * 4, gfx::ColorSpace::RGB,
                                        gfx::AlphaInfo::PremultipliedLast);
    c->setFillColor(fill);
    c->addRoundedRect(gfx::makeRect(0, 0, kSize, kSize), 8, 8);
    c->fillPath();
    return ui::Image::withImage(c->createImage().get())->stretchable(10, 10);
}

core::Ref<ui::Label> label(const gfx::Rect& frame, const std::string& text, float size, gfx::Color colour) {
    core::Ref<ui::Label> l = ui::Label::labelWithFrame(frame);
    l->setText(text);
    l->setFont(gfx::SystemFont::boldSystemFontOfSize(size).get());
    l->setTextColor(colour);
    return l;
}

void showAlert(UiHost& host, ui::Window*) {
    core::Ref<ui::AlertView> alert = ui::AlertView::alertWithTitle(
        "GAME PAUSED", "The road waits for you.", nullptr, "Resume", {"Restart", "Main Menu"});
    alert->show();
    host.shows(alert.get());
}

void showForm(UiHost& host, ui::Window* window) {
    core::Ref<ui::View> panel = ui::View::viewWithFrame(gfx::makeRect(20, 90, 280, 250));
    panel->setBackgroundColor(ui::Color::colorWithWhite(0.1f, 0.85f));
    panel->addSubview(label(gfx::makeRect(16, 12, 248, 24), "Sign in", 20, gfx::Color::white()).get());
    const char* names[] = {"Name", "E-mail"};
    for (int i = 0; i < 2; ++i) {
        const float y = 52 + float(i) * 64;
        panel->addSubview(
            label(gfx::makeRect(16, y, 248, 18), names[i], 14, gfx::Color{0.8f, 0.85f, 1, 1}).get());
        core::Ref<ui::TextField> field =
            ui::TextField::textFieldWithFrame(gfx::makeRect(16, y + 22, 248, 30));
        field->setBorderStyle(ui::TextBorderStyle::RoundedRect);
        field->setBackgroundColor(ui::Color::whiteColor());
        field->setPlaceholder(i == 0 ? "Your name" : "you@example.org");
        panel->addSubview(field.get());
        if (i == 0) host.reportsTextOf(field.get());
    }
    core::Ref<ui::Button> send = ui::Button::buttonWithType(ui::ButtonType::Custom);
    send->setFrame(gfx::makeRect(16, 190, 248, 44));
    send->setBackgroundImage(roundedImage({0.95f, 0.45f, 0.1f, 1}).get(), ui::ControlStateBit::Normal);
    send->setTitle("Send", ui::ControlStateBit::Normal);
    send->setTitleShadowColor(gfx::Color{0, 0, 0, 0.5f}, ui::ControlStateBit::Normal);
    panel->addSubview(send.get());
    window->addSubview(panel.get());
    host.shows(panel.get());
}

// A field (focused, so the keyboard slides in), a text view, a switch, a
// segmented control and a spinning indicator on one panel.
void showControls(UiHost& host, ui::Window* window) {
    core::Ref<ui::View> panel = ui::View::viewWithFrame(gfx::makeRect(20, 24, 280, 232));
    panel->setBackgroundColor(ui::Color::colorWithWhite(0.1f, 0.85f));
    panel->addSubview(label(gfx::makeRect(16, 10, 248, 24), "Controls", 20, gfx::Color::white()).get());
    core::Ref<ui::TextField> field = ui::TextField::textFieldWithFrame(gfx::makeRect(16, 42, 248, 30));
    field->setBorderStyle(ui::TextBorderStyle::RoundedRect);
    field->setPlaceholder("Your name");
    field->setReturnKeyType(ui::ReturnKeyType::Done);
    panel->addSubview(field.get());
    core::Ref<ui::TextView> notes = ui::TextView::textViewWithFrame(gfx::makeRect(16, 80, 248, 56));
    notes->setText("A text view\nwith two lines");
    notes->setFont(gfx::SystemFont::systemFontOfSize(14).get());
    panel->addSubview(notes.get());
    core::Ref<ui::Switch> toggle = ui::Switch::switchWithFrame(gfx::makeRect(16, 146, 0, 0));
    toggle->setOn(true);
    panel->addSubview(toggle.get());
    core::Ref<ui::SegmentedControl> segments =
        ui::SegmentedControl::segmentedControlWithItems({"One", "Two", "Three"});
    segments->setSegmentedControlStyle(ui::SegmentedControlStyle::Bar);
    segments->setFrame(gfx::makeRect(120, 144, 144, 30));
    segments->setSelectedSegmentIndex(1);
    panel->addSubview(segments.get());
    core::Ref<ui::ActivityIndicator> spinner =
        ui::ActivityIndicator::indicatorWithStyle(ui::ActivityIndicatorStyle::WhiteLarge);
    spinner->setCenter({140, 204});
    spinner->startAnimating();
    panel->addSubview(spinner.get());
    window->addSubview(panel.get());
    host.shows(panel.get());
    field->becomeFirstResponder();
}

// In for 0.25 s, shown for 2 s, out for 0.5 s, again every 3 s.
void showBanner(UiHost& host, ui::Window* window) {
    core::Ref<ui::View> banner = ui::View::viewWithFrame(gfx::makeRect(10, -60, 300, 50));
    banner->setBackgroundColor(ui::Color::colorWithRed(0.1f, 0.15f, 0.4f, 0.9f));
    banner->addSubview(
        label(gfx::makeRect(12, 14, 276, 22), "Achievement: First Kilometre", 15, gfx::Color::white()).get());
    window->addSubview(banner.get());
    host.shows(banner.get());
    auto slide = [b = core::Weak<ui::View>(banner)](bool in) {
        core::Ref<ui::View> v = b.lock();
        if (!v) return;
        ui::ViewAnimation::beginAnimations(in ? "BannerIn" : "BannerOut", nullptr);
        ui::ViewAnimation::setAnimationDuration(in ? 0.25 : 0.5);
        ui::ViewAnimation::setAnimationCurve(in ? ui::AnimationCurve::EaseOut : ui::AnimationCurve::EaseIn);
        v->setCenter({160, in ? 35.0f : -35.0f});
        ui::ViewAnimation::commitAnimations();
    };
    slide(true);
    int quarter = 0;
    host.repeat(0.25, [slide, quarter](core::Timer*) mutable {
        quarter = (quarter + 1) % 12;
        if (quarter == 9) slide(false);
        if (quarter == 0) slide(true);
    });
}

}  // namespace

void registerUiScenes(SceneRegistry& registry) {
    registry.add("ui-alert", "the pause alert over the test pattern", [] { return sceneWithUi(showAlert); });
    registry.add("ui-form", "a sign-in form with text fields and a button over the test pattern",
                 [] { return sceneWithUi(showForm); });
    registry.add("ui-controls",
                 "a field with the on-screen keyboard, a text view, a switch, segments and a spinner",
                 [] { return sceneWithUi(showControls); });
    registry.add("ui-banner", "a banner sliding in and out at the top over the test pattern",
                 [] { return sceneWithUi(showBanner); });
}

}  // namespace app
