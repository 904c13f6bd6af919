#pragma once
// Every page class of the dashboard, area by area (online/pages/<area>/),
// registered for the controller loader, and the one way a page opens
// another: OFPages::load<OFInboxController>() makes the page registered
// under OFInboxController::kName, typed. The running client calls
// registerClasses once when it installs the dashboard; a second call
// replaces the same entries. docs/online-pages.md says how a page joins.
//
// load<P>: the controller loader's screen for P::kName (an interface file
// first, then the registered class, as OFDashboard::loadController), when
// it is a P; otherwise null and one log line naming the page. The loader by
// name (OFDashboard::loadController) stays for names that come from
// interface files, server links and data tables.
// Main thread.
#include <concepts>
#include <string_view>

#include "platform/core/Ref.h"
#include "platform/ui/layout/ClassRegistry.h"
#include "platform/ui/navigation/ViewController.h"

namespace OFPages {

void registerClasses(ui::ClassRegistry& registry = ui::ClassRegistry::shared());

// A page the loader makes by its own name constant.
template <class P>
concept NamedPage = std::derived_from<P, ui::ViewController> && requires {
    { P::kName } -> std::convertible_to<std::string_view>;
};

namespace detail {
// The loader's screen for `name`, or null.
core::Ref<ui::ViewController> loadNamed(std::string_view name);
// The one log line of a load that answered nothing (`made` null) or
// another class.
void reportMissing(std::string_view name, const ui::ViewController* made);
}  // namespace detail

// The page named `name` as a P, or null (logged): a class's other names
// (its header's name constants besides kName), or a name taken from a data
// table whose pages share the base P.
template <class P>
requires std::derived_from<P, ui::ViewController> core::Ref<P> load(std::string_view name) {
    core::Ref<ui::ViewController> made = detail::loadNamed(name);
    if (auto* page = dynamic_cast<P*>(made.get())) return core::keepAlive(page);
    detail::reportMissing(name, made.get());
    return nullptr;
}

// The page P, by its own name constant, or null (logged).
template <NamedPage P>
core::Ref<P> load() {
    return load<P>(P::kName);
}

}  // namespace OFPages
