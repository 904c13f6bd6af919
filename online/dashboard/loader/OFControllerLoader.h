#pragma once
// Makes dashboard screens, cells and views from short names ("HighScore",
// "TabbedPageHeader", "User"). Each kind is looked for as an interface file
// (ui/<file>.layout in the main bundle) and then, but for views, as a
// registered class:
//
//   controller: <N>ControllerIPad<S> or <N>ControllerLandscape<S>, then
//               <N>Controller<S>, then the class <P><N>Controller
//   cell:       <N>IPadCell<S> or <N>LandscapeCell<S>, then <N>Cell<S>,
//               then the class <P><N>Cell
//   view:       <N>IPad<S>, then (in landscape, also after a missing large-
//               screen file) <N>Landscape<S>, then <N><S>
//
// with N the short name, S the file suffix and P the class prefix. The
// override pair (the game's own prefix and suffix) is tried first when both
// are set; views need only the override suffix. A missing file moves on to
// the next candidate without a word; a malformed one is logged by the
// interface-file loader ("file:line:column: message") and also moves on.
// The first top-level object of the wanted kind answers a file.
//
// State: the prefix, the suffix, the override pair and the device query,
// kept by their owner (OFControllerLoader::Settings); nothing cached.
// Main thread only.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "online/kernel/smart/OFNewestAlive.h"
#include "platform/core/Ref.h"
#include "platform/ui/layout/ClassRegistry.h"
#include "platform/ui/navigation/ViewController.h"
#include "platform/ui/tables/TableViewCell.h"
#include "platform/ui/views/View.h"

// A controller that takes its whole parameter list itself instead of one
// registered property per key.
class OFCustomLoader {
public:
    virtual void customLoader(const std::vector<std::pair<std::string, std::string>>& params) = 0;

protected:
    ~OFCustomLoader() = default;
};

// A cell class made by name: it hears its short name (its reuse identifier)
// and the owner. Cells from interface files hear neither.
class OFNamedCell {
public:
    virtual void initOFTableCellHelper(const std::string& reuseIdentifier) = 0;
    virtual void setOwner(core::Object* /*owner*/) {}

protected:
    ~OFNamedCell() = default;
};

class OFControllerLoader {
public:
    using Params = std::vector<std::pair<std::string, std::string>>;

    // What the variants depend on.
    struct Device {
        bool largeScreen = false;
        bool landscape = false;
    };
    // Large screens raise shorter cells to this height.
    static constexpr float kLargeScreenMinimumCellHeight = 60;

    // The names and the device query belong to an owner: the newest Settings
    // alive is the loader's, and the one before it again when it goes (the
    // dashboard's state keeps one; a test of the loader alone its own).
    // Without one the names are empty, the device query the default, and
    // the setters below log and change nothing.
    class Settings {
    public:
        Settings();
        ~Settings();
        Settings(const Settings&) = delete;
        Settings& operator=(const Settings&) = delete;

        struct State;  // the names and the query (OFControllerLoader.cpp)
        State& state() { return *m_state; }

    private:
        std::unique_ptr<State> m_state;
        OFNewestAlive<Settings> m_alive;  // in the settings' chain (OFControllerLoader.cpp)
    };

    static void setClassNamePrefix(std::optional<std::string> prefix);
    static void setAssetFileSuffix(std::optional<std::string> suffix);
    static void setOverrideClassNamePrefix(std::optional<std::string> prefix);
    static void setOverrideAssetFileSuffix(std::optional<std::string> suffix);
    // Null restores the default: the main screen's size class, and landscape
    // by the dashboard's orientation.
    static void setDeviceQuery(std::function<Device()> query);
    static Device device();
    // The newest settings back to empty strings, no override, default device query.
    static void reset();

    // A screen for `name`, or null. A class whose init fails counts as not
    // found (the next candidate is tried), for screens and cells alike.
    static core::Ref<ui::ViewController> load(const std::string& name, core::Object* owner = nullptr);
    // A view from an interface file (never from a class), or null.
    static core::Ref<ui::View> loadView(const std::string& name, core::Object* owner = nullptr);
    // A table cell, or null; on a large screen at least 60 points high.
    static core::Ref<ui::TableViewCell> loadCell(const std::string& name, core::Object* owner = nullptr);
    // `load`, then the parameters: to customLoader when the controller takes
    // them whole, else each key to the controller's registered property of
    // that name, in order. Keys with no such property (and values the
    // property refuses) are logged and skipped: a parameter list can never
    // reach more than what the class registered.
    static core::Ref<ui::ViewController> loadWithParamsDictionary(const std::string& name,
                                                                  const Params& params,
                                                                  core::Object* owner = nullptr);
    // The parameters alone, to a controller made already (as above).
    static void setParams(ui::ViewController& controller, const Params& params);
    // Records by name: each to the controller's registered outlet of that
    // name. A name with no outlet, and a record of a class the outlet does
    // not take, is logged and skipped.
    static void setRecords(ui::ViewController& controller,
                           const std::map<std::string, core::Ref<core::Object>>& records);

    // The registered class <P><N>Controller / <P><N>View, override prefix
    // first; null when neither exists.
    static const ui::ClassRegistry::ClassInfo* getControllerClass(const std::string& name);
    static const ui::ClassRegistry::ClassInfo* getViewClass(const std::string& name);
    // Whether loadCell(name) has something to make: one of its candidate
    // interface files is in the bundle or its class is registered. Makes
    // nothing (a file is not read, so one that turns out unusable still
    // counts).
    static bool hasCell(const std::string& name);

    // The candidates, in look-up order, as "file:<name>" or "class:<name>"
    // (tests and the docs; the loaders walk the same lists).
    static std::vector<std::string> controllerCandidates(const std::string& name);
    static std::vector<std::string> cellCandidates(const std::string& name);
    static std::vector<std::string> viewCandidates(const std::string& name);
};
