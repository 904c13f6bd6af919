#pragma once
// Attributed strings: text with attributes over ranges of its characters,
// held as an ordered list of attribute runs. ZMutableAttributedString edits
// text and attributes. Indices and lengths count UTF-16 code units.
//
// A run covers the characters from its index up to the next run's index (the
// last one to the end of the text). Run indices increase along the list and
// no run starts beyond the text; edits merge equal neighbours around the
// edited place. A new string has exactly one run, at index 0; deleting the
// whole text leaves none (the next edit makes one).
//
// Attribute values are typed (ZAttributeValue): the drawing code reads a
// font under ZFontAttributeName, colours under the two colour names and a
// number under ZUnderlineStyleAttributeName.
//
// Main thread only (plain data).
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/Geometry.h"
#include "platform/gfx/StringDrawing.h"

class ZFont;

extern const char* const ZFontAttributeName;
extern const char* const ZForegroundColorAttributeName;
extern const char* const ZBackgroundColorAttributeName;
extern const char* const ZUnderlineStyleAttributeName;

struct ZRange {
    uint32_t location = 0;
    uint32_t length = 0;
    friend bool operator==(const ZRange&, const ZRange&) = default;
};
inline uint32_t ZMaxRange(ZRange r) {
    return r.location + r.length;
}
ZRange ZUnionRange(ZRange a, ZRange b);

// One attribute value: a font, a colour, a number, a string or any object.
class ZAttributeValue {
public:
    ZAttributeValue() = default;
    ZAttributeValue(ZFont* font);
    ZAttributeValue(const core::Ref<ZFont>& font) : ZAttributeValue(font.get()) {}
    ZAttributeValue(gfx::Color color) : v_(color) {}
    ZAttributeValue(double number) : v_(number) {}
    ZAttributeValue(int number) : v_(double(number)) {}
    ZAttributeValue(std::string text) : v_(std::move(text)) {}
    ZAttributeValue(const char* text) : v_(std::string(text)) {}
    static ZAttributeValue object(core::Object* o) {
        ZAttributeValue v;
        v.v_ = core::Ref<core::Object>(o);
        return v;
    }

    bool isNull() const { return v_.index() == 0; }
    ZFont* font() const;
    const gfx::Color* color() const { return std::get_if<gfx::Color>(&v_); }
    const double* number() const { return std::get_if<double>(&v_); }
    const std::string* string() const { return std::get_if<std::string>(&v_); }
    core::Object* object() const;

    // Fonts compare with isEqual, objects by identity, the rest by value.
    friend bool operator==(const ZAttributeValue& a, const ZAttributeValue& b);
    std::string description() const;

private:
    struct FontRef {
        core::Ref<core::Object> font;
        friend bool operator==(const FontRef& a, const FontRef& b) { return a.font.get() == b.font.get(); }
    };
    std::variant<std::monostate, FontRef, gfx::Color, double, std::string, core::Ref<core::Object>> v_;
};

using ZAttributes = std::map<std::string, ZAttributeValue>;

// The value for `name` in `attributes`, or null.
const ZAttributeValue* ZAttributeFind(const ZAttributes& attributes, const std::string& name);

class ZAttributeRun : public core::Object {
public:
    static core::Ref<ZAttributeRun> attributeRunWithIndex(uint32_t index, const ZAttributes& attributes);
    bool initWithIndex(uint32_t index, const ZAttributes& attributes);
    bool init() { return initWithIndex(0, {}); }

    uint32_t index() const { return index_; }
    // The run's own attributes.
    ZAttributes& attributes() { return attributes_; }
    const ZAttributes& attributes() const { return attributes_; }

    bool isEqual(const core::Object* other) const;
    core::Ref<ZAttributeRun> copy() const;
    // "<ZAttributeRun: 0x… index=3 attributes={name=value …}>"
    std::string description() const override;

protected:
    ZAttributeRun() = default;

private:
    uint32_t index_ = 0;
    ZAttributes attributes_;
};

using ZAttributeRuns = std::vector<core::Ref<ZAttributeRun>>;

class ZMutableAttributedString;

class ZAttributedString : public core::Object {
public:
    // Enumeration options: the reverse order, and no merging of runs that
    // share a value.
    enum : uint32_t {
        kEnumerationReverse = 2,
        kEnumerationLongestEffectiveRangeNotRequired = 1u << 20,
    };
    using AttributesBlock = std::function<void(const ZAttributes& attributes, ZRange range, bool* stop)>;
    using AttributeBlock = std::function<void(const ZAttributeValue* value, ZRange range, bool* stop)>;

    static core::Ref<ZAttributedString> attributedStringWithString(const std::string& text,
                                                                   const ZAttributes& attributes = {});
    bool initWithString(const std::string& text, const ZAttributes& attributes);
    bool initWithString(const std::u16string& text, const ZAttributes& attributes);
    bool initWithString(const std::string& text) { return initWithString(text, ZAttributes{}); }
    bool init() { return initWithString(std::string()); }
    // Asserts a non-null argument; copies the text and every run.
    bool initWithAttributedString(const ZAttributedString* attr);

    // The text itself, as UTF-16 code units, and as UTF-8.
    const std::u16string& string() const { return buffer_; }
    std::string utf8String() const;
    // The runs themselves.
    const ZAttributeRuns& attributes() const { return runs_; }
    uint32_t length() const { return uint32_t(buffer_.size()); }

    // An immutable string returns itself; a mutable one a new immutable copy.
    virtual core::Ref<ZAttributedString> copy() const;
    core::Ref<ZMutableAttributedString> mutableCopy() const;

    bool isEqual(const core::Object* other) const;
    bool isEqualToAttributedString(const ZAttributedString* other) const;

    uint32_t indexOfEffectiveAttributeRunForIndex(uint32_t index) const;
    // The run's own attributes (range error "index beyond range of attributed
    // string" for index >= length); the name does not change the result.
    const ZAttributes& attributesAtIndex(uint32_t index, ZRange* effectiveRange,
                                         const std::string* name) const;
    ZAttributes attributesAtIndex(uint32_t index, ZRange* effectiveRange) const;
    const ZAttributeValue* attribute(const std::string& name, uint32_t index, ZRange* effectiveRange) const;
    const ZAttributes& attributesAtIndex(uint32_t index, ZRange* longestRange, ZRange rangeLimit,
                                         const std::string* name) const;
    ZAttributes attributesAtIndex(uint32_t index, ZRange* longestRange, ZRange rangeLimit) const;
    const ZAttributeValue* attribute(const std::string& name, uint32_t index, ZRange* longestRange,
                                     ZRange rangeLimit) const;

    // Range error "range was outisde of the attributed string" past the end.
    core::Ref<ZAttributedString> attributedSubstringFromRange(ZRange range) const;

    void enumerateAttributesInRange(ZRange range, uint32_t options, const AttributesBlock& block) const;
    void enumerateAttribute(const std::string& name, ZRange range, uint32_t options,
                            const AttributeBlock& block) const;

    // Each run's text in double quotes, then "{name: value, …}", joined by " ".
    std::string description() const override;

    // Measuring and drawing with the runs' fonts, colours and underline
    // (TTFontStringDrawing.cpp). Sizes are rounded up to whole points;
    // drawing goes into the current context and returns the size drawn.
    gfx::Size size() const;
    gfx::Size sizeConstrainedToSize(gfx::Size size) const;
    gfx::Size sizeConstrainedToSize(gfx::Size size, gfx::LineBreakMode mode) const;
    gfx::Size sizeConstrainedToSize(gfx::Size size, gfx::LineBreakMode mode, uint32_t numberOfLines) const;
    gfx::Size drawAtPoint(gfx::Point point) const;
    gfx::Size drawAtPoint(gfx::Point point, float width, gfx::LineBreakMode mode) const;
    gfx::Size drawInRect(gfx::Rect rect) const;
    gfx::Size drawInRect(gfx::Rect rect, gfx::LineBreakMode mode) const;
    gfx::Size drawInRect(gfx::Rect rect, gfx::LineBreakMode mode, gfx::TextAlignment alignment) const;
    gfx::Size drawInRect(gfx::Rect rect, gfx::LineBreakMode mode, gfx::TextAlignment alignment,
                         uint32_t numberOfLines) const;

protected:
    friend class ZMutableAttributedString;
    ZAttributedString() = default;

    std::u16string buffer_;
    ZAttributeRuns runs_;
};

class ZMutableAttributedString : public ZAttributedString {
public:
    static core::Ref<ZMutableAttributedString> attributedStringWithString(const std::string& text,
                                                                          const ZAttributes& attributes = {});

    core::Ref<ZAttributedString> copy() const override;

    void setAttributedString(const ZAttributedString* other);
    void replaceCharactersInRange(ZRange range, const std::string& text);
    void replaceCharactersInRange(ZRange range, const ZAttributedString* other);
    void appendAttributedString(const ZAttributedString* other);
    void insertAttributedString(const ZAttributedString* other, uint32_t index);
    void deleteCharactersInRange(ZRange range);
    void setAttributes(const ZAttributes& attributes, ZRange range);
    void addAttributes(const ZAttributes& attributes, ZRange range);
    void addAttribute(const std::string& name, const ZAttributeValue& value, ZRange range);
    void removeAttribute(const std::string& name, ZRange range);

    // The run positions covering a character range, splitting runs at its ends.
    ZRange rangeOfAttributeRunsForRange(ZRange range);
    void offsetRunsInRange(ZRange runs, int32_t offset);
    void cleanupAttributesInRange(ZRange runs);

protected:
    ZMutableAttributedString() = default;
    friend class ZAttributedString;
};

// UTF-8 ↔ UTF-16 (malformed input becomes U+FFFD).
std::u16string ZUtf16FromUtf8(const std::string& text);
std::string ZUtf8FromUtf16(const std::u16string& text);
