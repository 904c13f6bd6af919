#pragma once
// The colour and opacity of a node whose opacity may premultiply its colour
// (the atlas node and the sprite): the state behind their CCRGBAProtocol.
//
// When opacity modifies RGB (textures with premultiplied alpha), the colour
// drawn is the colour set scaled by opacity / 255, and color() still reports
// the colour set; otherwise both are the colour set. Changing the mode keeps
// the reported colour. A plain value: no ownership, no threads of its own.
#include <cstdint>

#include "engine/nodes/ccTypes.h"

class CCRGBAState {
public:
    // White, opaque, opacity modifying RGB: the state after a node's init.
    void reset() {
        opacity_ = 255;
        opacityModifiesRGB_ = true;
        drawn_ = set_ = ccc3(255, 255, 255);
    }

    // The colour last set (what CCRGBAProtocol::color() reports).
    ccColor3B color() const { return opacityModifiesRGB_ ? set_ : drawn_; }
    // The colour to draw with (premultiplied when opacity modifies RGB).
    ccColor3B drawnColor() const { return drawn_; }
    // The drawn colour with the opacity as alpha.
    ccColor4B drawnColor4() const { return ccColor4B{drawn_.r, drawn_.g, drawn_.b, opacity_}; }
    uint8_t opacity() const { return opacity_; }
    bool opacityModifiesRGB() const { return opacityModifiesRGB_; }

    void setColor(ccColor3B color) {
        drawn_ = set_ = color;
        if (opacityModifiesRGB_) drawn_ = ccColorTimesOpacity(color, opacity_);
    }
    void setOpacity(uint8_t opacity) {
        opacity_ = opacity;
        if (opacityModifiesRGB_) setColor(set_);
    }
    // Switches the mode, keeping the reported colour.
    void setOpacityModifyRGB(bool modify) {
        const ccColor3B kept = color();
        opacityModifiesRGB_ = modify;
        setColor(kept);
    }
    // Switches the mode alone, the colours as they are (the atlas node when
    // its texture changes).
    void setOpacityModifyRGBOnly(bool modify) { opacityModifiesRGB_ = modify; }

private:
    uint8_t opacity_ = 0;
    ccColor3B drawn_;
    ccColor3B set_;
    bool opacityModifiesRGB_ = false;
};
