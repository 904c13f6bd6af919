#pragma once
// Layers: the nodes screens are built on. A layer covers the window and can
// receive touches and accelerometer readings.
//
//  CCLayer           registers with the touch dispatcher (standard delegate,
//                    priority 0, unless registerWithTouchDispatcher is
//                    overridden) and with the shared accelerometer while it is
//                    in the running scene and switched on for them.
//  CCColorLayer      a layer filled with one flat colour and opacity.
//  CCMultiplexLayer  several layers, of which exactly one is shown.
//
// A new layer has the anchor point (0.5, 0.5), the window size as content
// size and relative anchor point off: its position is its lower-left corner.
//
// Ownership: while registered the dispatcher retains the layer, so the
// unregistration when it leaves the running scene is what lets a removed
// layer go. The accelerometer does not retain its delegate. Main thread only.
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "engine/nodes/CCNode.h"
#include "engine/nodes/CCRGBAProtocol.h"
#include "engine/textures/CCTextureAtlas.h"
#include "engine/touch/CCTouchDelegateProtocol.h"
#include "platform/ui/views/Accelerometer.h"

class CCLayer : public CCNode,
                public ui::AccelerometerDelegate,
                public CCStandardTouchDelegate,
                public CCTargetedTouchDelegate {
public:
    static core::Ref<CCLayer> node();
    bool init() override;

    bool isTouchEnabled() const { return isTouchEnabled_; }
    // Registers or unregisters at once while running; nothing for the same value.
    virtual void setIsTouchEnabled(bool enabled);
    bool isAccelerometerEnabled() const { return isAccelerometerEnabled_; }
    virtual void setIsAccelerometerEnabled(bool enabled);

    // Registers as a standard delegate at priority 0 with every standard
    // callback declared. Override to register otherwise (targeted, another
    // priority, fewer callbacks).
    virtual void registerWithTouchDispatcher();

    // A layer registered as a targeted delegate must override this: here it
    // asserts "Layer#ccTouchBegan override me".
    bool ccTouchBegan(ui::Touch* touch, ui::Event* event) override;

    void onEnter() override;
    void onExit() override;

protected:
    CCLayer() = default;

    bool isTouchEnabled_ = false;
    bool isAccelerometerEnabled_ = false;
};

// ccc4(r, g, b, a)
inline constexpr ccColor4B ccc4(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    return ccColor4B{r, g, b, a};
}

class CCColorLayer : public CCLayer, public CCRGBAProtocol, public CCBlendProtocol {
public:
    // Of the window's size.
    static core::Ref<CCColorLayer> layerWithColor(ccColor4B color);
    static core::Ref<CCColorLayer> layerWithColor(ccColor4B color, float width, float height);
    bool initWithColor(ccColor4B color);
    bool initWithColor(ccColor4B color, float width, float height);

    // CCRGBAProtocol: the colour and the opacity of every corner.
    ccColor3B color() const override { return color_; }
    void setColor(ccColor3B color) override;
    uint8_t opacity() const override { return opacity_; }
    void setOpacity(uint8_t opacity) override;
    // CCBlendProtocol; {GL_ONE, GL_ONE_MINUS_SRC_ALPHA} after init.
    ccBlendFunc blendFunc() const override { return blendFunc_; }
    void setBlendFunc(ccBlendFunc blendFunc) override { blendFunc_ = blendFunc; }

    // Also moves the corners: (0, 0) stays, the others follow the size.
    void setContentSize(gfx::Size size) override;
    void changeWidth(float width, float height);
    void changeWidth(float width);
    void changeHeight(float height);

    // One triangle strip over the content size, untextured. With the default
    // blend function a translucent layer blends with source alpha (the
    // colours are not premultiplied) and restores the default afterwards.
    void draw() override;

    // The corners (x, y) in the order (0, 0), (w, 0), (0, h), (w, h), and
    // their colours (r, g, b, opacity each).
    const float* squareVertices() const { return squareVertices_; }
    const uint8_t* squareColors() const { return squareColors_; }

    std::string description() const override;

protected:
    CCColorLayer() = default;
    virtual void updateColor();

    uint8_t opacity_ = 0;
    ccColor3B color_;
    float squareVertices_[8] = {};
    uint8_t squareColors_[16] = {};
    ccBlendFunc blendFunc_;
};

class CCMultiplexLayer : public CCLayer {
public:
    // Shows the first layer. Asserts at least one layer and no null.
    static core::Ref<CCMultiplexLayer> layerWithLayers(std::initializer_list<CCLayer*> layers);
    bool initWithLayers(const std::vector<CCLayer*>& layers);

    // Hides the shown layer (removed with cleanup, still held) and shows the
    // layer at `index`.
    void switchTo(uint32_t index);
    // The same, and the layer hidden is dropped for good: its slot empties.
    void switchToAndReleaseMe(uint32_t index);

    uint32_t enabledLayer() const { return enabledLayer_; }
    uint32_t layerCount() const { return static_cast<uint32_t>(layers_.size()); }
    // The layer in a slot; null for an emptied slot.
    CCLayer* layerAt(uint32_t index) const { return index < layers_.size() ? layers_[index].get() : nullptr; }

protected:
    CCMultiplexLayer() = default;

private:
    // Asserts that `index` names a slot that still holds a layer (and, when
    // the shown layer is to be dropped, another than the shown one).
    void checkIndex(uint32_t index, bool dropShown) const;
    void show(uint32_t index);

    uint32_t enabledLayer_ = 0;
    std::vector<core::Ref<CCLayer>> layers_;
};
