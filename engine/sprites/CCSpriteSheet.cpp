/*
 * Maintains one atlas of quads for a tree of sprites and draws it in a single call. Adding a child
 * first reserves room, then links the node, then asks atlasIndexForChild() for the slot and lets
 * insertChild() put the sprite and its children into atlas and descendants together. Removal
 * undoes this through removeSpriteFromAtlas(), and reordering is a removal followed by an
 * addition. The two tile-map methods work apart from that path: one adds a quad without a
 * descendant, the other a descendant without a quad. draw() refreshes the dirty descendants just
 * before the atlas is drawn.
 */
#include "engine/sprites/CCSpriteSheet.h"

#include <algorithm>
#include <climits>

#include "engine/textures/CCTextureCache.h"
#include "platform/core/Exception.h"
#include "platform/core/Format.h"

namespace {

CCSprite* spriteAt(const CCArray* array, uint32_t i) {
    return static_cast<CCSprite*>(array->data()->arr[i]);
}

uint32_t childCount(const CCNode* node) {
    return node->children() ? node->children()->count() : 0;
}

CCSprite* childSprite(const CCNode* node, uint32_t i) {
    auto* sprite = dynamic_cast<CCSprite*>(node->children()->objectAtIndex(i));
    CORE_ASSERT(sprite != nullptr, "CCSprite only supports CCSprites as children when using SpriteSheet");
    return sprite;
}

// The sprite and every sprite below it.
uint64_t subtreeSize(const CCNode* node) {
    uint64_t n = 1;
    for (uint32_t i = 0; i < childCount(node); ++i) n += subtreeSize(childSprite(node, i));
    return n;
}

}  // namespace

core::Ref<CCSpriteSheet> CCSpriteSheet::spriteSheetWithTexture(CCTexture2D* texture) {
    return spriteSheetWithTexture(texture, kDefaultCapacity);
}

core::Ref<CCSpriteSheet> CCSpriteSheet::spriteSheetWithTexture(CCTexture2D* texture, uint32_t capacity) {
    return core::makeInitialised(
        new CCSpriteSheet, [&](CCSpriteSheet& sheet) { return sheet.initWithTexture(texture, capacity); });
}

core::Ref<CCSpriteSheet> CCSpriteSheet::spriteSheetWithFile(const std::string& file) {
    return spriteSheetWithFile(file, kDefaultCapacity);
}

core::Ref<CCSpriteSheet> CCSpriteSheet::spriteSheetWithFile(const std::string& file, uint32_t capacity) {
    return core::makeInitialised(new CCSpriteSheet,
                                 [&](CCSpriteSheet& sheet) { return sheet.initWithFile(file, capacity); });
}

bool CCSpriteSheet::initWithFile(const std::string& file, uint32_t capacity) {
    core::Ref<CCTexture2D> texture = CCTextureCache::sharedTextureCache()->addImage(file);
    return texture && initWithTexture(texture.get(), capacity);
}

bool CCSpriteSheet::initWithTexture(CCTexture2D* texture, uint32_t capacity) {
    if (!CCNode::init()) return false;
    blendFunc_ = kCCBlendFuncDefault;
    textureAtlas_ = CCTextureAtlas::textureAtlasWithTexture(texture, capacity);
    if (!textureAtlas_) return false;
    updateBlendFunc();
    // reorderChild() and removeChild() use children_ without a null test, and draw() does the same
    // with descendants_, so both lists must exist once initialisation succeeds.
    children_ = CCArray::arrayWithCapacity(capacity);
    descendants_ = CCArray::arrayWithCapacity(capacity);
    return true;
}

CCSpriteSheet::~CCSpriteSheet() {
    // Sprites that outlive the sheet draw themselves again.
    if (descendants_)
        for (uint32_t i = 0; i < descendants_->count(); ++i) spriteAt(descendants_.get(), i)->useSelfRender();
}

std::string CCSpriteSheet::description() const {
    return core::describe(this, "Tag = %i", tag_);
}

core::Ref<CCSprite> CCSpriteSheet::createSpriteWithRect(gfx::Rect rect) {
    core::Ref<CCSprite> sprite = CCSprite::spriteWithTexture(texture(), rect);
    if (sprite) sprite->useSpriteSheetRender(this);
    return sprite;
}

void CCSpriteSheet::initSprite(CCSprite* sprite, gfx::Rect rect) {
    if (!sprite) return;
    sprite->initWithTexture(texture(), rect);
    sprite->useSpriteSheetRender(this);
}

// ---------------------------------------------------------------------------
// Children

CCNode* CCSpriteSheet::addChild(CCNode* child, int32_t z, int32_t tag) {
    CORE_ASSERT(child != nullptr, "Argument must be non-nil");
    auto* sprite = dynamic_cast<CCSprite*>(child);
    CORE_ASSERT(sprite != nullptr, "CCSpriteSheet only supports CCSprites as children");
    const CCTexture2D* spriteTexture = sprite->texture();
    const CCTexture2D* sheetTexture = texture();
    // GL names are compared, not pointers: two texture objects with one name pass, and a null
    // texture counts as name 0.
    const GLuint name = spriteTexture ? spriteTexture->name() : 0;
    CORE_ASSERT(name == (sheetTexture ? sheetTexture->name() : 0),
                "CCSprite is not using the same texture id");
    reserveQuadsFor(sprite);  // before anything changes: a failure adds nothing
    // The node must be linked first, because atlasIndexForChild() looks the sprite up in its
    // parent's children.
    CCNode* result = CCNode::addChild(child, z, tag);
    insertChild(sprite, atlasIndexForChild(sprite, z));
    return result;
}

void CCSpriteSheet::reorderChild(CCNode* child, int32_t z) {
    CORE_ASSERT(child != nullptr, "Child must be non-nil");
    CORE_ASSERT(children_->containsObject(child), "Child doesn't belong to Sprite");
    if (z == child->zOrder()) return;
    // removeChild() drops the sheet's references; without this hold the child could be destroyed
    // before addChild() takes it back.
    const auto hold = core::keepAlive(child);
    removeChild(child, false);
    addChild(child, z);
}

void CCSpriteSheet::removeChild(CCNode* child, bool cleanup) {
    if (!child) return;
    CORE_ASSERT(children_->containsObject(child),
                "CCSpriteSheet doesn't contain the sprite. Can't remove it");
    const auto hold = core::keepAlive(child);
    removeSpriteFromAtlas(static_cast<CCSprite*>(child));
    CCNode::removeChild(child, cleanup);
}

void CCSpriteSheet::removeChildAtIndex(uint32_t index, bool cleanup) {
    removeChild(static_cast<CCNode*>(children_->objectAtIndex(index)), cleanup);
}

void CCSpriteSheet::removeAllChildrenWithCleanup(bool cleanup) {
    // Every sprite of the subtree, not only the direct children: a nested
    // sprite left in sheet mode would keep pointing at this sheet's atlas.
    for (uint32_t i = 0; i < descendants_->count(); ++i) spriteAt(descendants_.get(), i)->useSelfRender();
    CCNode::removeAllChildrenWithCleanup(cleanup);
    descendants_->removeAllObjects();
    textureAtlas_->removeAllQuads();
}

// ---------------------------------------------------------------------------
// Atlas bookkeeping

uint32_t CCSpriteSheet::rebuildIndexInOrder(CCNode* node, uint32_t index) {
    // Example: a sprite with children of z -1 and 0, called with index 5, gives 5 to the first
    // child, 6 to the sprite and 7 to the second child, and returns 8. Only the stored indices
    // change; the quads and descendants_ stay where they are.
    const uint32_t n = childCount(node);
    uint32_t i = 0;
    // Stops at the first child of z 0 or more, which relies on the children being in z order; the
    // second loop resumes from the same i.
    for (; i < n; ++i) {
        CCSprite* child = childSprite(node, i);
        if (child->zOrder() >= 0) break;
        index = rebuildIndexInOrder(child, index);
    }
    if (node != this) static_cast<CCSprite*>(node)->setAtlasIndex(index++);
    for (; i < n; ++i) index = rebuildIndexInOrder(childSprite(node, i), index);
    return index;
}

uint32_t CCSpriteSheet::highestAtlasIndexInChild(CCSprite* sprite) {
    const uint32_t n = childCount(sprite);
    return n == 0 ? sprite->atlasIndex() : highestAtlasIndexInChild(childSprite(sprite, n - 1));
}

uint32_t CCSpriteSheet::lowestAtlasIndexInChild(CCSprite* sprite) {
    return childCount(sprite) == 0 ? sprite->atlasIndex() : lowestAtlasIndexInChild(childSprite(sprite, 0));
}

// The slot depends on the brother just before the sprite and on which side of the parent each is
// drawn. With the parent at index 4 and no other children, z -1 gives 4 and insertChild() then
// moves the parent to 5, while z 0 gives 5.
uint32_t CCSpriteSheet::atlasIndexForChild(CCSprite* sprite, int32_t z) {
    CCNode* parent = sprite->parent();
    CCArray* brothers = parent->children();
    const uint32_t i = brothers->indexOfObject(sprite);
    CORE_ASSERT(i != CC_INVALID_INDEX, "CCSpriteSheet: the sprite is not among its parent's children");
    CCSprite* previous = i > 0 ? static_cast<CCSprite*>(brothers->objectAtIndex(i - 1)) : nullptr;
    if (parent == this) return i == 0 ? 0 : highestAtlasIndexInChild(previous) + 1;
    auto* parentSprite = static_cast<CCSprite*>(parent);
    if (i == 0) return z < 0 ? parentSprite->atlasIndex() : parentSprite->atlasIndex() + 1;
    if ((previous->zOrder() < 0) == (z < 0)) return highestAtlasIndexInChild(previous) + 1;
    // The brother before is drawn ahead of the parent and this sprite after it, so this sprite
    // comes directly behind the parent.
    return parentSprite->atlasIndex() + 1;
}

void CCSpriteSheet::insertChild(CCSprite* sprite, uint32_t index) {
    sprite->useSpriteSheetRender(this);
    sprite->setAtlasIndex(index);
    sprite->setDirty(true);
    if (textureAtlas_->totalQuads() == textureAtlas_->capacity()) increaseAtlasCapacity();
    textureAtlas_->insertQuad(&sprite->quad(), index);
    descendants_->insertObject(sprite, index);
    ccArray* list = descendants_->data();
    // Quad and list entry went in at the same position, and everything behind moves up by one.
    // Inserting at 2 among indices 0 to 3 turns the old 2 and 3 into 3 and 4.
    for (uint32_t i = index + 1; i < list->num; ++i) {
        CCSprite* later = spriteAt(descendants_.get(), i);
        later->setAtlasIndex(later->atlasIndex() + 1);
    }
    // Children come last because their slots are computed from this sprite's current index, which
    // each child of negative z raises by the time the next one is placed.
    for (uint32_t i = 0; i < childCount(sprite); ++i) {
        CCSprite* child = childSprite(sprite, i);
        insertChild(child, atlasIndexForChild(child, child->zOrder()));
    }
}

void CCSpriteSheet::removeSpriteFromAtlas(CCSprite* sprite) {
    const auto hold = core::keepAlive(sprite);
    textureAtlas_->removeQuadAtIndex(sprite->atlasIndex());
    sprite->useSelfRender();
    const uint32_t index = descendants_->indexOfObject(sprite);
    if (index != CC_INVALID_INDEX) {
        descendants_->removeObjectAtIndex(index);
        // Closes the gap: taking out 1 from indices 0 to 3 turns 2 and 3 into 1 and 2. The
        // children handled afterwards therefore already carry indices that match the atlas.
        for (uint32_t i = index; i < descendants_->count(); ++i) {
            CCSprite* later = spriteAt(descendants_.get(), i);
            later->setAtlasIndex(later->atlasIndex() - 1);
        }
    }
    for (uint32_t i = 0; i < childCount(sprite); ++i) removeSpriteFromAtlas(childSprite(sprite, i));
}

void CCSpriteSheet::increaseAtlasCapacity() {
    // Widened before adding, so that a capacity of UINT32_MAX does not wrap to 0 and pass as
    // already large enough.
    growAtlasTo(uint64_t(textureAtlas_->capacity()) + 1);
}

void CCSpriteSheet::reserveQuadsFor(CCSprite* sprite) {
    growAtlasTo(uint64_t(textureAtlas_->totalQuads()) + subtreeSize(sprite));
}

namespace {
// The capacity that steps of (capacity + 1) × 4 / 3 reach from `capacity`
// once they hold `quads`.
uint64_t grownCapacity(uint64_t capacity, uint64_t quads) {
    // From 29, a request for 30 gives 40 and one for 50 gives 54, by way of 40. The + 1 lets
    // growth start from 0, as 1, 2, 4.
    uint64_t target = capacity;
    while (target < quads) target = (target + 1) * 4 / 3;
    return target;
}
}  // namespace

bool CCSpriteSheet::tryGrowAtlasTo(uint64_t quads) {
    const uint64_t capacity = textureAtlas_->capacity();
    if (quads <= capacity) return true;
    const uint64_t target = grownCapacity(capacity, quads);
    return target <= UINT32_MAX && textureAtlas_->resizeCapacity(uint32_t(target));
}

void CCSpriteSheet::growAtlasTo(uint64_t quads) {
    const uint64_t capacity = textureAtlas_->capacity();
    const bool grown = tryGrowAtlasTo(quads);
    CORE_ASSERT(grown, core::format("CCSpriteSheet: the atlas cannot grow from %llu to %llu quads",
                                    static_cast<unsigned long long>(capacity),
                                    static_cast<unsigned long long>(grownCapacity(capacity, quads))));
}

// ---------------------------------------------------------------------------
// Tile-map use

void CCSpriteSheet::addQuadFromSprite(CCSprite* sprite, uint32_t index) {
    // (The parameter's type already makes it a CCSprite.)
    CORE_ASSERT(sprite != nullptr, "Argument must be non-nil");
    // Room is needed for one more quad and for the slot itself: with 4 quads, index 2 asks for 5
    // and index 10 for 11.
    growAtlasTo(std::max(uint64_t(index), uint64_t(textureAtlas_->totalQuads())) + 1);
    sprite->useSpriteSheetRender(this);
    sprite->setAtlasIndex(index);
    // The slot must exist before updateTransform() writes the sprite's quad into it.
    textureAtlas_->insertQuad(&sprite->quad(), index);
    sprite->setDirty(true);
    sprite->updateTransform();
}

CCSpriteSheet* CCSpriteSheet::addSpriteWithoutQuad(CCSprite* sprite, uint32_t z, int32_t tag) {
    // (The parameter's type already makes it a CCSprite.)
    CORE_ASSERT(sprite != nullptr, "Argument must be non-nil");
    sprite->setAtlasIndex(z);
    uint32_t i = 0;
    // Finds the place that keeps the list in atlas-index order: z 5 goes between indices 3 and 8.
    // Later sprites keep their indices, since no quad is inserted.
    for (; i < descendants_->count(); ++i)
        if (spriteAt(descendants_.get(), i)->atlasIndex() >= z) break;
    descendants_->insertObject(sprite, i);
    // Calls the base class directly; this class's own addChild() would insert a quad.
    CCNode::addChild(sprite, int32_t(z), tag);
    return this;
}

// ---------------------------------------------------------------------------
// Texture, blending, atlas

CCTexture2D* CCSpriteSheet::texture() const {
    return textureAtlas_ ? textureAtlas_->texture() : nullptr;
}

void CCSpriteSheet::setTexture(CCTexture2D* texture) {
    textureAtlas_->setTexture(texture);
    updateBlendFunc();
}

void CCSpriteSheet::updateBlendFunc() {
    // No texture: nothing is premultiplied either.
    CCTexture2D* t = texture();
    if (!t || !t->hasPremultipliedAlpha()) blendFunc_ = kCCBlendFuncStraightAlpha;
}

void CCSpriteSheet::setTextureAtlas(CCTextureAtlas* atlas) {
    CORE_ASSERT(atlas != nullptr, "Argument must be non-nil");
    textureAtlas_.reset(atlas);
    if (descendants_)
        for (uint32_t i = 0; i < descendants_->count(); ++i)
            spriteAt(descendants_.get(), i)->setTextureAtlas(atlas);
}

// ---------------------------------------------------------------------------
// Drawing

void CCSpriteSheet::visit() {
    if (!visible_) return;
    glPushMatrix();
    // Read once, so that beforeDraw() is matched by afterDraw() even if the grid's state changes
    // while drawing.
    const bool gridActive = grid_ && grid_->active();
    if (gridActive) {
        grid_->beforeDraw();
        transformAncestors();
    }
    transform();
    draw();
    if (gridActive) grid_->afterDraw(this);
    glPopMatrix();
}

void CCSpriteSheet::draw() {
    if (textureAtlas_->totalQuads() == 0) return;
    // Each sprite through its own class's update (sprite subclasses may
    // compute their quads differently).
    const ccArray* list = descendants_->data();
    for (uint32_t i = 0; i < list->num; ++i) {
        CCSprite* sprite = static_cast<CCSprite*>(list->arr[i]);
        if (sprite->dirty()) sprite->updateTransform();
    }
    // Assumes the default blend function is in force on entry and puts it back afterwards, so code
    // drawing next can assume the same.
    const bool newBlend = !(blendFunc_ == kCCBlendFuncDefault);
    if (newBlend) glBlendFunc(blendFunc_.src, blendFunc_.dst);
    textureAtlas_->drawQuads();
    if (newBlend) glBlendFunc(kCCBlendFuncDefault.src, kCCBlendFuncDefault.dst);
}
