#pragma once
// Menu items: nodes that a menu selects, unselects and activates. Activating
// an enabled item calls its call-back:
//
//   CCMenuItem::itemWithTarget(game, CORE_SELECTOR(Game, play))       // game->play()
//   CCMenuItem::itemWithTarget(game, CORE_SELECTOR(Game, onItem))     // game->onItem(item)
//   CCMenuItem::itemWithBlock([](core::Object* sender) { ... })       // called with the item
//
// The kinds:
//  CCMenuItemLabel     shows a label (any node speaking CCLabelProtocol and
//                      CCRGBAProtocol); zooms to 1.2 times while selected and
//                      greys out when disabled.
//  CCMenuItemFont      a label item with a text label of the class-wide font
//                      ("Marker Felt", 32 until changed).
//  CCMenuItemAtlasFont a label item with a character-map label.
//  CCMenuItemSprite    shows one of three images: normal, selected, disabled.
//  CCMenuItemImage     a sprite item whose images are loaded from files.
//  CCMenuItemToggle    holds several items, shows one and steps to the next on
//                      every activation (the call-back sees the new one).
//
// The label and the images are drawn by the item's own draw, inside its
// transform; they are not children. A toggle's shown item is its child.
//
// Ownership: the target of a selector is not retained (the item keeps a weak
// link and calls nothing once it is gone); a block is owned by the item.
// Labels, images and sub-items are retained. Main thread only.
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/labels/CCLabel.h"
#include "engine/nodes/CCNode.h"
#include "engine/nodes/CCRGBAProtocol.h"
#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/core/Selector.h"

// The tag of a toggle's shown sub-item, and of a label item's zoom action.
inline constexpr int32_t kCCCurrentItemTag = static_cast<int32_t>(0xC0C05001);
inline constexpr int32_t kCCZoomActionTag = static_cast<int32_t>(0xC0C05002);

// An item's call-back: a target with a selector of no argument or of one
// (the item), or a block called with the item, or nothing. Made implicitly
// from `{target, selector}` or from a callable.
struct CCMenuItemCallback {
    using Block = std::function<void(core::Object* sender)>;

    CCMenuItemCallback() = default;
    CCMenuItemCallback(core::Object* target, core::CallSelector selector)
        : target(target), callSelector(selector) {}
    CCMenuItemCallback(core::Object* target, core::SenderSelector selector)
        : target(target), senderSelector(selector) {}
    template <class F, class = std::enable_if_t<std::is_invocable_v<F&, core::Object*>>>
    CCMenuItemCallback(F block) : block(std::move(block)) {}

    core::Object* target = nullptr;
    core::CallSelector callSelector;
    core::SenderSelector senderSelector;
    Block block;
};

class CCMenuItem : public CCNode {
public:
    using Block = CCMenuItemCallback::Block;

    static core::Ref<CCMenuItem> itemWithTarget(core::Object* target, core::CallSelector selector);
    static core::Ref<CCMenuItem> itemWithTarget(core::Object* target, core::SenderSelector selector);
    static core::Ref<CCMenuItem> itemWithBlock(Block block);
    // Not usable: throws "MenuItemInit" ("Init not supported. Use InitFromString").
    bool init() override;
    bool initWithTarget(core::Object* target, core::CallSelector selector);
    bool initWithTarget(core::Object* target, core::SenderSelector selector);
    bool initWithBlock(Block block);
    // The node's init; anchor point (0.5, 0.5); enabled and unselected. The
    // initialisers of every kind come through here.
    bool initWithCallback(CCMenuItemCallback callback);

    virtual void selected() { isSelected_ = true; }
    virtual void unselected() { isSelected_ = false; }
    // Calls the call-back when enabled (nothing without one, or once the
    // target is gone).
    virtual void activate();
    bool isEnabled() const { return isEnabled_; }
    virtual void setIsEnabled(bool enabled) { isEnabled_ = enabled; }
    bool isSelected() const { return isSelected_; }

    // In the parent's space: origin = position − content size × anchor
    // point, size = content size (scale and rotation not applied).
    gfx::Rect rect() const;

    std::string description() const override;

protected:
    CCMenuItem() = default;

private:
    core::Weak<core::Object> target_;  // not owned
    core::CallSelector callSelector_;
    core::SenderSelector senderSelector_;
    Block block_;
    bool isEnabled_ = false;
    bool isSelected_ = false;
};

class CCMenuItemLabel : public CCMenuItem, public CCRGBAProtocol {
public:
    // `label` speaks CCLabelProtocol and CCRGBAProtocol (asserted).
    static core::Ref<CCMenuItemLabel> itemWithLabel(CCNode* label, CCMenuItemCallback callback = {});
    bool initWithLabel(CCNode* label, CCMenuItemCallback callback);

    CCNode* label() const { return label_.get(); }
    // The item takes the label's content size.
    void setLabel(CCNode* label);
    // Sets the label's string, then takes its content size.
    void setString(const std::string& text);
    // The label's colour while disabled; (126, 126, 126) after init.
    ccColor3B disabledColor() const { return disabledColor_; }
    void setDisabledColor(ccColor3B color) { disabledColor_ = color; }

    // The label's (black and 0 without one).
    ccColor3B color() const override;
    void setColor(ccColor3B color) override;
    uint8_t opacity() const override;
    void setOpacity(uint8_t opacity) override;

    // When enabled: zoom to 1.2 times the scale at selection in 0.1 s, back
    // in 0.1 s; activation snaps back at once before the call-back. A
    // disabled item does none of this.
    void selected() override;
    void unselected() override;
    void activate() override;
    // Disabling greys the label out (its colour is kept and restored).
    void setIsEnabled(bool enabled) override;

    void draw() override;

protected:
    CCMenuItemLabel() = default;

private:
    core::Ref<CCNode> label_;
    CCLabelProtocol* labelText_ = nullptr;  // label_ through its interfaces
    CCRGBAProtocol* labelColor_ = nullptr;
    ccColor3B colorBackup_;
    ccColor3B disabledColor_;
    float originalScale_ = 0;
};

// A label item with a text label in the class-wide font.
class CCMenuItemFont : public CCMenuItemLabel {
public:
    static void setFontSize(int32_t size);
    static int32_t fontSize();
    static void setFontName(const std::string& name);
    static const std::string& fontName();

    // Asserts a non-empty string ("Value lenght must be greater than 0").
    // Null when no label can be made.
    static core::Ref<CCMenuItemFont> itemFromString(const std::string& value,
                                                    CCMenuItemCallback callback = {});
    bool initFromString(const std::string& value, CCMenuItemCallback callback);

protected:
    CCMenuItemFont() = default;
};

// A label item with a character-map label.
class CCMenuItemAtlasFont : public CCMenuItemLabel {
public:
    // Asserts a non-empty string ("value lenght must be greater than 0").
    // Null when the character map cannot be loaded.
    static core::Ref<CCMenuItemAtlasFont> itemFromString(const std::string& value,
                                                         const std::string& charMapFile, int32_t itemWidth,
                                                         int32_t itemHeight, char startCharMap,
                                                         CCMenuItemCallback callback = {});
    bool initFromString(const std::string& value, const std::string& charMapFile, int32_t itemWidth,
                        int32_t itemHeight, char startCharMap, CCMenuItemCallback callback);

protected:
    CCMenuItemAtlasFont() = default;
};

class CCMenuItemSprite : public CCMenuItem, public CCRGBAProtocol {
public:
    // The images are nodes speaking CCRGBAProtocol (asserted); the disabled
    // and the selected image may be null.
    static core::Ref<CCMenuItemSprite> itemFromNormalSprite(CCNode* normalSprite, CCNode* selectedSprite,
                                                            CCNode* disabledSprite = nullptr,
                                                            CCMenuItemCallback callback = {});
    static core::Ref<CCMenuItemSprite> itemFromNormalSprite(CCNode* normalSprite, CCNode* selectedSprite,
                                                            CCMenuItemCallback callback);
    // The content size is the normal image's.
    bool initFromNormalSprite(CCNode* normalSprite, CCNode* selectedSprite, CCNode* disabledSprite,
                              CCMenuItemCallback callback);

    CCNode* normalImage() const { return normalImage_.get(); }
    void setNormalImage(CCNode* image);
    CCNode* selectedImage() const { return selectedImage_.get(); }
    void setSelectedImage(CCNode* image);
    CCNode* disabledImage() const { return disabledImage_.get(); }
    void setDisabledImage(CCNode* image);

    // The normal image's (black and 0 without one); setting goes to all three.
    ccColor3B color() const override;
    void setColor(ccColor3B color) override;
    uint8_t opacity() const override;
    void setOpacity(uint8_t opacity) override;

    // Enabled: the selected image while selected (nothing when there is
    // none), else the normal one. Disabled: the disabled image, or the normal
    // one when there is none.
    void draw() override;

protected:
    CCMenuItemSprite() = default;

private:
    core::Ref<CCNode> normalImage_;
    core::Ref<CCNode> selectedImage_;
    core::Ref<CCNode> disabledImage_;
};

class CCMenuItemImage : public CCMenuItemSprite {
public:
    // Each file becomes a sprite (CCSprite::spriteWithFile); an empty
    // disabled file means no disabled image. Null, with one log line, when a
    // file named cannot be loaded.
    static core::Ref<CCMenuItemImage> itemFromNormalImage(const std::string& normalImage,
                                                          const std::string& selectedImage,
                                                          const std::string& disabledImage = "",
                                                          CCMenuItemCallback callback = {});
    static core::Ref<CCMenuItemImage> itemFromNormalImage(const std::string& normalImage,
                                                          const std::string& selectedImage,
                                                          CCMenuItemCallback callback);
    bool initFromNormalImage(const std::string& normalImage, const std::string& selectedImage,
                             const std::string& disabledImage, CCMenuItemCallback callback);

protected:
    CCMenuItemImage() = default;
};

class CCMenuItemToggle : public CCMenuItem, public CCRGBAProtocol {
public:
    // Shows the first item (none when `items` is empty: the toggle then
    // shows nothing and only calls its call-back).
    static core::Ref<CCMenuItemToggle> itemWithItems(const std::vector<CCMenuItem*>& items,
                                                     CCMenuItemCallback callback = {});
    bool initWithItems(const std::vector<CCMenuItem*>& items, CCMenuItemCallback callback);

    uint32_t selectedIndex() const { return selectedIndex_; }
    // Shows the sub-item at `index` (asserted to exist) as the child tagged
    // kCCCurrentItemTag, centred in the toggle, which takes its content size.
    // Nothing when the index is the current one or there are no sub-items.
    void setSelectedIndex(uint32_t index);
    // The shown sub-item, or null.
    CCMenuItem* selectedItem() const;
    const std::vector<core::Ref<CCMenuItem>>& subItems() const { return subItems_; }
    void setSubItems(const std::vector<CCMenuItem*>& items);

    // Steps to the next sub-item (when enabled), then the call-back.
    void activate() override;
    // Also sent to the shown sub-item.
    void selected() override;
    void unselected() override;
    // Also sent to every sub-item.
    void setIsEnabled(bool enabled) override;

    // Stored, and sent to every sub-item that shows something.
    ccColor3B color() const override { return color_; }
    void setColor(ccColor3B color) override;
    uint8_t opacity() const override { return opacity_; }
    void setOpacity(uint8_t opacity) override;

protected:
    CCMenuItemToggle() = default;

private:
    uint32_t selectedIndex_ = 0;
    std::vector<core::Ref<CCMenuItem>> subItems_;
    uint8_t opacity_ = 0;
    ccColor3B color_;
};
