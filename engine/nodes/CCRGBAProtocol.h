#pragma once
// The protocol of every node that can be tinted and faded (sprites, labels, colour layers, menus). The fade
// and tint actions reach their target through it.
#include <cstdint>

#include "engine/nodes/ccTypes.h"

// Mixed into core::Object subclasses; not an object of its own.
class CCRGBAProtocol {
public:
    virtual ccColor3B color() const = 0;
    virtual void setColor(ccColor3B color) = 0;
    virtual uint8_t opacity() const = 0;
    virtual void setOpacity(uint8_t opacity) = 0;

    // Optional: whether opacity also scales the colour (premultiplied alpha).
    virtual bool doesOpacityModifyRGB() const { return false; }
    virtual void setOpacityModifyRGB(bool) {}

protected:
    ~CCRGBAProtocol() = default;
};
