#pragma once
// HTML forms of a page: what the page declares (each form's action, method
// and encoding; each control's kind, name, value and box as laid out), and
// the request a submission makes.
//
// Controls: input of type text (and any type not listed), password, email,
// hidden, submit, checkbox, radio and button; textarea (its text kept
// exactly); button (type submit by default, or button); label (the control
// its `for` names, or the control it wraps: FormControl::labelled); select
// with its options (in optgroups too; one chosen: the last marked
// `selected`, else the first not disabled, else none). Other input types
// (file, image…) are shown as text fields; a `select multiple` is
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
// pressed when it has a name; a hidden control named `_charset_` sends the
// name of the form's encoding. Disabled controls send nothing. GET replaces
// the action's query with the fields; POST sends them as
// application/x-www-form-urlencoded, or as multipart/form-data when the
// form's enctype says so: a fresh random boundary for every submission, one
// that no name or value holds, and the body closed with the final delimiter
// (platform/net/MultipartBody.h). A multipart submission whose field name
// holds a carriage return, a line feed or a double quote is refused: it
// could not be told apart from the part's header.
//
// Names and values are sent as HTML sends them: each line break (CR, LF or
// CR LF) as CR LF, in the form's encoding (formEncoding), each character it
// cannot hold as "&#N;" (encoding::encodeText); urlencoded, each byte but
// ASCII letters, digits and * - . _ as %XX, a blank as "+"
// (core::appendFormUrlEncoded).
//
// Plain values and functions; any thread.
#include <optional>
#include <string>
#include <string_view>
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
    std::string encoding = "utf-8";  // what it sends in, by its lowercase name (formEncoding)
};

// The encoding a form sends in, as HTML picks it: with an `accept-charset`
// (`acceptCharset`, null without one), the first of its labels (split at
// blanks) that names an encoding, UTF-8 when none does; without one, the
// page's (`pageCharset`). One that has no encoder (UTF-16BE, UTF-16LE,
// replacement: encoding::hasEncoder) is UTF-8. Its lowercase
// name ("shift_jis").
std::string formEncoding(const char* acceptCharset, std::string_view pageCharset);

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
    // The value attribute (a text, password or e-mail field's without line
    // breaks, as HTML sanitizes it); a textarea's text exactly as the page has it (its
    // line breaks, blank lines and leading blanks; one line feed right after
    // the start tag dropped, as the HTML parser drops it).
    std::string value;
    std::string id;
    std::string text;  // the shown text of a button, label or textarea
    // A label's control, an index into the page's controls (-1: none): the
    // first element with the id its `for` names when that is a control it
    // can label (not a hidden input, a label or an option list's parts), else
    // without `for` the first such control it wraps.
    int labelled = -1;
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
// `pressed` is the index of the submit control pressed, -1 for none;
// `encoding` the form's (WebForm::encoding), which `_charset_` sends.
FormFields formFields(const std::vector<FormControl>& controls, int form, int pressed = -1,
                      std::string_view encoding = "utf-8");

// The request submitting `fields` to `form`; null, with the reason in
// `refusal`, for a multipart form with a field name refused above.
std::optional<net::UrlRequest> formSubmission(const WebForm& form, const FormFields& fields,
                                              std::string* refusal = nullptr);

}  // namespace web
