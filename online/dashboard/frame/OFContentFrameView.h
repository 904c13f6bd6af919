#pragma once
// The border drawn round every dashboard page (and round the banner strip
// and the first-run flow's backgrounds): an image view of the stretched
// bundle picture "OFContentFrameBorder.png", or "OFContentFrameBorderRound.png"
// with rounded corners (25-point caps), taking no touches. Made in code or
// from an interface file ("ContentFrame"), it starts with rounded corners on
// a large screen only. getContentInsets is the room inside the border that
// framed content keeps free: 8 at the top, 6 at the sides, 8 at the bottom
// (0 on a large screen, where the frame runs on below the screen's edge).
// Main thread only.
#include "platform/ui/images/ImageView.h"
#include "platform/ui/layout/ClassRegistry.h"

// Insets in points, in the order the shell names them.
struct OFEdgeInsets {
    float top = 0, left = 0, bottom = 0, right = 0;
    bool operator==(const OFEdgeInsets&) const = default;
};

class OFContentFrameView : public ui::ImageView {
public:
    static constexpr int kFrameCap = 25;
    static constexpr const char* kSquarePicture = "OFContentFrameBorder.png";
    static constexpr const char* kRoundPicture = "OFContentFrameBorderRound.png";

    static core::Ref<OFContentFrameView> viewWithFrame(const gfx::Rect& frame);
    static void registerClasses(ui::ClassRegistry& registry);
    static OFEdgeInsets getContentInsets();

    bool initWithFrame(const gfx::Rect& frame) override;
    bool initWithCoder(ui::Coder& coder) override;

    bool roundedCorners() const { return m_roundedCorners; }
    void setRoundedCorners(bool rounded);
    // Shows `picture` stretched over the view (25-point caps); null clears.
    void setFrameImage(ui::Image* picture);

protected:
    OFContentFrameView() = default;

private:
    void setUp();

    bool m_roundedCorners = false;
};
