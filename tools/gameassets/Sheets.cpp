// Sprite-frame lists in the engine's format 1: untrimmed frames, so each
// frame's rectangle is its source size and the sprite's content size.
#include "platform/core/Format.h"
#include "tools/gameassets/Families.h"

namespace gameassets {

core::Value frameList(const std::vector<SheetFrame>& frames, int frameW, int frameH,
                      const std::string& texture, int textureW, int textureH) {
    std::vector<core::Value::Dictionary::Entry> entries;
    for (const SheetFrame& f : frames) {
        const int x = 2 + (frameW + 4) * f.column, y = 2 + (frameH + 4) * f.row;
        if (x + frameW + 2 > textureW || y + frameH + 2 > textureH)
            throw GeneratorError(texture + ": frame " + f.name + " falls outside the texture");
        // The string view: g++ 12 at -O2 falsely reports a value made from
        // a C string literal here as freeing a non-heap object.
        core::Value::Dictionary frame;
        frame.set("frame", core::Value(core::format("{{%d,%d},{%d,%d}}", x, y, frameW, frameH)));
        frame.set("offset", core::Value(std::string_view("{0,0}")));
        frame.set("sourceSize", core::Value(core::format("{%d,%d}", frameW, frameH)));
        entries.emplace_back(f.name, core::Value(std::move(frame)));
    }
    core::Value::Dictionary metadata;
    metadata.set("format", core::Value(1));
    metadata.set("textureFileName", core::Value(texture));
    metadata.set("size", core::Value(core::format("{%d,%d}", textureW, textureH)));
    core::Value::Dictionary list;
    list.set("frames", core::Value(core::Value::Dictionary(std::move(entries))));
    list.set("metadata", core::Value(std::move(metadata)));
    return core::Value(std::move(list));
}

}  // namespace gameassets
