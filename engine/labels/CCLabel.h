#pragma once
// CCLabel: a sprite whose texture is its text, drawn once by CCTexture2D's
// text initialisers with a TrueType font of the font manager or else the
// system font of that name. Every setString renders a new texture.
//
// Also here: CCLabelProtocol, what every label speaks (CCLabel, CCLabelAtlas,
// CCBitmapFontAtlas) and what menu items show.
//
// Main thread only.
#include <string>

#include "engine/sprites/CCSprite.h"
#include "platform/gfx/StringDrawing.h"

// Nodes that show a string. Mixed into core::Object subclasses.
class CCLabelProtocol {
public:
    virtual void setString(const std::string& text) = 0;
    // Optional: the same from a C string.
    virtual void setCString(const char* text) { setString(text ? text : ""); }

protected:
    ~CCLabelProtocol() = default;
};

class CCLabel : public CCSprite, public CCLabelProtocol {
public:
    // Sized to the text, on one line.
    static core::Ref<CCLabel> labelWithString(const std::string& text, const std::string& fontName,
                                              float fontSize);
    // In a box of `dimensions` points, wrapped at words and aligned.
    static core::Ref<CCLabel> labelWithString(const std::string& text, gfx::Size dimensions,
                                              gfx::TextAlignment alignment, const std::string& fontName,
                                              float fontSize);

    bool initWithString(const std::string& text, const std::string& fontName, float fontSize);
    bool initWithString(const std::string& text, gfx::Size dimensions, gfx::TextAlignment alignment,
                        const std::string& fontName, float fontSize);
    // Raises "LabelInit": a label needs its text and font.
    bool init() override;

    // Renders the text into a new texture and shows all of it. When no
    // texture can be made (text larger than the GL allows) the label keeps
    // its old one and logs why.
    void setString(const std::string& text) override;

    const std::string& fontName() const { return fontName_; }
    float fontSize() const { return fontSize_; }
    gfx::Size dimensions() const { return dimensions_; }
    gfx::TextAlignment alignment() const { return alignment_; }

    // "<CCLabel = 0A1B2C3D | FontName = DejaVuSans, FontSize = 12.0>"
    std::string description() const override;

protected:
    CCLabel() = default;

private:
    gfx::Size dimensions_;
    gfx::TextAlignment alignment_ = gfx::TextAlignment::Left;
    std::string fontName_;
    float fontSize_ = 0;
};
