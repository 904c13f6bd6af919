/*
 * Renders a string into a texture through CCTexture2D and shows that texture as the sprite's
 * image. Both factories lead to the five-argument initWithString, which stores the font, box and
 * alignment before it calls setString, because setString reads them from the fields. A rendering
 * that fails leaves the sprite as it was, so initialisation judges success by whether the sprite
 * has a texture at the end.
 */
#include "engine/labels/CCLabel.h"

#include "platform/core/Exception.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"

core::Ref<CCLabel> CCLabel::labelWithString(const std::string& text, const std::string& fontName,
                                            float fontSize) {
    return core::makeInitialised(
        new CCLabel, [&](CCLabel& label) { return label.initWithString(text, fontName, fontSize); });
}

core::Ref<CCLabel> CCLabel::labelWithString(const std::string& text, gfx::Size dimensions,
                                            gfx::TextAlignment alignment, const std::string& fontName,
                                            float fontSize) {
    return core::makeInitialised(new CCLabel, [&](CCLabel& label) {
        return label.initWithString(text, dimensions, alignment, fontName, fontSize);
    });
}

bool CCLabel::init() {
    throw core::Exception("LabelInit", "Use initWithString:dimensions:aligment:fontName:font instead");
}

bool CCLabel::initWithString(const std::string& text, const std::string& fontName, float fontSize) {
    // The zero size selects the fit-to-text branch in setString, which does not pass the alignment
    // on.
    return initWithString(text, gfx::kSizeZero, gfx::TextAlignment::Center, fontName, fontSize);
}

bool CCLabel::initWithString(const std::string& text, gfx::Size dimensions, gfx::TextAlignment alignment,
                             const std::string& fontName, float fontSize) {
    if (!CCSprite::init()) return false;
    dimensions_ = dimensions;
    alignment_ = alignment;
    fontName_ = fontName;
    fontSize_ = fontSize;
    setString(text);
    return texture() != nullptr;
}

void CCLabel::setString(const std::string& text) {
    // Both sides must be zero to fit the text: a box of 100 by 0 still takes the wrapped and
    // aligned path.
    const bool fitToText = dimensions_.width == 0 && dimensions_.height == 0;
    core::Ref<CCTexture2D> texture =
        fitToText ? CCTexture2D::textureWithString(text, fontName_, fontSize_)
                  : CCTexture2D::textureWithString(text, dimensions_, alignment_, fontName_, fontSize_);
    if (!texture) {
        core::log("CCLabel: cannot make a texture for a text of %zu bytes in %s %.1f", text.size(),
                  fontName_.c_str(), double(fontSize_));
        return;
    }
    setTexture(texture.get());
    // The rectangle has to follow each new texture, whose size changes with the text; the old one
    // would cut the new text or reach past it.
    setTextureRect(gfx::Rect{gfx::kPointZero, texture->contentSize()});
}

std::string CCLabel::description() const {
    return core::describe(this, "FontName = %s, FontSize = %.1f", fontName_.c_str(), double(fontSize_));
}
