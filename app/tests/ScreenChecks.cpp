/*
 * Measures how well the labels on a composed screen stand out, and lists the pages and texts seen
 * on it. The contrast check gathers the seen labels, reads their pixels from the current frame,
 * hides the labels, draws again and compares the two readings pixel by pixel. Pixels that changed
 * belong to the text, and the second reading gives the background for the luminance ratio. The
 * gathering walks all go through eachSeenViewOnScreen, so the checks agree on what counts as seen.
 */
#include "app/tests/ScreenChecks.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "app/LayoutChecks.h"
#include "platform/core/Format.h"
#include "platform/ui/alerts/ModalSheet.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/navigation/ViewController.h"

namespace scenechecks {
namespace {

using app::layout::drawnTextRect;
using app::layout::eachSeenViewOnScreen;
using app::layout::named;
using app::layout::textLabel;

// Share of a text's pixels that must give the contrast against what is
// behind them (the rest may fall on a rim or an outline it crosses).
constexpr double kReadableShare = 0.8;
// Channel levels a text's pixel differs by from the frame without it.
constexpr int kDrawnLevels = 8;

double linearChannel(float c) {
    // Clamping first keeps a channel outside 0 to 1 from giving a luminance beyond black or white.
    // A channel of 0.5 takes the power branch and gives about 0.214.
    const double v = std::clamp(double(c), 0.0, 1.0);
    return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

gfx::Color fromRgba(uint32_t rgba) {
    // Red sits in the top byte and alpha in the lowest. The alpha is dropped, as the composed
    // frame is taken as opaque.
    return {float((rgba >> 24) & 0xFF) / 255.f, float((rgba >> 16) & 0xFF) / 255.f,
            float((rgba >> 8) & 0xFF) / 255.f, 1.f};
}

bool differs(uint32_t a, uint32_t b) {
    // Starting at 8 skips the alpha byte. One channel more than kDrawnLevels apart is enough; a
    // difference of exactly 8 still counts as unchanged.
    for (int shift = 8; shift < 32; shift += 8)
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > kDrawnLevels) return true;
    return false;
}

gfx::Color blended(const gfx::Color& over, float alpha, const gfx::Color& under) {
    const auto mix = [alpha](float a, float b) { return a * alpha + b * (1 - alpha); };
    return {mix(over.r, under.r), mix(over.g, under.g), mix(over.b, under.b), 1.f};
}

// The view's alpha times its ancestors'.
float effectiveAlpha(const ui::View& view) {
    float alpha = 1;
    for (const ui::View* v = &view; v; v = v->superview()) alpha *= v->alpha();
    return alpha;
}

}  // namespace

double relativeLuminance(const gfx::Color& colour) {
    // The weights add up to 1, so white gives 1 and black 0.
    return 0.2126 * linearChannel(colour.r) + 0.7152 * linearChannel(colour.g) +
           0.0722 * linearChannel(colour.b);
}

double contrastRatio(const gfx::Color& a, const gfx::Color& b) {
    const double la = relativeLuminance(a), lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

std::vector<std::string> unreadableTexts(const ui::Application& application, ui::testing::Driver& driver,
                                         gfx::Size screen) {
    struct Checked {
        ui::Label* label;
        gfx::Rect area;
        gfx::Color colour;
        float alpha;
    };
    std::vector<Checked> checked;
    // Null stands for no sheet being up, which lets labels of any window through the filter below.
    const ui::Window* sheets = ui::ModalSheet::sheets().empty() ? nullptr : ui::ModalSheet::sheetWindow();
    eachSeenViewOnScreen(application, [&](const ui::View& view) {
        const ui::Label* label = textLabel(view);
        if (!label || (sheets && view.window() != sheets)) return;
        const gfx::Rect area = drawnTextRect(*label, screen);
        if (area.isNull() || area.width() < 1 || area.height() < 1) return;
        const gfx::Color colour = label->currentTextColor();
        // The label is kept as non-const because it is hidden later. Its alpha is worked out here,
        // while the views are still as the player sees them.
        checked.push_back({const_cast<ui::Label*>(label), area, colour, colour.a * effectiveAlpha(*label)});
    });
    // The frame as shown, then again without the labels: the pixels that
    // change are the texts' own, and the second frame holds what is behind them.
    const auto pixelsOf = [&driver](const gfx::Rect& area) {
        std::vector<uint32_t> pixels;
        // Samples lie at pixel centres: an area from 10.3 to 12 across is read at 10.5 and 11.5.
        // The same area always gives the same order, so an index means the same pixel in both
        // readings.
        for (float y = std::floor(area.minY()) + 0.5f; y < area.maxY(); y += 1)
            for (float x = std::floor(area.minX()) + 0.5f; x < area.maxX(); x += 1)
                pixels.push_back(driver.pixel(x, y));
        return pixels;
    };
    std::vector<std::vector<uint32_t>> shown;
    // All areas are read before any label is hidden, as hiding and redrawing replaces the frame
    // they come from.
    for (const Checked& c : checked) shown.push_back(pixelsOf(c.area));
    // The labels are hidden together, so one frame serves for all of them and no checked text
    // counts as background to another.
    for (const Checked& c : checked) c.label->setHidden(true);
    driver.frame();
    std::vector<std::string> failures;
    for (size_t i = 0; i < checked.size(); ++i) {
        const Checked& c = checked[i];
        const std::vector<uint32_t> behind = pixelsOf(c.area);
        std::vector<double> ratios;
        for (size_t p = 0; p < behind.size() && p < shown[i].size(); ++p) {
            if (!differs(shown[i][p], behind[p])) continue;
            const gfx::Color under = fromRgba(behind[p]);
            // The ratio uses the text's nominal colour over the background, not the pixel as
            // shown, so the softened edges of glyphs do not count as low contrast.
            ratios.push_back(contrastRatio(blended(c.colour, c.alpha, under), under));
        }
        if (ratios.empty()) continue;  // nothing of it drawn: covered, or the overdraw check's case
        std::sort(ratios.begin(), ratios.end());
        // With the ratios in rising order, this skips about the lowest fifth. For 12 pixels the
        // index is 2, so the two worst may fail while the other ten must reach the minimum. The
        // index stays inside the list because empty lists were passed over above.
        const double ratio = ratios[size_t(double(ratios.size()) * (1 - kReadableShare))];
        if (ratio < kMinimumContrast)
            failures.push_back(core::format("%s: contrast %.2f:1 at %s", named(*c.label).c_str(), ratio,
                                            gfx::toString(c.area).c_str()));
    }
    // Only labels that were seen, and so not hidden, are in the list, so showing them all restores
    // the earlier state. The extra frame puts the texts back in the driver's image.
    for (const Checked& c : checked) c.label->setHidden(false);
    driver.frame();
    return failures;
}

std::vector<std::string> seenPages(const ui::Application& application) {
    std::vector<std::string> pages;
    eachSeenViewOnScreen(application, [&](const ui::View& view) {
        // A page is recognised by its root view, whose next responder is the controller. Comparing
        // the views keeps out others that merely lead to the same controller, and view() is asked
        // only once the view is loaded.
        auto* page = dynamic_cast<ui::ViewController*>(view.nextResponder());
        if (page && page->isViewLoaded() && page->view() == &view)
            pages.push_back(page->className() + " \"" + page->title() + "\"");
    });
    return pages;
}

std::vector<std::string> seenTexts(const ui::Application& application) {
    std::vector<std::string> texts;
    eachSeenViewOnScreen(application, [&](const ui::View& view) {
        if (const ui::Label* label = textLabel(view)) texts.push_back(label->text());
    });
    return texts;
}

std::string oneALine(const std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& line : lines) all += line + "\n";
    return all;
}

}  // namespace scenechecks
