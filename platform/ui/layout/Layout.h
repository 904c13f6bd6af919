#pragma once
// Loads interface files (assets/ui/<Name>.layout, copied into the bundle's
// ui/ folder): XML describing objects by registered class, their properties,
// child objects, outlets and actions. docs/ui.md gives the format.
//
// A load reads, checks, then builds: a missing file answers nullopt without a
// word; one that cannot be read, is larger than kMaxFileBytes or is malformed
// answers nullopt and logs one LayoutError line ("file:line:column:
// message"); nothing is cached. Objects are made
// depth-first through the registry, outlets are connected before actions,
// and every made object then hears awakeFromNib(). Each object hears
// awakeAfterUsingCoder() (where it has one) right after its own decoding. Main thread.
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Bundle.h"
#include "platform/core/Ref.h"
#include "platform/ui/layout/ClassRegistry.h"

namespace ui {

class Layout {
public:
    static constexpr size_t kMaxFileBytes = size_t(1) << 20;
    static constexpr int kMaxDepth = 64;
    static constexpr size_t kMaxObjects = 10000;

    using Objects = std::vector<core::Ref<core::Object>>;

    // The top-level objects of ui/<name>.layout in `bundle`, in file order;
    // `owner` stands for the id "owner" (may be null when no file uses it).
    static std::optional<Objects> load(const core::Bundle& bundle, const std::string& name,
                                       core::Object* owner,
                                       const ClassRegistry& registry = ClassRegistry::shared());
    // The same from text; `file` names it in errors.
    static std::optional<Objects> loadFromData(const std::string& file, std::string data, core::Object* owner,
                                               const ClassRegistry& registry = ClassRegistry::shared());
    // As loadFromData, but a refusal is thrown rather than logged (tests, fuzzing).
    static Objects loadOrThrow(const std::string& file, std::string data, core::Object* owner,
                               const ClassRegistry& registry = ClassRegistry::shared());

    // The first of `objects` of the class registered as `className`, or null.
    static core::Object* firstOfKind(const Objects& objects, std::string_view className,
                                     const ClassRegistry& registry = ClassRegistry::shared());
};

}  // namespace ui
