#pragma once
// A table cell's background picture, stretched or tiled, clipped to rounded
// corners (radius 10) when the cell starts, ends or is alone in a grouped
// block. Edge styles: 0 the top corners, 1 the bottom corners, 2 all four,
// anything else none (the picture fills the rectangle).
//
// The setters mark the view for redrawing only when the value changes; a
// view without a picture draws nothing and keeps no backing store. Views
// showing the same picture, edge style and tiling at one size share one
// backing store (ui::SharedPicture): a reused cell moving to a row of the
// other stripe shows the other stripe's store without drawing anything.
// Main thread only.
#include <string>

#include "platform/ui/images/Image.h"
#include "platform/ui/render/SharedPicture.h"
#include "platform/ui/views/View.h"

class OFTableCellBackgroundView : public ui::View, public ui::SharedPicture {
public:
    static constexpr float kCornerRadius = 10;
    static constexpr int kEdgeTop = 0, kEdgeBottom = 1, kEdgeAll = 2, kEdgeNone = 3;

    // The picture is loaded by name from the bundle; an empty name: none.
    static core::Ref<OFTableCellBackgroundView> viewWithImageName(const gfx::Rect& frame,
                                                                  const std::string& imageName,
                                                                  int edgeStyle);
    // A zero frame, no picture, no rounded corners.
    static core::Ref<OFTableCellBackgroundView> defaultBackgroundView();

    ui::Image* image() const { return m_image.get(); }
    void setImage(ui::Image* image);
    int edgeStyle() const { return m_edgeStyle; }
    void setEdgeStyle(int style);
    bool tileImage() const { return m_tileImage; }
    void setTileImage(bool tile);

    void drawRect(const gfx::Rect& rect) override;
    // The picture with the edge style and tiling; none while the bounds do
    // not start at the origin (the picture would then depend on the view).
    std::optional<ui::SharedPictureKey> sharedPictureKey() const override;

protected:
    OFTableCellBackgroundView() = default;

private:
    core::Ref<ui::Image> m_image;
    int m_edgeStyle = kEdgeNone;
    bool m_tileImage = false;
};
