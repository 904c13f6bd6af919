/*
 * Finds a controller, view or cell by a short name. The name is turned into an ordered list of
 * "file:" and "class:" candidates, using the newest Settings alive and the device's shape, and
 * walk tries them until one yields an object of the wanted type. setParams and setRecords then
 * fill a controller through the setters its class has registered. The settings are shared by all
 * callers: with none alive, look-ups go on with empty prefix and suffix, while changes are logged
 * and dropped.
 */
#include "online/dashboard/loader/OFControllerLoader.h"

#include "online/client/front/ZaruZudiv.h"
#include "online/dashboard/dashboard/OFDashboardGeometry.h"
#include "platform/core/Bundle.h"
#include "platform/core/Log.h"
#include "platform/ui/layout/Coder.h"
#include "platform/ui/layout/Layout.h"
#include "platform/ui/views/Device.h"

// An override that is unset takes no part in look-ups, but one set to an empty string does, which
// is why those two are optional and the plain pair isn't.
struct OFControllerLoader::Settings::State {
    std::string prefix;
    std::string suffix;
    std::optional<std::string> overridePrefix;
    std::optional<std::string> overrideSuffix;
    std::function<OFControllerLoader::Device()> deviceQuery;
};

namespace {

using LoaderState = OFControllerLoader::Settings::State;

// The chain of the settings alive (not owned: their owners keep them).
OFNewestAlive<OFControllerLoader::Settings>::Head& settingsChain() {
    static OFNewestAlive<OFControllerLoader::Settings>::Head newest = nullptr;
    return newest;
}

// The newest settings alive; null when none are.
OFControllerLoader::Settings* newestSettings() {
    return OFNewestAlive<OFControllerLoader::Settings>::newest(settingsChain());
}

// Lets look-ups go on without a null check. It is const, and changedState answers null instead of
// handing it out, so nothing can be written into it.
const LoaderState kNoSettings{};

// What the look-ups use: the newest settings, else empty names.
const LoaderState& loaderState() {
    // The reference points into the newest settings and is good only while they live, so use it at
    // once and don't store it.
    return newestSettings() ? newestSettings()->state() : kNoSettings;
}

// The newest settings to change; null (logged) without any.
LoaderState* changedState(const char* change) {
    if (!newestSettings()) {
        core::log("OFControllerLoader: no loader settings are alive; %s changes nothing", change);
        return nullptr;
    }
    return &newestSettings()->state();
}

enum class Kind { Controller, Cell, View };

// One (suffix, prefix) pair's candidates for `name`, in look-up order.
void appendCandidates(std::vector<std::string>& out, Kind kind, const std::string& name,
                      const std::string& suffix, const std::string& prefix,
                      OFControllerLoader::Device device) {
    // For a controller "Home" with suffix "Of" and prefix "OF", on a small screen in landscape:
    // "file:HomeControllerLandscapeOf", "file:HomeControllerOf", "class:OFHomeController". Files
    // come before the class, so adding an interface file replaces a page built in code.
    switch (kind) {
        case Kind::Controller:
            if (device.largeScreen)
                out.push_back("file:" + name + "ControllerIPad" + suffix);
            else if (device.landscape)
                out.push_back("file:" + name + "ControllerLandscape" + suffix);
            out.push_back("file:" + name + "Controller" + suffix);
            out.push_back("class:" + prefix + name + "Controller");
            break;
        case Kind::Cell:
            // A cell's device word stands before "Cell", a controller's after "Controller":
            // "RowIPadCellOf" but "RowControllerIPadOf".
            if (device.largeScreen)
                out.push_back("file:" + name + "IPadCell" + suffix);
            else if (device.landscape)
                out.push_back("file:" + name + "LandscapeCell" + suffix);
            out.push_back("file:" + name + "Cell" + suffix);
            out.push_back("class:" + prefix + name + "Cell");
            break;
        case Kind::View:
            // Two separate tests, unlike the other kinds: a large screen in landscape tries the
            // "IPad" file, then the "Landscape" one, then the plain one. Views have no class
            // candidate.
            if (device.largeScreen) out.push_back("file:" + name + "IPad" + suffix);
            if (device.landscape) out.push_back("file:" + name + "Landscape" + suffix);
            out.push_back("file:" + name + suffix);
            break;
    }
}

// The override's candidates come first and the plain ones always follow, so an override needs to
// supply only what it changes. With "OF"/"Of" and the override "My"/"_my", "Home" on a small
// portrait screen gives HomeController_my, MyHomeController, HomeControllerOf, OFHomeController.
std::vector<std::string> candidates(Kind kind, const std::string& name) {
    const LoaderState& s = loaderState();
    const OFControllerLoader::Device device = OFControllerLoader::device();
    std::vector<std::string> out;
    // Controllers and cells take the override only as a pair; views need
    // only its suffix.
    const bool overridePair = s.overridePrefix && s.overrideSuffix;
    // Either test guarantees that overrideSuffix holds a value before it is dereferenced. The
    // prefix may be unset for a view, which doesn't use it.
    if (kind == Kind::View ? bool(s.overrideSuffix) : overridePair)
        appendCandidates(out, kind, name, *s.overrideSuffix, s.overridePrefix.value_or(""), device);
    appendCandidates(out, kind, name, s.suffix, s.prefix, device);
    return out;
}

// The first top-level object of ui/<file>.layout that is a T, or null.
template <class T>
core::Ref<T> loadFromFile(const std::string& file, core::Object* owner) {
    // A missing bundle or a file that doesn't load gives null, which walk takes as "try the next
    // candidate".
    const core::Bundle* bundle = core::Bundle::mainBundle();
    if (!bundle) return nullptr;
    auto objects = ui::Layout::load(*bundle, file, owner);
    if (!objects) return nullptr;
    for (const auto& object : *objects)
        if (auto* wanted = dynamic_cast<T*>(object.get())) return core::Ref<T>(wanted);
    return nullptr;
}

// A bare instance of the registered class `className` when it is a T.
template <class T>
core::Ref<T> makeFromClass(const std::string& className) {
    // Null for a name that isn't registered, a class registered without a maker, or an object that
    // isn't a T. The object comes back without init having been called here; that is the caller's
    // step.
    const ui::ClassRegistry::ClassInfo* info = ui::ClassRegistry::shared().find(className);
    if (!info || !info->make) return nullptr;
    core::Ref<core::Object> made = info->make();
    auto* wanted = dynamic_cast<T*>(made.get());
    return wanted ? core::Ref<T>(wanted) : nullptr;
}

// Walks `list`: files through the interface-file loader, classes through
// `fromClass`; the first non-null answers.
template <class T, class FromClass>
core::Ref<T> walk(const std::vector<std::string>& list, core::Object* owner, FromClass fromClass) {
    // A candidate that fails is passed over without a log, so a file with no object of type T
    // falls through to the class of the same name.
    for (const std::string& candidate : list) {
        // Cuts at the first colon: "class:OFHomeController" becomes "OFHomeController".
        const std::string body = candidate.substr(candidate.find(':') + 1);
        core::Ref<T> found = candidate.starts_with("file:") ? loadFromFile<T>(body, owner) : fromClass(body);
        if (found) return found;
    }
    return nullptr;
}

const ui::ClassRegistry::ClassInfo* findClass(const std::string& name, const char* kindWord) {
    const LoaderState& s = loaderState();
    const ui::ClassRegistry& registry = ui::ClassRegistry::shared();
    // Here the override prefix works alone, while candidates() wants the suffix set as well for
    // controllers and cells. An override class that isn't registered falls back to the plain
    // prefix.
    if (s.overridePrefix)
        if (const auto* info = registry.find(*s.overridePrefix + name + kindWord)) return info;
    return registry.find(s.prefix + name + kindWord);
}

}  // namespace

// New settings start blank and hide older ones without copying from them; when they are destroyed,
// the newest of those left is in force again.
OFControllerLoader::Settings::Settings()
    : m_state(std::make_unique<State>()), m_alive(settingsChain(), *this) {}

OFControllerLoader::Settings::~Settings() = default;  // unlinked (m_alive), wherever they are

// Null here means an empty prefix; for the override setters below, null switches the override off.
void OFControllerLoader::setClassNamePrefix(std::optional<std::string> prefix) {
    if (LoaderState* s = changedState("the class-name prefix")) s->prefix = prefix.value_or("");
}
void OFControllerLoader::setAssetFileSuffix(std::optional<std::string> suffix) {
    if (LoaderState* s = changedState("the file suffix")) s->suffix = suffix.value_or("");
}
void OFControllerLoader::setOverrideClassNamePrefix(std::optional<std::string> prefix) {
    if (LoaderState* s = changedState("the override prefix")) s->overridePrefix = std::move(prefix);
}
void OFControllerLoader::setOverrideAssetFileSuffix(std::optional<std::string> suffix) {
    if (LoaderState* s = changedState("the override suffix")) s->overrideSuffix = std::move(suffix);
}
void OFControllerLoader::setDeviceQuery(std::function<Device()> query) {
    if (LoaderState* s = changedState("the device query")) s->deviceQuery = std::move(query);
}

// Asked again at each look-up, so turning the screen changes which files are tried next. A device
// query, when set, answers alone; otherwise the main screen's size and the client's dashboard
// orientation do, with orientation 1 when there is no client.
OFControllerLoader::Device OFControllerLoader::device() {
    if (loaderState().deviceQuery) return loaderState().deviceQuery();
    Device d;
    d.largeScreen = ui::Screen::mainScreen().isLargeScreen();
    const ZaruZudiv* client = ZaruZudiv::sharedInstance();
    d.landscape = dashboardIsInLandscapeMode(d.largeScreen, client ? client->dashboardOrientation() : 1);
    return d;
}

// Clears the newest settings only, overrides and device query included; older ones keep their
// values. With none alive it does nothing, and logs nothing.
void OFControllerLoader::reset() {
    if (newestSettings()) newestSettings()->state() = LoaderState{};
}

// The very list load() walks, in the same order, which makes it the place to see why a name leads
// to a certain file or class.
std::vector<std::string> OFControllerLoader::controllerCandidates(const std::string& name) {
    return candidates(Kind::Controller, name);
}
std::vector<std::string> OFControllerLoader::cellCandidates(const std::string& name) {
    return candidates(Kind::Cell, name);
}
std::vector<std::string> OFControllerLoader::viewCandidates(const std::string& name) {
    return candidates(Kind::View, name);
}

core::Ref<ui::ViewController> OFControllerLoader::load(const std::string& name, core::Object* owner) {
    // Only controllers made from a class get init() here; those from a file are returned as the
    // layout loader left them. An init() that answers false drops the object and the walk goes on.
    return walk<ui::ViewController>(controllerCandidates(name), owner, [](const std::string& className) {
        core::Ref<ui::ViewController> controller = makeFromClass<ui::ViewController>(className);
        if (!controller || !controller->init()) return core::Ref<ui::ViewController>();
        return controller;
    });
}

core::Ref<ui::View> OFControllerLoader::loadView(const std::string& name, core::Object* owner) {
    // walk needs a class step, but view candidates are files only, so this one is never called.
    return walk<ui::View>(viewCandidates(name), owner,
                          [](const std::string&) { return core::Ref<ui::View>(); });
}

core::Ref<ui::TableViewCell> OFControllerLoader::loadCell(const std::string& name, core::Object* owner) {
    core::Ref<ui::TableViewCell> cell =
        walk<ui::TableViewCell>(cellCandidates(name), owner, [&](const std::string& className) {
            core::Ref<ui::TableViewCell> made = makeFromClass<ui::TableViewCell>(className);
            if (!made) return made;
            // An OFNamedCell is told its name and owner in place of initWithStyle; other cells
            // take the name as the second argument of initWithStyle, and a refusal there moves on
            // to the next candidate.
            if (auto* named = dynamic_cast<OFNamedCell*>(made.get())) {
                named->initOFTableCellHelper(name);
                named->setOwner(owner);
            } else if (!made->initWithStyle(ui::TableViewCellStyle::Default, name)) {
                return core::Ref<ui::TableViewCell>();
            }
            return made;
        });
    // Applies to cells from files and from classes alike. Only the height is raised to the
    // minimum; a taller cell and the frame's origin and width stay as they are.
    if (cell && device().largeScreen) {
        gfx::Rect frame = cell->frame();
        if (frame.size.height < kLargeScreenMinimumCellHeight) {
            frame.size.height = kLargeScreenMinimumCellHeight;
            cell->setFrame(frame);
        }
    }
    return cell;
}

core::Ref<ui::ViewController> OFControllerLoader::loadWithParamsDictionary(const std::string& name,
                                                                           const Params& params,
                                                                           core::Object* owner) {
    // The parameters arrive after init(), so a controller can't count on them there.
    core::Ref<ui::ViewController> controller = load(name, owner);
    if (controller) setParams(*controller, params);
    return controller;
}

void OFControllerLoader::setParams(ui::ViewController& controller, const Params& params) {
    // A custom loader takes the whole set and the registry is left out, so the unknown-key log
    // below doesn't cover its keys.
    if (auto* custom = dynamic_cast<OFCustomLoader*>(&controller)) {
        custom->customLoader(params);
        return;
    }
    const ui::ClassRegistry& registry = ui::ClassRegistry::shared();
    // Without a registered class info is null, and each key is then logged as unknown.
    const ui::ClassRegistry::ClassInfo* info = registry.mostDerivedClassOf(controller);
    for (const auto& [key, value] : params) {
        const auto* setter = info ? registry.property(*info, key) : nullptr;
        if (!setter) {
            core::log("ControllerLoader received unknown key %s = %s", key.c_str(), value.c_str());
            continue;
        }
        // The setters are the ones layouts use and expect a coder, so each value gets one over an
        // otherwise empty node.
        ui::LayoutNode node;
        node.element = "param";
        ui::Coder coder("ControllerLoader", node);
        // Caught inside the loop, so one refused value is logged and the keys after it are still
        // set.
        try {
            (*setter)(controller, value, coder);
        } catch (const ui::LayoutError& error) {
            core::log("ControllerLoader refused %s = %s: %s", key.c_str(), value.c_str(),
                      error.message.c_str());
        }
    }
}

// Like setParams, but for objects: it goes through the class's outlets, whose setters refuse by
// returning false, not by throwing. A null record is handed on to the setter as null.
void OFControllerLoader::setRecords(ui::ViewController& controller,
                                    const std::map<std::string, core::Ref<core::Object>>& records) {
    const ui::ClassRegistry& registry = ui::ClassRegistry::shared();
    const ui::ClassRegistry::ClassInfo* info = registry.mostDerivedClassOf(controller);
    for (const auto& [key, record] : records) {
        const auto* setter = info ? registry.outlet(*info, key) : nullptr;
        if (!setter) {
            core::log("ControllerLoader received unknown record %s", key.c_str());
            continue;
        }
        if (!(*setter)(controller, record.get()))
            core::log("ControllerLoader refused the record %s: not of the class it takes", key.c_str());
    }
}

// Looks at registered classes only and makes nothing; a controller that exists just as an
// interface file gives null.
const ui::ClassRegistry::ClassInfo* OFControllerLoader::getControllerClass(const std::string& name) {
    return findClass(name, "Controller");
}
const ui::ClassRegistry::ClassInfo* OFControllerLoader::getViewClass(const std::string& name) {
    return findClass(name, "View");
}

// Checks loadCell's own candidates without making a cell. True means that a file or class of such
// a name exists, not that it yields a cell: neither the file's contents nor the class's type is
// looked at.
bool OFControllerLoader::hasCell(const std::string& name) {
    const core::Bundle* bundle = core::Bundle::mainBundle();
    for (const std::string& candidate : cellCandidates(name)) {
        const std::string body = candidate.substr(candidate.find(':') + 1);
        // Without a main bundle files count as absent, but a registered class can still answer.
        const bool present = candidate.starts_with("file:")
                                 ? bundle && bundle->pathForResource(body, "layout", "ui").has_value()
                                 : ui::ClassRegistry::shared().find(body) != nullptr;
        if (present) return true;
    }
    return false;
}
