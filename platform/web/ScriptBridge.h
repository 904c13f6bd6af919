#pragma once
// The web view's script bridge: there is no script engine, only the fixed
// set of calls the dashboard and the social-network dialogs make into their
// pages, recognised here. Arguments are string (or number) literals, parsed
// as literals and never pasted into anything; a text that is not exactly
// one of these calls (blanks and one closing ";" allowed) is not a call.
//
//   document.title                                   → DocumentTitle
//   document.body.className                          → BodyClassName
//   document.body.setAttribute('orientation', 90);   → SetBodyAttribute (name, value)
//   document.body.removeAttribute('orientation');    → RemoveBodyAttribute (name)
//   email.blur();                                    → Blur (name: the identifier)
//   setOrientation('portrait' | 'landscape')         → SetOrientation (value)
//   OF.navigateToUrl('<url>', {})                    → NavigateToUrl (value: the URL)
//   OF.goBack()                                      → GoBack
//   OF.tappedBarButton()                             → TappedBarButton
//   OF.flags.globalBarButton                         → GlobalBarButtonFlag
//
// Pure functions; any thread.
#include <optional>
#include <string>
#include <string_view>

namespace web {

enum class ScriptCommand {
    DocumentTitle,
    BodyClassName,
    SetBodyAttribute,
    RemoveBodyAttribute,
    Blur,
    SetOrientation,
    NavigateToUrl,
    GoBack,
    TappedBarButton,
    GlobalBarButtonFlag,
};

struct ScriptCall {
    ScriptCommand command = ScriptCommand::DocumentTitle;
    std::string name;   // attribute name; the identifier to blur
    std::string value;  // attribute value; orientation; URL

    friend bool operator==(const ScriptCall&, const ScriptCall&) = default;
};

// The call `script` makes, or nullopt when it is none of the table's.
std::optional<ScriptCall> parseScript(std::string_view script);

}  // namespace web
