#pragma once
// Colours of the engine, and the protocol of every node that can be tinted
// and faded (sprites, labels, colour layers, menus). The fade and tint
// actions reach their target through it.
#include <cstdint>

// An RGB colour of three unsigned bytes.
struct ccColor3B {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;

    friend bool operator==(const ccColor3B&, const ccColor3B&) = default;
};

inline constexpr ccColor3B ccc3(uint8_t r, uint8_t g, uint8_t b) {
    return ccColor3B{r, g, b};
}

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
