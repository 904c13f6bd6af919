#pragma once
// A row of segments, each a title or an image, of which one may be
// selected. A touch that ends inside a segment selects it and sends
// ValueChanged (only when the selection changed, unless momentary); a
// momentary control sends ValueChanged with the touched segment selected
// and then clears the selection, so selectedSegmentIndex() reads it only
// inside the action. Code that sets selectedSegmentIndex sends nothing.
//
// Segments share the width equally (a width set for a segment is kept and
// the rest share what is left). Styles: plain, bordered and bar (drawn
// smaller); the tint colours the selected segment.
// Threads: main thread only.
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/ui/controls/Control.h"
#include "platform/ui/images/Image.h"

namespace ui {

class Label;
class ImageView;

enum class SegmentedControlStyle : int { Plain = 0, Bordered = 1, Bar = 2, Bezeled = 7 };

class SegmentedControl : public Control {
public:
    static constexpr int32_t kNoSegment = -1;
    using Item = std::variant<std::string, core::Ref<Image>>;

    static core::Ref<SegmentedControl> segmentedControlWithItems(std::vector<Item> items);
    // 44 high (30 in the bar style) and 100 points per segment; no segment selected.
    bool initWithItems(std::vector<Item> items);
    bool initWithFrame(const gfx::Rect& frame) override;

    int32_t numberOfSegments() const { return int32_t(segments_.size()); }
    // Inserts at `index` (clamped); the selection follows its segment.
    void insertSegmentWithTitle(const std::string& title, int32_t index);
    void insertSegmentWithImage(Image* image, int32_t index);
    void removeSegmentAtIndex(int32_t index);
    void removeAllSegments();
    // Empty / null when the segment has none or the index is outside.
    std::string titleForSegmentAtIndex(int32_t index) const;
    void setTitle(const std::string& title, int32_t index);
    Image* imageForSegmentAtIndex(int32_t index) const;
    void setImage(Image* image, int32_t index);
    void setWidth(float width, int32_t index);
    void setEnabled(bool enabled, int32_t index);
    bool isEnabledForSegmentAtIndex(int32_t index) const;
    using Control::setEnabled;

    int32_t selectedSegmentIndex() const { return selected_; }
    // kNoSegment or a valid index; others are ignored.
    void setSelectedSegmentIndex(int32_t index);
    bool isMomentary() const { return momentary_; }
    void setMomentary(bool momentary) { momentary_ = momentary; }
    SegmentedControlStyle segmentedControlStyle() const { return style_; }
    void setSegmentedControlStyle(SegmentedControlStyle style);
    const std::optional<Color>& tintColor() const { return tint_; }
    void setTintColor(std::optional<Color> tint);

    // The segment under `point` (bounds coordinates), or kNoSegment.
    int32_t segmentAtPoint(gfx::Point point) const;
    // The segment's rectangle in the bounds.
    gfx::Rect segmentRect(int32_t index) const;

    void endTrackingWithTouch(Touch* touch, Event* event) override;
    void layoutSubviews() override;
    void drawRect(const gfx::Rect& rect) override;
    void describeForDump(DumpInfo& info) const override;

protected:
    SegmentedControl() = default;

private:
    struct Segment {
        Item item;
        float width = 0;  // 0: an equal share
        bool enabled = true;
        core::Ref<View> view;  // a label or an image view
    };
    void insert(Item item, int32_t index);
    void makeView(Segment& segment);
    void changed();

    std::vector<Segment> segments_;
    std::optional<Color> tint_;
    int32_t selected_ = kNoSegment;
    SegmentedControlStyle style_ = SegmentedControlStyle::Plain;
    bool momentary_ = false;
};

}  // namespace ui
