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
        entries.emplace_back(
            f.name, core::Value(core::Value::Dictionary{
                        {"frame", core::Value(core::format("{{%d,%d},{%d,%d}}", x, y, frameW, frameH))},
                        {"offset", core::Value("{0,0}")},
                        {"sourceSize", core::Value(core::format("{%d,%d}", frameW, frameH))}}));
    }
    return core::Value(core::Value::Dictionary{
        {"frames", core::Value(core::Value::Dictionary(std::move(entries)))},
        {"metadata", core::Value(core::Value::Dictionary{
                         {"format", core::Value(1)},
                         {"textureFileName", core::Value(texture)},
                         {"size", core::Value(core::format("{%d,%d}", textureW, textureH))}})}});
}

}  // namespace gameassets
