// Sections: CCMenuItem · CCMenuItemLabel · CCMenuItemFont · CCMenuItemAtlasFont · CCMenuItemSprite ·
//     CCMenuItemImage · CCMenuItemToggle

#include "engine/menus/CCMenuItem.h"

#include "engine/actions/CCIntervalActionTransform.h"
#include "engine/labels/CCLabelAtlas.h"
#include "engine/sprites/CCSprite.h"
#include "platform/core/Exception.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"

namespace {

// The RGBA side of an image or a label; asserts that the node has one.
CCRGBAProtocol* rgbaOf(CCNode* node) {
    // Null comes back as null without an assertion, so an image that was left out passes through
    // and callers test the result before using it.
    if (!node) return nullptr;
    // The cast goes sideways from the node to another base of the same object, so it needs the
    // run-time type; a static_cast between the two would not compile.
    auto* rgba = dynamic_cast<CCRGBAProtocol*>(node);
    CORE_ASSERT(rgba != nullptr, "MenuItem images and labels must speak CCRGBAProtocol");
    return rgba;
}

}  // namespace

// --- CCMenuItem

core::Ref<CCMenuItem> CCMenuItem::itemWithTarget(core::Object* target, core::CallSelector selector) {
    // The constructor is protected, so the new has to stand inside a member of the class. The
    // lambda runs the matching initialiser on the fresh object, and its bool says whether the item
    // came up.
    return core::makeInitialised(new CCMenuItem,
                                 [&](CCMenuItem& item) { return item.initWithTarget(target, selector); });
}

core::Ref<CCMenuItem> CCMenuItem::itemWithTarget(core::Object* target, core::SenderSelector selector) {
    return core::makeInitialised(new CCMenuItem,
                                 [&](CCMenuItem& item) { return item.initWithTarget(target, selector); });
}

core::Ref<CCMenuItem> CCMenuItem::itemWithBlock(Block block) {
    // The lambda captures the block by reference and moves it out, so it can hand the block over
    // once; a second run would pass on a moved-from block.
    return core::makeInitialised(new CCMenuItem,
                                 [&](CCMenuItem& item) { return item.initWithBlock(std::move(block)); });
}

bool CCMenuItem::init() {
    throw core::Exception("MenuItemInit", "Init not supported. Use InitFromString");
}

bool CCMenuItem::initWithTarget(core::Object* target, core::CallSelector selector) {
    // The overloads differ just in which constructor of CCMenuItemCallback they reach, and so in
    // which of the two selectors is filled; the other stays as default-made.
    return initWithCallback(CCMenuItemCallback(target, selector));
}

bool CCMenuItem::initWithTarget(core::Object* target, core::SenderSelector selector) {
    return initWithCallback(CCMenuItemCallback(target, selector));
}

bool CCMenuItem::initWithBlock(Block block) {
    // Target and selectors keep their defaults here, so activate has the block alone to go by.
    CCMenuItemCallback callback;
    callback.block = std::move(block);
    return initWithCallback(std::move(callback));
}

bool CCMenuItem::initWithCallback(CCMenuItemCallback callback) {
    // The call names CCNode on purpose: a plain init() would dispatch to the override above, which
    // throws.
    if (!CCNode::init()) return false;
    setAnchorPoint({0.5f, 0.5f});
    // A weak link keeps the item from holding its target alive, which would form a cycle when the
    // target owns the menu that owns this item. activate has to lock it before each use.
    target_ = core::Weak<core::Object>(callback.target);
    callSelector_ = callback.callSelector;
    senderSelector_ = callback.senderSelector;
    block_ = std::move(callback.block);
    isEnabled_ = true;
    isSelected_ = false;
    return true;
}

// A block wins over a target, and a selector that takes the sender wins over one without
// arguments, so at most one call-back runs for each activation.
void CCMenuItem::activate() {
    if (!isEnabled_) return;
    const auto keep = core::keepAlive(this);  // the call-back may remove the item
    if (block_) {
        Block block = block_;  // the call-back may replace or drop the item's block
        block(this);
        return;
    }
    // The strong reference lasts until the method returns, so the target cannot be destroyed while
    // its own method is running, even if that method drops the last other reference to it.
    core::Ref<core::Object> target = target_.lock();
    if (!target) return;
    if (senderSelector_)
        senderSelector_(target.get(), this);
    else if (callSelector_)
        callSelector_(target.get());
}

// With position (100, 50), content size 40 × 20 and anchor point (0.5, 0.5) the origin is (100 −
// 20, 50 − 10) = (80, 40). As scale is left out, a label item's zoom does not change its
// rectangle.
gfx::Rect CCMenuItem::rect() const {
    return {{position_.x - contentSize_.width * anchorPoint_.x,
             position_.y - contentSize_.height * anchorPoint_.y},
            contentSize_};
}

std::string CCMenuItem::description() const {
    return core::describe(this, "Tag = %i | Enabled = %s | Selected = %s", tag(), isEnabled_ ? "YES" : "NO",
                          isSelected_ ? "YES" : "NO");
}

// --- CCMenuItemLabel

namespace {

constexpr ccColor3B kDisabledColor{126, 126, 126};
constexpr float kZoomDuration = 0.1f;
// A factor on the scale the item has when it is selected, not a fixed target: an item at 0.5 grows
// to 0.6.
constexpr float kZoomFactor = 1.2f;

}  // namespace

core::Ref<CCMenuItemLabel> CCMenuItemLabel::itemWithLabel(CCNode* label, CCMenuItemCallback callback) {
    return core::makeInitialised(new CCMenuItemLabel, [&](CCMenuItemLabel& item) {
        return item.initWithLabel(label, std::move(callback));
    });
}

bool CCMenuItemLabel::initWithLabel(CCNode* label, CCMenuItemCallback callback) {
    if (!initWithCallback(std::move(callback))) return false;
    // unselected and activate read this scale even when selected has never run; left at the
    // field's 0, the item would shrink to nothing.
    originalScale_ = 1;
    colorBackup_ = ccc3(255, 255, 255);
    disabledColor_ = kDisabledColor;
    setLabel(label);
    return true;
}

// A null label is allowed: both casts then give null, the content size becomes zero, and the
// colour and string methods find nothing to act on.
void CCMenuItemLabel::setLabel(CCNode* label) {
    auto* text = dynamic_cast<CCLabelProtocol*>(label);
    auto* rgba = dynamic_cast<CCRGBAProtocol*>(label);
    CORE_ASSERT(!label || (text && rgba),
                "MenuItemLabel: the label must speak CCLabelProtocol and CCRGBAProtocol");
    label_ = core::Ref<CCNode>(label);
    // Both interface pointers look into the object that label_ owns and hold no reference
    // themselves. They must change together with label_, or they would point into a released
    // label.
    labelText_ = text;
    labelColor_ = rgba;
    setContentSize(label ? label->contentSize() : gfx::kSizeZero);
}

void CCMenuItemLabel::setString(const std::string& text) {
    if (!labelText_) return;
    labelText_->setString(text);
    // The size is a copy, not a link. A string set directly on the label leaves the item with its
    // old content size and rectangle, so text changes should come through here.
    setContentSize(label_->contentSize());
}

// The item keeps no current colour of its own; it asks the label. After disabling, the answer is
// therefore the disabled colour, not the one kept in colorBackup_.
ccColor3B CCMenuItemLabel::color() const {
    return labelColor_ ? labelColor_->color() : ccColor3B{};
}

void CCMenuItemLabel::setColor(ccColor3B color) {
    if (labelColor_) labelColor_->setColor(color);
}

uint8_t CCMenuItemLabel::opacity() const {
    return labelColor_ ? labelColor_->opacity() : 0;
}

void CCMenuItemLabel::setOpacity(uint8_t opacity) {
    if (labelColor_) labelColor_->setOpacity(opacity);
}

void CCMenuItemLabel::selected() {
    if (!isEnabled()) return;
    CCMenuItem::selected();
    // Drops a zoom that is still running, so that two actions do not both write the scale, and
    // does so before the scale is read below.
    stopActionByTag(kCCZoomActionTag);
    originalScale_ = scale();
    core::Ref<CCScaleTo> zoom = CCScaleTo::actionWithDuration(kZoomDuration, originalScale_ * kZoomFactor);
    // The tag must be on the action for the next selected or unselected to find and stop it.
    zoom->setTag(kCCZoomActionTag);
    runAction(zoom.get());
}

// Shrinks to the stored scale itself rather than dividing by the factor, so an item let go
// halfway, say at 1.1 on its way from 1 to 1.2, still ends at exactly 1.
void CCMenuItemLabel::unselected() {
    if (!isEnabled()) return;
    CCMenuItem::unselected();
    stopActionByTag(kCCZoomActionTag);
    core::Ref<CCScaleTo> zoom = CCScaleTo::actionWithDuration(kZoomDuration, originalScale_);
    zoom->setTag(kCCZoomActionTag);
    runAction(zoom.get());
}

void CCMenuItemLabel::activate() {
    if (!isEnabled()) return;
    // Stops every action on the item, not just the tagged zoom, so an animation that other code
    // runs on it ends here too. A zoom left running would overwrite the scale set next.
    stopAllActions();
    setScale(originalScale_);
    // Comes last because the call-back may remove the item; the base method keeps it alive just
    // for its own duration, so no member should be touched after this.
    CCMenuItem::activate();
}

void CCMenuItemLabel::setIsEnabled(bool enabled) {
    // The colour moves only on a real change of state. Without the test, disabling twice would
    // save the grey as the backup, and enabling would then bring back grey instead of, say, red.
    if (isEnabled() != enabled && labelColor_) {
        if (enabled) {
            labelColor_->setColor(colorBackup_);
        } else {
            colorBackup_ = labelColor_->color();
            labelColor_->setColor(disabledColor_);
        }
    }
    // The flag changes after the comparison above, which needs the old value.
    CCMenuItem::setIsEnabled(enabled);
}

void CCMenuItemLabel::draw() {
    if (label_) label_->draw();
}

// --- CCMenuItemFont

namespace {

// The class-wide font of font items; applies to items made after a change.
struct FontDefaults {
    int32_t size = 32;
    std::string name = "Marker Felt";
};

// The static is built on first use, so the defaults are ready even when another file's static
// initialiser asks for them. All four accessors below share this one object.
FontDefaults& fontDefaults() {
    static FontDefaults defaults;
    return defaults;
}

}  // namespace

void CCMenuItemFont::setFontSize(int32_t size) {
    fontDefaults().size = size;
}

int32_t CCMenuItemFont::fontSize() {
    return fontDefaults().size;
}

void CCMenuItemFont::setFontName(const std::string& name) {
    fontDefaults().name = name;
}

// The reference is to the live default, so a later setFontName changes the text the caller sees;
// copy it to keep the old name.
const std::string& CCMenuItemFont::fontName() {
    return fontDefaults().name;
}

core::Ref<CCMenuItemFont> CCMenuItemFont::itemFromString(const std::string& value,
                                                         CCMenuItemCallback callback) {
    return core::makeInitialised(new CCMenuItemFont, [&](CCMenuItemFont& item) {
        return item.initFromString(value, std::move(callback));
    });
}

bool CCMenuItemFont::initFromString(const std::string& value, CCMenuItemCallback callback) {
    CORE_ASSERT(!value.empty(), "Value lenght must be greater than 0");
    // The font name and size are read once, here, which is why items already made keep their font
    // when the defaults change.
    core::Ref<CCLabel> label = CCLabel::labelWithString(value, fontName(), static_cast<float>(fontSize()));
    if (!label) return false;
    // setLabel takes its own reference, so the label outlives the local one that ends with this
    // method.
    return initWithLabel(label.get(), std::move(callback));
}

// --- CCMenuItemAtlasFont

core::Ref<CCMenuItemAtlasFont> CCMenuItemAtlasFont::itemFromString(const std::string& value,
                                                                   const std::string& charMapFile,
                                                                   int32_t itemWidth, int32_t itemHeight,
                                                                   char startCharMap,
                                                                   CCMenuItemCallback callback) {
    return core::makeInitialised(new CCMenuItemAtlasFont, [&](CCMenuItemAtlasFont& item) {
        return item.initFromString(value, charMapFile, itemWidth, itemHeight, startCharMap,
                                   std::move(callback));
    });
}

bool CCMenuItemAtlasFont::initFromString(const std::string& value, const std::string& charMapFile,
                                         int32_t itemWidth, int32_t itemHeight, char startCharMap,
                                         CCMenuItemCallback callback) {
    CORE_ASSERT(!value.empty(), "value lenght must be greater than 0");
    core::Ref<CCLabelAtlas> label =
        CCLabelAtlas::labelAtlasWithString(value, charMapFile, itemWidth, itemHeight, startCharMap);
    // Giving up before initWithLabel means that a failed load leaves the item's node untouched by
    // any initialiser.
    if (!label) return false;
    return initWithLabel(label.get(), std::move(callback));
}

// --- CCMenuItemSprite

core::Ref<CCMenuItemSprite> CCMenuItemSprite::itemFromNormalSprite(CCNode* normalSprite,
                                                                   CCNode* selectedSprite,
                                                                   CCNode* disabledSprite,
                                                                   CCMenuItemCallback callback) {
    return core::makeInitialised(new CCMenuItemSprite, [&](CCMenuItemSprite& item) {
        return item.initFromNormalSprite(normalSprite, selectedSprite, disabledSprite, std::move(callback));
    });
}

core::Ref<CCMenuItemSprite> CCMenuItemSprite::itemFromNormalSprite(CCNode* normalSprite,
                                                                   CCNode* selectedSprite,
                                                                   CCMenuItemCallback callback) {
    // Four arguments select the overload with a disabled image, so this does not call itself. The
    // short form lets a caller give a call-back without writing a null for the third image.
    return itemFromNormalSprite(normalSprite, selectedSprite, nullptr, std::move(callback));
}

bool CCMenuItemSprite::initFromNormalSprite(CCNode* normalSprite, CCNode* selectedSprite,
                                            CCNode* disabledSprite, CCMenuItemCallback callback) {
    if (!initWithCallback(std::move(callback))) return false;
    setNormalImage(normalSprite);
    setSelectedImage(selectedSprite);
    setDisabledImage(disabledSprite);
    // Measured once from the normal image. The image setters do not touch the content size, so
    // swapping in an image of another size later leaves the item's rectangle as it was.
    setContentSize(normalSprite ? normalSprite->contentSize() : gfx::kSizeZero);
    return true;
}

void CCMenuItemSprite::setNormalImage(CCNode* image) {
    // Called for its assertion alone; the result is dropped, and the colour and opacity methods
    // look the interface up again when they need it.
    rgbaOf(image);
    normalImage_ = core::Ref<CCNode>(image);
}

void CCMenuItemSprite::setSelectedImage(CCNode* image) {
    rgbaOf(image);
    selectedImage_ = core::Ref<CCNode>(image);
}

void CCMenuItemSprite::setDisabledImage(CCNode* image) {
    rgbaOf(image);
    disabledImage_ = core::Ref<CCNode>(image);
}

ccColor3B CCMenuItemSprite::color() const {
    // The normal image answers for all three. If the images were coloured one by one, the other
    // two colours do not show up here.
    CCRGBAProtocol* normal = rgbaOf(normalImage_.get());
    return normal ? normal->color() : ccColor3B{};
}

uint8_t CCMenuItemSprite::opacity() const {
    CCRGBAProtocol* normal = rgbaOf(normalImage_.get());
    return normal ? normal->opacity() : 0;
}

void CCMenuItemSprite::setColor(ccColor3B color) {
    // Images that are not set come back from rgbaOf as null and are skipped.
    for (CCNode* image : {normalImage_.get(), selectedImage_.get(), disabledImage_.get()})
        if (CCRGBAProtocol* rgba = rgbaOf(image)) rgba->setColor(color);
}

void CCMenuItemSprite::setOpacity(uint8_t opacity) {
    for (CCNode* image : {normalImage_.get(), selectedImage_.get(), disabledImage_.get()})
        if (CCRGBAProtocol* rgba = rgbaOf(image)) rgba->setOpacity(opacity);
}

// The image is chosen anew at each draw from the enabled and selected flags, so changing a flag is
// enough and no image has to be switched. A disabled item ignores its selected flag.
void CCMenuItemSprite::draw() {
    CCNode* image = nullptr;
    if (isEnabled())
        image = isSelected() ? selectedImage_.get() : normalImage_.get();
    else
        image = disabledImage_ ? disabledImage_.get() : normalImage_.get();
    if (image) image->draw();
}

// --- CCMenuItemImage

core::Ref<CCMenuItemImage> CCMenuItemImage::itemFromNormalImage(const std::string& normalImage,
                                                                const std::string& selectedImage,
                                                                const std::string& disabledImage,
                                                                CCMenuItemCallback callback) {
    return core::makeInitialised(new CCMenuItemImage, [&](CCMenuItemImage& item) {
        return item.initFromNormalImage(normalImage, selectedImage, disabledImage, std::move(callback));
    });
}

core::Ref<CCMenuItemImage> CCMenuItemImage::itemFromNormalImage(const std::string& normalImage,
                                                                const std::string& selectedImage,
                                                                CCMenuItemCallback callback) {
    return itemFromNormalImage(normalImage, selectedImage, "", std::move(callback));
}

bool CCMenuItemImage::initFromNormalImage(const std::string& normalImage, const std::string& selectedImage,
                                          const std::string& disabledImage, CCMenuItemCallback callback) {
    // The array holds the sprites until the item has taken its own references. If a later file
    // fails, the sprites already loaded are released as the array goes out of scope.
    core::Ref<CCSprite> sprites[3];
    const std::string* files[3] = {&normalImage, &selectedImage, &disabledImage};
    for (int i = 0; i < 3; ++i) {
        // Just the third name may be empty; an empty normal or selected name still goes to the
        // loader. Leaving the loop keeps sprites[2] null, which the sprite initialiser takes as
        // having no disabled image.
        if (i == 2 && files[i]->empty()) break;
        sprites[i] = CCSprite::spriteWithFile(*files[i]);
        if (!sprites[i]) {
            core::log("MenuItemImage: cannot load the image '%s'", files[i]->c_str());
            return false;
        }
    }
    return initFromNormalSprite(sprites[0].get(), sprites[1].get(), sprites[2].get(), std::move(callback));
}

// --- CCMenuItemToggle

core::Ref<CCMenuItemToggle> CCMenuItemToggle::itemWithItems(const std::vector<CCMenuItem*>& items,
                                                            CCMenuItemCallback callback) {
    return core::makeInitialised(new CCMenuItemToggle, [&](CCMenuItemToggle& toggle) {
        return toggle.initWithItems(items, std::move(callback));
    });
}

bool CCMenuItemToggle::initWithItems(const std::vector<CCMenuItem*>& items, CCMenuItemCallback callback) {
    if (!initWithCallback(std::move(callback))) return false;
    setSubItems(items);
    selectedIndex_ = UINT32_MAX;  // so that the first setSelectedIndex changes it
    // Needs the sub-items in place. With an empty list it returns at once and the index stays at
    // UINT32_MAX, which selectedItem answers with null.
    setSelectedIndex(0);
    return true;
}

void CCMenuItemToggle::setSubItems(const std::vector<CCMenuItem*>& items) {
    // The new references are taken before the old list is let go, so an item that is in both lists
    // and held by nothing else survives the change.
    std::vector<core::Ref<CCMenuItem>> kept;
    kept.reserve(items.size());
    for (CCMenuItem* item : items) {
        CORE_ASSERT(item != nullptr, "Argument must be non-nil");
        kept.emplace_back(item);
    }
    subItems_ = std::move(kept);
}

CCMenuItem* CCMenuItemToggle::selectedItem() const {
    // The range test also covers the UINT32_MAX that a toggle without items keeps from its
    // initialiser.
    return selectedIndex_ < subItems_.size() ? subItems_[selectedIndex_].get() : nullptr;
}

void CCMenuItemToggle::setSelectedIndex(uint32_t index) {
    // A toggle without items has nothing to show.
    if (subItems_.empty() || index == selectedIndex_) return;
    CORE_ASSERT(index < subItems_.size(), "Invalid index for MenuItemToggle");
    selectedIndex_ = index;
    // The old sub-item leaves first, so that one child at a time carries the tag. It is removed
    // without cleanup because it may be shown again, and subItems_ still holds it once it is no
    // longer a child.
    removeChildByTag(kCCCurrentItemTag, false);
    CCMenuItem* item = subItems_[index].get();
    addChild(item, 0, kCCCurrentItemTag);
    gfx::Size size = item->contentSize();
    setContentSize(size);
    // Half the size is the middle because initWithCallback gives items the anchor point (0.5,
    // 0.5): a sub-item of 80 × 40 goes to (40, 20).
    item->setPosition({size.width / 2, size.height / 2});
}

// With three sub-items, index 2 steps to (2 + 1) % 3 = 0; with one, the index stays 0 and nothing
// changes. The test for an empty list also prevents a remainder by zero. The enabled test is
// needed here because the base method's own comes after the step.
void CCMenuItemToggle::activate() {
    if (isEnabled() && !subItems_.empty())
        setSelectedIndex((selectedIndex_ + 1) % static_cast<uint32_t>(subItems_.size()));
    CCMenuItem::activate();
}

void CCMenuItemToggle::selected() {
    CCMenuItem::selected();
    // Goes to the sub-item shown at this moment. The matching unselected should come before
    // activate steps on, or it would reach the next sub-item and leave this one selected.
    if (CCMenuItem* item = selectedItem()) item->selected();
}

void CCMenuItemToggle::unselected() {
    CCMenuItem::unselected();
    if (CCMenuItem* item = selectedItem()) item->unselected();
}

void CCMenuItemToggle::setIsEnabled(bool enabled) {
    CCMenuItem::setIsEnabled(enabled);
    // Hidden sub-items are told as well, so whichever one a later step shows already agrees with
    // the toggle. The call is virtual, so a label sub-item also changes its colour.
    for (const auto& item : subItems_) item->setIsEnabled(enabled);
}

void CCMenuItemToggle::setColor(ccColor3B color) {
    color_ = color;
    // Plain items without the colour interface are passed over, while a nested toggle has it and
    // hands the colour on to its own sub-items. Sub-items put in later do not receive the stored
    // colour by themselves.
    for (const auto& item : subItems_)
        if (auto* rgba = dynamic_cast<CCRGBAProtocol*>(item.get())) rgba->setColor(color);
}

void CCMenuItemToggle::setOpacity(uint8_t opacity) {
    // Kept apart from the sub-items because opacity() returns this value and does not ask them.
    opacity_ = opacity;
    for (const auto& item : subItems_)
        if (auto* rgba = dynamic_cast<CCRGBAProtocol*>(item.get())) rgba->setOpacity(opacity);
}
