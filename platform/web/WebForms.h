#pragma once
// HTML forms of a page: what the page declares (each form's action, method
// and encoding; each control's kind, name, value and box as laid out), and
// the request a submission makes.
//
// Controls: input of type text (and any type not listed), password, email,
// hidden, submit, checkbox and button; textarea; button (type submit by
// default, or button); label (its `for`, or the control it wraps); select
// with its options (in optgroups too; one chosen: the last marked
// `selected`, else the first not disabled, else none). Other input types
// (file, radio, image…) are shown as text fields; a `select multiple` is
// one choice like any select. A control's form is the one it stands in,
// or, when it names one with `form="id"`, the form the first element with
// that id is (none when that element is no form). A control is disabled
// by its `disabled` attribute or by a disabled `fieldset` around it (not
// when it stands in that fieldset's first `legend`); an option by its own
// `disabled` or its optgroup's.
//
// Submission: the fields of one form in document order — every named text,
// password, e-mail, hidden and textarea control; checked checkboxes (value
// "on" without one); each named select's chosen option (its value, else
// its text) unless that option is disabled; the submit control that was
// pressed when it has a name. Disabled controls send nothing. GET replaces the action's query with the
// fields; POST sends them as application/x-www-form-urlencoded, or as multipart/form-data when the form's
// enctype says so: a fresh random boundary for every submission, one that no name or value holds, and the
// body closed with the final delimiter (platform/net/MultipartBody.h). Urlencoded names and values are
// percent-encoded (a blank as %20). A multipart submission whose field name
// holds a carriage return, a line feed or a double quote is refused: it
// could not be told apart from the part's header.
//
// Plain values and functions; any thread.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/gfx/Geometry.h"
#include "platform/net/UrlConnection.h"

namespace web {

// A select shows at most this many characters of an option (its label),
// an ellipsis for the rest; what it sends is the whole value.
constexpr size_t kMaxShownOptionCharacters = 300;

struct WebForm {
    std::string action;  // absolute; the page's address when the form names none
    std::string method;  // "GET" or "POST"
    bool multipart = false;
};

struct SelectOption {
    std::string label;  // its text, blanks collapsed
    std::string value;  // its value attribute, else its text
    bool disabled = false;
};

struct FormControl {
    // A radio button is one of a group: the radio buttons of its form (or of
    // none) with its name; at most one of a group is checked (a nameless one
    // is a group of its own).
    enum class Kind {
        Text,
        Password,
        Email,
        Hidden,
        Submit,
        Checkbox,
        Radio,
        TextArea,
        Button,
        Label,
        Select
    };
    Kind kind = Kind::Text;
    int form = -1;  // index into the page's forms; -1 outside any form
    std::string name;
    std::string value;  // the value attribute; for textarea its text
    std::string id;
    std::string text;                   // the shown text of a button, label or textarea
    std::string labelFor;               // a label's target id (the control it wraps when it names none)
    bool checked = false;               // a checkbox's or radio button's initial state
    bool isSubmit = false;              // pressing it submits its form
    bool disabled = false;              // neither editable nor sent
    std::vector<SelectOption> options;  // a select's, in document order
    int selected = -1;                  // a select's chosen option (-1: it has none)
    std::optional<gfx::Rect> frame;     // page pixels; none when it is not laid out (hidden)
};

using FormFields = std::vector<std::pair<std::string, std::string>>;

// The fields form `form` sends (above), from `controls` as they stand now
// (a text control's value, a checkbox's or radio button's checked, a
// select's selected);
// `pressed` is the index of the submit control pressed, -1 for none.
FormFields formFields(const std::vector<FormControl>& controls, int form, int pressed = -1);

// The request submitting `fields` to `form`; null, with the reason in
// `refusal`, for a multipart form with a field name refused above.
std::optional<net::UrlRequest> formSubmission(const WebForm& form, const FormFields& fields,
                                              std::string* refusal = nullptr);

}  // namespace web
