// Scroll layers (ScrollLayer.h): a table drawn through its layer shows,
// after every change and every scroll step, exactly the pixels of its tree
// drawn directly (Driver::pixelsUnlikeAWholeRedraw: a snapshot never uses a
// layer), and draws into the layer only the rows that changed or came into
// view. Each case runs for a table with a background of its own and for a
// clear table over the window's colour with clear rows; a clear table over
// more than one colour uses the layer only while opaque rows cover it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/gfx/Image.h"
#include "platform/gfx/testing/AssetMaker.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/images/ImageView.h"
#include "platform/ui/render/Compositor.h"
#include "platform/ui/tables/TableView.h"
#include "platform/ui/testing/Driver.h"
#include "platform/ui/views/Window.h"

using core::Ref;
using gfx::makeRect;
using ui::Color;
using ui::IndexPath;
using ui::TableView;
using ui::TableViewCell;

namespace {

class Rows : public core::Object, public ui::TableViewDataSource {
public:
    int tableViewNumberOfRowsInSection(TableView*, int) override { return int(texts.size()); }
    Ref<TableViewCell> tableViewCellForRowAtIndexPath(TableView* table, const IndexPath& p) override {
        Ref<TableViewCell> cell = table->dequeueReusableCellWithIdentifier("row");
        if (!cell) {
            cell = TableViewCell::cellWithStyle(ui::TableViewCellStyle::Default, "row");
            if (clearRows) cell->setBackgroundColor(Color::clearColor());
        }
        cell->textLabel()->setText(texts[size_t(p.row)]);
        return cell;
    }
    std::vector<std::string> texts;
    bool clearRows = false;
};

class ScrollLayers : public ::testing::Test {
protected:
    ScrollLayers() {
        window_ = ui::Window::windowWithFrame(makeRect(0, 0, 320, 480));
        window_->setBackgroundColor(Color::colorWithRed(0.2f, 0.3f, 0.4f, 1));
        window_->makeKeyAndVisible();
        const assets::Bytes red = assets::solid(30, 30, {200, 40, 40, 255});
        picture_ = ui::Image::withImage(gfx::Image::imageWithRGBA(red.data(), 30, 30).get());
    }
    // A table of `rows` rows filling the window; with `clear`, it and (with
    // `clearRows`) its rows have no background of their own.
    void makeTable(int rows, bool clear, bool clearRows) {
        if (table_) table_->removeFromSuperview();
        rows_ = Ref<Rows>(new Rows);
        rows_->clearRows = clearRows;
        for (int i = 0; i < rows; ++i) rows_->texts.push_back("Row " + std::to_string(i));
        table_ = TableView::tableViewWithFrame(makeRect(0, 0, 320, 480), ui::TableViewStyle::Plain);
        if (clear) table_->setBackgroundColor(Color::clearColor());
        table_->setDataSource(rows_.get());
        window_->addSubview(table_.get());
        ui_.frame();
    }
    TableViewCell* cellAt(int row) { return table_->cellForRowAtIndexPath({0, row}); }
    // Composes a frame; the rows it drew into layers.
    uint64_t frameDrawing() {
        const uint64_t before = ui_.compositor().scrollLayerRowsDrawn();
        ui_.frame();
        return ui_.compositor().scrollLayerRowsDrawn() - before;
    }

    ui::testing::Driver ui_;
    Ref<ui::Window> window_;
    Ref<ui::Image> picture_;
    Ref<Rows> rows_;
    Ref<TableView> table_;
};

// A table partly below the screen: its layer's viewport holds rows whose
// views the screen does not show and the compositor keeps no store for. As
// the table moves up into the screen (a page sliding, not a scroll), those
// rows get their stores and are drawn into the layer: never a blank row.
TEST_F(ScrollLayers, RowsBelowTheScreenAreDrawnIntoTheLayerWhenTheTableMovesUpOverThem) {
    for (const bool clear : {false, true}) {
        SCOPED_TRACE(clear ? "clear" : "own background");
        makeTable(40, clear, clear);
        table_->setFrame(makeRect(0, 300, 320, 480));
        ui_.frame();
        EXPECT_EQ(ui_.compositor().scrollLayersShown(), 1u);
        for (float top = 300; top >= 0; top -= 25) {
            table_->setFrame(makeRect(0, top, 320, 480));
            ui_.frame();
            ASSERT_EQ(ui_.pixelsUnlikeAWholeRedraw(*window_), 0u) << "at " << top;
        }
    }
}

TEST_F(ScrollLayers, AChangedRowRedrawsItsBandAndEveryChangeMatchesAWholeRedraw) {
    struct Change {
        const char* what;
        std::function<void()> make;
        uint64_t mostRows;  // drawn into the layer by the change's frame
    };
    const uint64_t row = 44, viewport = 480;
    const Change changes[] = {
        {"a row's text", [&] { cellAt(2)->textLabel()->setText("Changed text"); }, row},
        {"a picture arriving", [&] { cellAt(4)->imageView()->setImage(picture_.get()); }, row},
        {"a selection",
         [&] {
             table_->selectRowAtIndexPath({0, 5}, false, ui::TableViewScrollPosition::None);
         },
         row},
        {"a reload",
         [&] {
             for (std::string& text : rows_->texts) text += "!";
             table_->reloadData();
         },
         viewport},
        {"an insert",
         [&] {
             rows_->texts.insert(rows_->texts.begin() + 3, "Inserted");
             table_->insertRowsAtIndexPaths({{0, 3}}, false);
         },
         viewport},
        {"a delete",
         [&] {
             rows_->texts.erase(rows_->texts.begin() + 1);
             table_->deleteRowsAtIndexPaths({{0, 1}}, false);
         },
         viewport},
        {"a smaller table", [&] { table_->setFrame(makeRect(0, 0, 320, 400)); }, viewport},
        {"a larger one again", [&] { table_->setFrame(makeRect(0, 0, 320, 480)); }, viewport},
    };
    for (bool clear : {false, true}) {
        makeTable(60, clear, clear);
        for (const Change& change : changes) {
            SCOPED_TRACE(std::string(change.what) + (clear ? ", clear table" : ", white table"));
            change.make();
            const uint64_t drawn = frameDrawing();
            EXPECT_EQ(ui_.compositor().scrollLayersShown(), 1u);
            EXPECT_EQ(ui_.pixelsUnlikeAWholeRedraw(*window_), 0u);
            EXPECT_GT(drawn, 0u);
            EXPECT_LE(drawn, change.mostRows);
            EXPECT_EQ(frameDrawing(), 0u);  // nothing changed since
        }
    }
}

TEST_F(ScrollLayers, AnimatedInsertsAndDeletesMatchAWholeRedrawEveryFrame) {
    for (bool clear : {false, true}) {
        SCOPED_TRACE(clear ? "clear table" : "white table");
        makeTable(40, clear, clear);
        rows_->texts.insert(rows_->texts.begin() + 2, "Fading in");
        table_->insertRowsAtIndexPaths({{0, 2}}, true);
        for (int i = 0; i < 24; ++i) {
            ui_.advance(1.0 / 60);
            EXPECT_EQ(ui_.pixelsUnlikeAWholeRedraw(*window_), 0u) << "insert, frame " << i;
        }
        rows_->texts.erase(rows_->texts.begin() + 4);
        table_->deleteRowsAtIndexPaths({{0, 4}}, true);
        for (int i = 0; i < 24; ++i) {
            ui_.advance(1.0 / 60);
            EXPECT_EQ(ui_.pixelsUnlikeAWholeRedraw(*window_), 0u) << "delete, frame " << i;
        }
        EXPECT_EQ(ui_.compositor().scrollLayersShown(), 1u);
    }
}

TEST_F(ScrollLayers, ScrollingBothWaysAndJumpingMatchesAWholeRedrawAndDrawsOnlyWhatCameIntoView) {
    for (bool clear : {false, true}) {
        SCOPED_TRACE(clear ? "clear table" : "white table");
        makeTable(400, clear, clear);
        cellAt(1)->imageView()->setImage(picture_.get());
        ui_.frame();
        float y = 0;
        const auto scrollTo = [&](float to) {
            y = to;
            table_->setContentOffset({0, y});
            return frameDrawing();
        };
        for (int i = 0; i < 40; ++i) {  // down, 7 points a frame
            const uint64_t drawn = scrollTo(y + 7);
            EXPECT_LE(drawn, 7u + 16u) << "down to " << y;  // the rows exposed (bands join 16 apart)
            ASSERT_EQ(ui_.pixelsUnlikeAWholeRedraw(*window_), 0u) << "down to " << y;
        }
        for (int i = 0; i < 30; ++i) {  // up, 5 points a frame
            const uint64_t drawn = scrollTo(y - 5);
            EXPECT_LE(drawn, 5u + 16u) << "up to " << y;
            ASSERT_EQ(ui_.pixelsUnlikeAWholeRedraw(*window_), 0u) << "up to " << y;
        }
        for (float to : {5000.0f, 4700.0f, 100.0f, table_->maximumContentOffset().y, 60.0f}) {
            scrollTo(to);  // jumps beyond what the layer holds, and one within it
            ASSERT_EQ(ui_.pixelsUnlikeAWholeRedraw(*window_), 0u) << "jump to " << to;
            EXPECT_EQ(ui_.compositor().scrollLayersShown(), 1u);
        }
        scrollTo(60.5f);  // between pixels: the rows are drawn directly
        EXPECT_EQ(ui_.compositor().scrollLayersShown(), 0u);
        EXPECT_EQ(ui_.pixelsUnlikeAWholeRedraw(*window_), 0u);
        scrollTo(61);  // and the layer, not kept up meanwhile, is drawn anew
        EXPECT_EQ(ui_.compositor().scrollLayersShown(), 1u);
        EXPECT_EQ(ui_.pixelsUnlikeAWholeRedraw(*window_), 0u);
    }
}

// The ring is a screen and a half tall (480 + 240 rows here): every 720
// rows scrolled, the viewport wraps round it and the rows are placed
// through the ring's next period, which rounds a row at a fraction of a
// pixel (a label centred in its row, a row height that is not whole)
// otherwise. A wrap draws only the rows that came into view, and shows
// what a layer drawn anew shows; rows on whole pixels also match a whole
// redraw. (Rows at fractions of a pixel are placed with other rounding in
// the ring than on the screen, so a few of their edge pixels may differ
// from one.)
TEST_F(ScrollLayers, ScrollingAcrossTheRingsWrapDrawsOnlyTheRowsThatEntered) {
    constexpr int kRing = 720;
    struct Case {
        const char* what;
        float rowHeight;
        bool clear;
    };
    const Case cases[] = {
        {"whole rows, white table", 44, false},
        {"whole rows, clear table", 44, true},
        {"rows at fractions of a pixel, white table", 37.3f, false},
        {"rows at fractions of a pixel, clear table", 37.3f, true},
    };
    // The screen's pixels unlike those of the same frame through a layer
    // drawn anew (one frame without layers lets it go).
    const auto pixelsUnlikeALayerDrawnAnew = [&] {
        const std::vector<uint8_t> shown = ui_.image().topDown();
        ui_.compositor().setScrollLayersEnabled(false);
        ui_.frame();
        ui_.compositor().setScrollLayersEnabled(true);
        ui_.frame();
        EXPECT_EQ(ui_.compositor().scrollLayersShown(), 1u);
        const std::vector<uint8_t> anew = ui_.image().topDown();
        size_t differing = 0;
        for (size_t i = 0; i + 4 <= std::min(shown.size(), anew.size()); i += 4)
            differing += !std::equal(&shown[i], &shown[i] + 4, &anew[i]);
        return shown.size() == anew.size() ? differing : ~size_t(0);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        makeTable(400, c.clear, c.clear);
        table_->setRowHeight(c.rowHeight);
        ui_.frame();
        int y = 0, wraps = 0;
        const auto scrollBy = [&](int step) {
            const int from = y;
            y += step;
            table_->setContentOffset({0, float(y)});
            const uint64_t drawn = frameDrawing();
            const bool wrapped = from / kRing != y / kRing;
            wraps += wrapped;
            EXPECT_LE(drawn, uint64_t(std::abs(step)) + 16u)  // the rows exposed (bands join 16 apart)
                << (wrapped ? "wrapping" : "scrolling") << " from " << from << " to " << y;
            if (!wrapped && y % 70 != 0) return;
            if (c.rowHeight == std::floor(c.rowHeight)) {
                EXPECT_EQ(ui_.pixelsUnlikeAWholeRedraw(*window_), 0u) << "at " << y;
            }
            EXPECT_EQ(pixelsUnlikeALayerDrawnAnew(), 0u) << "at " << y;
        };
        while (y < 3 * kRing + 100) scrollBy(7);
        while (y > 2 * kRing - 100) scrollBy(-5);
        EXPECT_EQ(wraps, 5) << "three wraps down, two up";
    }
}

// A framed page: two translucent backgrounds over the whole window under a
// table. A whole frame draws them; a scroll frame redraws only the table's
// box, where the layer covers them, so the renderer is given them collapsed,
// and the pixels are those of a whole redraw.
TEST_F(ScrollLayers, ScrollFramesLeaveOutTheBackgroundsTheLayerCovers) {
    const ui::Color tint = Color::colorWithRed(0.2f, 0.6f, 0.9f, 0.5f);
    std::vector<Ref<ui::View>> backgrounds;
    for (int i = 0; i < 2; ++i) {
        backgrounds.push_back(ui::View::viewWithFrame(makeRect(0, 0, 320, 480)));
        backgrounds.back()->setBackgroundColor(tint);
        window_->addSubview(backgrounds.back().get());
    }
    makeTable(60, false, false);
    table_->setFrame(makeRect(0, 40, 320, 400));
    uint8_t tinted[4];
    ui::premultiply(0.2f, 0.6f, 0.9f, 0.5f, tinted);
    // The tinted quads of the frame's list, and how many of them have an area.
    const auto tintedQuads = [&](size_t* withArea) {
        const ui::DrawList& list = ui_.compositor().drawList();
        size_t count = 0;
        *withArea = 0;
        for (const ui::DrawRun& run : list.runs()) {
            if (run.kind != ui::DrawRun::Kind::Triangles || run.texture) continue;
            for (uint32_t at = run.first; at < run.first + run.count; at += 6) {
                const ui::DrawVertex* q = &list.vertices()[at];
                if (!std::equal(tinted, tinted + 4, &q->r)) continue;
                ++count;
                if (q[0].x != q[4].x && q[0].y != q[4].y) ++*withArea;
            }
        }
        return count;
    };
    ui_.compositor().setScrollLayersEnabled(true);  // the next frame is drawn whole
    ui_.frame();
    size_t withArea = 0;
    EXPECT_EQ(tintedQuads(&withArea), 2u);
    EXPECT_EQ(withArea, 2u) << "a whole frame shows them";
    for (float y = 7; y < 80; y += 7) {
        SCOPED_TRACE("scrolled to " + std::to_string(y));
        table_->setContentOffset({0, y});
        ui_.frame();
        EXPECT_EQ(ui_.compositor().scrollLayersShown(), 1u);
        EXPECT_EQ(tintedQuads(&withArea), 2u);
        EXPECT_EQ(withArea, 0u) << "the layer covers them where the frame is redrawn";
        EXPECT_EQ(ui_.pixelsUnlikeAWholeRedraw(*window_), 0u);
    }
}

TEST_F(ScrollLayers, OverMoreThanOneColourOnlyRowsCoveringTheViewOpaquelyUseTheLayer) {
    // A picture under part of a clear table: the layer cannot hold what is
    // under the rows, so clear rows are drawn as any view; opaque rows
    // covering the whole view hide it, and use the layer until the list's
    // end shows what is under it.
    Ref<ui::ImageView> under = ui::ImageView::imageViewWithImage(picture_.get());
    under->setFrame(makeRect(0, 100, 100, 100));
    window_->addSubview(under.get());
    makeTable(60, true, true);
    table_->setContentOffset({0, 14});
    ui_.frame();
    EXPECT_EQ(ui_.compositor().scrollLayersShown(), 0u);
    EXPECT_EQ(ui_.pixelsUnlikeAWholeRedraw(*window_), 0u);

    makeTable(30, true, false);
    float y = 0;
    for (int i = 0; i < 40; ++i) {
        y += 7;
        table_->setContentOffset({0, y});
        ui_.frame();
        ASSERT_EQ(ui_.pixelsUnlikeAWholeRedraw(*window_), 0u) << "down to " << y;
        EXPECT_EQ(ui_.compositor().scrollLayersShown(), 1u) << "down to " << y;
    }
    table_->setContentOffset({0, table_->maximumContentOffset().y + 40});  // past the end: the picture shows
    ui_.frame();
    EXPECT_EQ(ui_.compositor().scrollLayersShown(), 0u);
    EXPECT_EQ(ui_.pixelsUnlikeAWholeRedraw(*window_), 0u);
    table_->setContentOffset({0, 100});
    ui_.frame();
    EXPECT_EQ(ui_.compositor().scrollLayersShown(), 1u);
    EXPECT_EQ(ui_.pixelsUnlikeAWholeRedraw(*window_), 0u);
}

}  // namespace
