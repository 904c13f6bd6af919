#include "game/ScreenParts.h"

#include "platform/core/Log.h"

namespace game {

namespace {

// A screen goes on without a picture it cannot load, but says which.
void reportMissing(const std::string& file) {
    core::log("Varnotrek: missing picture \"%s\"", file.c_str());
}

}  // namespace

core::Ref<CCSprite> addSprite(CCNode* parent, const std::string& file, gfx::Point position) {
    core::Ref<CCSprite> sprite = CCSprite::spriteWithFile(file);
    if (!sprite) {
        reportMissing(file);
        return nullptr;
    }
    sprite->setPosition(position);
    parent->addChild(sprite);
    return sprite;
}

core::Ref<CCMenu> menuOfButtons(const std::vector<ImageButton>& buttons) {
    std::vector<core::Ref<CCMenuItemImage>> items;
    std::vector<CCMenuItem*> raw;
    for (const ImageButton& b : buttons) {
        core::Ref<CCMenuItemImage> item =
            CCMenuItemImage::itemFromNormalImage(b.normal, b.selected, b.action);
        if (!item) continue;  // the menu item has logged which picture failed
        item->setPosition(b.position);
        raw.push_back(item.get());
        items.push_back(std::move(item));
    }
    return CCMenu::menuWithItems(raw);
}

}  // namespace game
