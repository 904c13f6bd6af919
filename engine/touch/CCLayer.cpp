/*
 * Connects layers to touch and accelerometer input, draws flat coloured rectangles and switches
 * between alternative child layers. Two flags record which input a layer wants; the setters act on
 * them at once while the layer runs, and otherwise onEnter and onExit do. The colour layer keeps
 * its corner arrays in step with its colour and size, so draw can hand them straight to GL. The
 * multiplex layer holds its layers in slots and adds just the shown one as a child.
 */
#include "engine/touch/CCLayer.h"

#include "engine/director/DirectorInterface.h"
#include "engine/touch/CCTouchDispatcher.h"
#include "platform/core/Exception.h"
#include "platform/core/Format.h"
#include "platform/gl/GL.h"

namespace {

// Without a director the size is zero, so a layer can still be initialised but starts out empty.
gfx::Size windowSize() {
    engine::DirectorInterface* director = engine::DirectorInterface::shared();
    return director ? director->winSize() : gfx::kSizeZero;
}

}  // namespace

// --- CCLayer

core::Ref<CCLayer> CCLayer::node() {
    return core::makeInitialised(new CCLayer, [&](CCLayer& layer) { return layer.init(); });
}

bool CCLayer::init() {
    if (!CCNode::init()) return false;
    // The anchor first, so that setting the size computes the anchor in points.
    setAnchorPoint({0.5f, 0.5f});
    // This call is virtual: in a colour layer it already runs the override that writes the
    // corners.
    setContentSize(windowSize());
    setIsRelativeAnchorPoint(false);
    isTouchEnabled_ = false;
    isAccelerometerEnabled_ = false;
    return true;
}

void CCLayer::registerWithTouchDispatcher() {
    CCTouchDispatcher::sharedDispatcher()->addStandardDelegate(this, 0);
}

bool CCLayer::ccTouchBegan(ui::Touch*, ui::Event*) {
    CORE_ASSERT(false, "Layer#ccTouchBegan override me");
    return true;
}

// The early return also prevents a second registration, which the dispatcher would reject as a
// duplicate. A layer that is not running just stores the flag, and onEnter registers it later.
void CCLayer::setIsTouchEnabled(bool enabled) {
    if (isTouchEnabled_ == enabled) return;
    isTouchEnabled_ = enabled;
    if (!isRunning()) return;
    if (enabled)
        registerWithTouchDispatcher();
    else
        CCTouchDispatcher::sharedDispatcher()->removeDelegate(this);
}

void CCLayer::setIsAccelerometerEnabled(bool enabled) {
    if (isAccelerometerEnabled_ == enabled) return;
    isAccelerometerEnabled_ = enabled;
    if (!isRunning()) return;
    ui::Accelerometer::sharedAccelerometer()->setDelegate(enabled ? this : nullptr);
}

// Among equal priorities the dispatcher puts the newest registration first. Registering before the
// base call therefore lets delegates of the same kind and priority that register during that call
// be served ahead of this layer.
void CCLayer::onEnter() {
    if (isTouchEnabled_) registerWithTouchDispatcher();
    CCNode::onEnter();
    if (isAccelerometerEnabled_) ui::Accelerometer::sharedAccelerometer()->setDelegate(this);
}

void CCLayer::onExit() {
    if (isTouchEnabled_) CCTouchDispatcher::sharedDispatcher()->removeDelegate(this);
    if (isAccelerometerEnabled_) ui::Accelerometer::sharedAccelerometer()->setDelegate(nullptr);
    CCNode::onExit();
}

// --- CCColorLayer

core::Ref<CCColorLayer> CCColorLayer::layerWithColor(ccColor4B color) {
    return core::makeInitialised(new CCColorLayer,
                                 [&](CCColorLayer& layer) { return layer.initWithColor(color); });
}

core::Ref<CCColorLayer> CCColorLayer::layerWithColor(ccColor4B color, float width, float height) {
    return core::makeInitialised(
        new CCColorLayer, [&](CCColorLayer& layer) { return layer.initWithColor(color, width, height); });
}

bool CCColorLayer::initWithColor(ccColor4B color) {
    gfx::Size size = windowSize();
    return initWithColor(color, size.width, size.height);
}

bool CCColorLayer::initWithColor(ccColor4B color, float width, float height) {
    if (!CCLayer::init()) return false;
    blendFunc_ = kCCBlendFuncDefault;
    color_ = ccc3(color.r, color.g, color.b);
    opacity_ = color.a;
    // CCLayer::init has already set the corners to the window size through the virtual
    // setContentSize. They are cleared here, and the call below gives them the requested size.
    for (float& v : squareVertices_) v = 0;
    updateColor();
    setContentSize({width, height});
    return true;
}

// Corner n starts at byte 4n, so corner 2 fills bytes 8 to 11. Equal colours at all four corners
// make the interpolated fill flat.
void CCColorLayer::updateColor() {
    for (int corner = 0; corner < 4; ++corner) {
        squareColors_[corner * 4 + 0] = color_.r;
        squareColors_[corner * 4 + 1] = color_.g;
        squareColors_[corner * 4 + 2] = color_.b;
        squareColors_[corner * 4 + 3] = opacity_;
    }
}

void CCColorLayer::setColor(ccColor3B color) {
    color_ = color;
    updateColor();
}

void CCColorLayer::setOpacity(uint8_t opacity) {
    opacity_ = opacity;
    updateColor();
}

// The entries not written here stay zero from init. A size of 320 x 480 gives (0, 0), (320, 0),
// (0, 480) and (320, 480).
void CCColorLayer::setContentSize(gfx::Size size) {
    squareVertices_[2] = size.width;   // corner 1 x
    squareVertices_[5] = size.height;  // corner 2 y
    squareVertices_[6] = size.width;   // corner 3 x
    squareVertices_[7] = size.height;  // corner 3 y
    CCLayer::setContentSize(size);
}

void CCColorLayer::changeWidth(float width, float height) {
    setContentSize({width, height});
}

void CCColorLayer::changeWidth(float width) {
    setContentSize({width, contentSize_.height});
}

void CCColorLayer::changeHeight(float height) {
    setContentSize({contentSize_.width, height});
}

// The layer has no texture coordinates, so texturing is off while it draws and on again
// afterwards. Nothing here enables the vertex and colour arrays, so they must be enabled on entry.
void CCColorLayer::draw() {
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisable(GL_TEXTURE_2D);

    glVertexPointer(2, GL_FLOAT, 0, squareVertices_);
    glColorPointer(4, GL_UNSIGNED_BYTE, 0, squareColors_);

    bool newBlend = false;
    // A custom blend function wins whatever the opacity. With the default one, opacity 128
    // switches to source alpha, while opacity 255 leaves the GL state alone.
    if (blendFunc_ != kCCBlendFuncDefault) {
        newBlend = true;
        glBlendFunc(blendFunc_.src, blendFunc_.dst);
    } else if (opacity_ != 255) {
        newBlend = true;
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }

    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);

    if (newBlend) glBlendFunc(kCCBlendFuncDefault.src, kCCBlendFuncDefault.dst);

    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnable(GL_TEXTURE_2D);
}

std::string CCColorLayer::description() const {
    return core::describe(this, "Tag = %i | Color = (%u, %u, %u) | Opacity = %u", tag(), color_.r, color_.g,
                          color_.b, opacity_);
}

// --- CCMultiplexLayer

core::Ref<CCMultiplexLayer> CCMultiplexLayer::layerWithLayers(std::initializer_list<CCLayer*> layers) {
    return core::makeInitialised(new CCMultiplexLayer, [&](CCMultiplexLayer& multiplex) {
        return multiplex.initWithLayers(std::vector<CCLayer*>(layers));
    });
}

bool CCMultiplexLayer::initWithLayers(const std::vector<CCLayer*>& layers) {
    CORE_ASSERT(!layers.empty(), "MultiplexLayer needs at least one layer");
    if (!CCLayer::init()) return false;
    layers_.clear();
    layers_.reserve(5);
    for (CCLayer* layer : layers) {
        CORE_ASSERT(layer != nullptr, "Argument must be non-nil");
        layers_.emplace_back(layer);
    }
    enabledLayer_ = 0;
    // Just the first layer becomes a child; the others wait in their slots.
    addChild(layers_[0].get(), 0);
    return true;
}

void CCMultiplexLayer::checkIndex(uint32_t index, bool dropShown) const {
    // Only slots that still hold a layer can be shown; dropping the shown
    // layer while asking for that same slot would leave nothing to show.
    bool valid = index < layers_.size() && layers_[index] && !(dropShown && index == enabledLayer_);
    CORE_ASSERT(valid, "Invalid index in MultiplexLayer switchTo message");
}

// Expects a checked index and the previous layer already removed, as both switch methods arrange.
void CCMultiplexLayer::show(uint32_t index) {
    enabledLayer_ = index;
    addChild(layers_[index].get(), 0);
}

// The index is checked before anything is removed. Asking for the layer already shown is allowed
// and removes and adds it again.
void CCMultiplexLayer::switchTo(uint32_t index) {
    checkIndex(index, false);
    removeChild(layers_[enabledLayer_].get(), true);
    show(index);
}

void CCMultiplexLayer::switchToAndReleaseMe(uint32_t index) {
    checkIndex(index, true);
    removeChild(layers_[enabledLayer_].get(), true);
    // Emptied after removeChild, which still needs the pointer. The slot itself remains so later
    // indices do not shift: dropping slot 0 of three leaves slots 1 and 2 where they were, and a
    // later switch to 0 asserts.
    layers_[enabledLayer_] = nullptr;
    show(index);
}
