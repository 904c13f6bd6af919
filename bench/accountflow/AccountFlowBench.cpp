// The first-run screens beside a plain baseline, one row per screen (the
// approval, the new account, the existing account and linking the social
// networks): main-thread time from loading the screen by name through the
// controller loader (its controller and view made, its texts set as it
// appears) to its first composed frame in a 320 × 480 headless window,
// against making the same view tree in code with plain views (the same
// classes, frames, colours, fonts and texts, read once from the loaded
// screen outside the timing) and composing the same frame. Taking the
// screen down again is outside the timing on both sides.
// Each side witnesses its work (bench::witnessWork): the views of the tree
// it showed in the frames it composed. The program prints both times and
// their ratios (goal: at most 2).
#include <benchmark/benchmark.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "bench/common/BenchSupport.h"
#include "bench/common/PageBenchStage.h"
#include "bench/common/UiWitnesses.h"
#include "online/pages/OFPages.h"
#include "online/pages/account/OFAccountFlow.h"
#include "online/pages/account/OFExistingAccountController.h"
#include "online/pages/account/OFLinkSocialNetworksController.h"
#include "online/pages/account/OFNewAccountController.h"
#include "online/pages/account/OFUserRuzezApprovalController.h"
#include "online/pages/samples/OFDashboardSamples.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/Switch.h"
#include "platform/ui/images/ImageView.h"
#include "platform/ui/text/TextField.h"

namespace {

constexpr const char* kGameName = "Varnotrek";

// ---- the screens

struct Screen {
    const char* name;                                     // the loader's name
    std::function<core::Ref<ui::ViewController>()> load;  // loaded and told what it shows
};

template <class Page>
core::Ref<Page> loadNamed(const char* name) {
    core::Ref<Page> page = OFPages::load<Page>(name);
    if (page) page->setApplicationName(kGameName);
    return page;
}

core::Ref<OFUser> samplePlayer() {
    return OFDashboardSamples::bannerPlayer(4213, "Ann Rally", 1250, kGameName, true);
}

const Screen kScreens[] = {
    {"UserRuzezApproval", [] { return loadNamed<OFUserRuzezApprovalController>("UserRuzezApproval"); }},
    {"NewAccount",
     [] {
         core::Ref<OFNewAccountController> page = loadNamed<OFNewAccountController>("NewAccount");
         if (page) page->setAccountUser(samplePlayer().get());
         return page;
     }},
    {"ExistingAccount",
     [] {
         core::Ref<OFExistingAccountController> page =
             loadNamed<OFExistingAccountController>("ExistingAccount");
         if (page) page->setAccountUser(samplePlayer().get());
         return page;
     }},
    {"LinkSocialNetworks", [] { return loadNamed<OFLinkSocialNetworksController>("LinkSocialNetworks"); }},
};

// ---- the same tree in code

// What a plain view needs to look like one of the screen's views.
struct Sketch {
    enum class Kind { View, Label, Button, Field, Switch, Image } kind = Kind::View;
    gfx::Rect frame;
    std::optional<ui::Color> background;
    bool hidden = false;
    uint32_t autoresizing = 0;
    std::string text, placeholder;
    core::Ref<gfx::SystemFont> font;
    std::optional<gfx::Color> textColor;
    gfx::TextAlignment alignment = gfx::TextAlignment::Left;
    int32_t lines = 1;
    bool secure = false, on = false;
    ui::TextBorderStyle border = ui::TextBorderStyle::None;
    core::Ref<ui::Image> image;
    std::vector<Sketch> children;
};

Sketch sketchOf(ui::View& view) {
    Sketch sketch;
    sketch.frame = view.frame();
    sketch.background = view.backgroundColor();
    sketch.hidden = view.isHidden();
    sketch.autoresizing = view.autoresizingMask();
    if (auto* label = dynamic_cast<ui::Label*>(&view)) {
        sketch.kind = Sketch::Kind::Label;
        sketch.text = label->text();
        sketch.font = core::keepAlive(label->font());
        sketch.textColor = label->textColor();
        sketch.alignment = label->textAlignment();
        sketch.lines = label->numberOfLines();
        return sketch;
    }
    if (auto* button = dynamic_cast<ui::Button*>(&view)) {
        sketch.kind = Sketch::Kind::Button;
        sketch.text = button->titleForState(ui::ControlStateBit::Normal).value_or("");
        sketch.textColor = button->titleColorForState(ui::ControlStateBit::Normal);
        sketch.font = core::keepAlive(button->titleLabel()->font());
        return sketch;  // its title label is its own
    }
    if (auto* field = dynamic_cast<ui::TextField*>(&view)) {
        sketch.kind = Sketch::Kind::Field;
        sketch.text = field->text();
        sketch.placeholder = field->placeholder();
        sketch.secure = field->isSecureTextEntry();
        sketch.border = field->borderStyle();
        return sketch;
    }
    if (auto* toggle = dynamic_cast<ui::Switch*>(&view)) {
        sketch.kind = Sketch::Kind::Switch;
        sketch.on = toggle->isOn();
        return sketch;
    }
    if (auto* picture = dynamic_cast<ui::ImageView*>(&view)) {
        sketch.kind = Sketch::Kind::Image;
        sketch.image = core::keepAlive(picture->image());
    }
    for (ui::View* child : view.subviews()) sketch.children.push_back(sketchOf(*child));
    return sketch;
}

core::Ref<ui::View> makeFrom(const Sketch& sketch) {
    core::Ref<ui::View> made;
    switch (sketch.kind) {
        case Sketch::Kind::Label: {
            core::Ref<ui::Label> label = ui::Label::labelWithFrame(sketch.frame);
            label->setFont(sketch.font.get());
            if (sketch.textColor) label->setTextColor(*sketch.textColor);
            label->setTextAlignment(sketch.alignment);
            label->setNumberOfLines(sketch.lines);
            label->setText(sketch.text);
            made = label;
            break;
        }
        case Sketch::Kind::Button: {
            core::Ref<ui::Button> button = ui::Button::buttonWithType(ui::ButtonType::Custom);
            button->setFrame(sketch.frame);
            button->setTitle(sketch.text, ui::ControlStateBit::Normal);
            if (sketch.textColor) button->setTitleColor(*sketch.textColor, ui::ControlStateBit::Normal);
            button->titleLabel()->setFont(sketch.font.get());
            made = button;
            break;
        }
        case Sketch::Kind::Field: {
            core::Ref<ui::TextField> field = ui::TextField::textFieldWithFrame(sketch.frame);
            field->setPlaceholder(sketch.placeholder);
            field->setSecureTextEntry(sketch.secure);
            field->setBorderStyle(sketch.border);
            field->setText(sketch.text);
            made = field;
            break;
        }
        case Sketch::Kind::Switch: {
            core::Ref<ui::Switch> toggle = ui::Switch::switchWithFrame(sketch.frame);
            toggle->setOn(sketch.on);
            made = toggle;
            break;
        }
        case Sketch::Kind::Image: {
            core::Ref<ui::ImageView> picture = ui::ImageView::imageViewWithFrame(sketch.frame);
            picture->setImage(sketch.image.get());
            made = picture;
            break;
        }
        case Sketch::Kind::View:
            made = ui::View::viewWithFrame(sketch.frame);
            break;
    }
    made->setBackgroundColor(sketch.background);
    made->setHidden(sketch.hidden);
    made->setAutoresizingMask(sketch.autoresizing);
    for (const Sketch& child : sketch.children) made->addSubview(makeFrom(child).get());
    return made;
}

// ---- the runs

bench::PageBenchStage& stage() {
    return bench::PageBenchStage::shared();
}

// The screen's view in the window, laid out and composed.
void compose(bench::PageBenchStage& s, ui::View& view) {
    s.window->addSubview(&view);
    view.layoutIfNeeded();
    s.driver.frame();
}

void Loaded(benchmark::State& state, const Screen& screen) {
    bench::PageBenchStage& s = stage();
    double viewsShown = 0;
    const bench::ComposedFrames frames;
    for (auto _ : state) {
        core::Ref<ui::ViewController> page = screen.load();
        if (!page) {
            state.SkipWithError("the screen did not load");
            return;
        }
        ui::View* view = page->view();  // loaded before it appears, as a stack does
        page->viewWillAppear(false);
        compose(s, *view);
        page->viewDidAppear(false);
        state.PauseTiming();
        viewsShown += double(bench::viewsInTree(*page->view()));
        page->view()->removeFromSuperview();
        page = nullptr;
        state.ResumeTiming();
    }
    bench::witnessWork(state, frames.total() > 0 ? viewsShown : 0);
}

void InCode(benchmark::State& state, const Screen& screen) {
    bench::PageBenchStage& s = stage();
    core::Ref<ui::ViewController> shown = screen.load();
    if (!shown) {
        state.SkipWithError("the screen did not load");
        return;
    }
    ui::View* shownView = shown->view();
    shown->viewWillAppear(false);
    const Sketch sketch = sketchOf(*shownView);
    shown = nullptr;
    double viewsShown = 0;
    const bench::ComposedFrames frames;
    for (auto _ : state) {
        core::Ref<ui::View> view = makeFrom(sketch);
        compose(s, *view);
        state.PauseTiming();
        viewsShown += double(bench::viewsInTree(*view));
        view->removeFromSuperview();
        view = nullptr;
        state.ResumeTiming();
    }
    bench::witnessWork(state, frames.total() > 0 ? viewsShown : 0);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<bench::Row> rows;
    for (const Screen& screen : kScreens) {
        const std::string loaded = std::string("Loaded/") + screen.name;
        const std::string inCode = std::string("InCode/") + screen.name;
        benchmark::RegisterBenchmark(loaded.c_str(), Loaded, screen)->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(inCode.c_str(), InCode, screen)->Unit(benchmark::kMicrosecond);
        rows.push_back({std::string(screen.name) + ": load to frame", loaded, inCode});
    }
    return bench::runWithRatios(argc, argv, rows,
                                "(320 x 480 headless; compositor frame, main thread, real time)");
}
