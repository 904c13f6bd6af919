/*
 * Chooses a form's encoding, collects the fields it sends and builds the request that carries
 * them. Fields are gathered as plain page text; line breaks and encoding are dealt with only when
 * the request is built, so callers must not convert them beforehand. The encoding travels between
 * the steps as a name and is looked up again where needed, and nothing is kept between calls.
 */
#include "platform/web/WebForms.h"

#include <algorithm>

#include "platform/core/PercentEncoding.h"
#include "platform/encoding/TextEncoders.h"
#include "platform/net/MultipartBody.h"
#include "platform/web/AsciiText.h"
#include "platform/web/TextEncoding.h"
#include "platform/web/WebUrl.h"

namespace web {

namespace {

// An unknown name falls back to UTF-8, whose own lookup is dereferenced untested, so the table
// must hold that entry.
const encoding::TextEncoding& encodingOf(std::string_view name) {
    const encoding::TextEncoding* found = encoding::textEncodingNamed(name);
    return found ? *found : *encoding::textEncodingNamed("utf-8");
}

// Each line break (CR, LF, CR LF) as CR LF.
std::string withCrLf(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            out += "\r\n";
            // Skips the LF of a CR LF pair, which would otherwise count as a second break. LF
            // followed by CR still makes two.
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

// A name or a value as the form sends it: line breaks as CR LF, in its encoding.
std::string sentText(std::string_view text, const encoding::TextEncoding& encoding) {
    // Breaks are normalized before encoding, while CR and LF are still single bytes of the source
    // text.
    return encoding::encodeText(withCrLf(text), encoding);
}

std::string urlEncodedFields(const FormFields& fields, const encoding::TextEncoding& encoding) {
    std::string out;
    for (const auto& [name, value] : fields) {
        // After one field the output holds at least "=", so testing for empty places the separator
        // correctly even after a field with empty name and value.
        if (!out.empty()) out += '&';
        // Escaping works on the encoded bytes, so the same letter differs by encoding: é is %C3%A9
        // in UTF-8 but %E9 in windows-1252.
        core::appendFormUrlEncoded(out, sentText(name, encoding));
        out += '=';
        core::appendFormUrlEncoded(out, sentText(value, encoding));
    }
    return out;
}

}  // namespace

std::string formEncoding(const char* acceptCharset, std::string_view pageCharset) {
    std::string name(pageCharset);
    if (acceptCharset) {
        // Once the attribute is present the page's charset no longer counts, even if the attribute
        // is empty or names nothing known.
        name = "utf-8";
        const std::string_view labels = acceptCharset;
        for (size_t at = 0; at < labels.size();) {
            if (isHtmlBlank(labels[at])) {
                ++at;
                continue;
            }
            // End of the label starting at `at`: in "bogus shift_jis" the first label spans 0 to
            // 5; if it is unknown, the scan resumes at 5, skips the blank and reads the second
            // from 6.
            const size_t end =
                size_t(std::find_if(labels.begin() + long(at), labels.end(), isHtmlBlank) - labels.begin());
            const std::string named = canonicalCharset(labels.substr(at, end - at));
            if (!named.empty()) {
                name = named;
                break;
            }
            at = end;
        }
    }
    const encoding::TextEncoding* found = encoding::textEncodingNamed(name);
    // The encoder test follows the choice, so a recognized label without an encoder yields UTF-8
    // rather than moving on to the next label.
    return found && encoding::hasEncoder(*found) ? std::string(found->name) : std::string("utf-8");
}

FormFields formFields(const std::vector<FormControl>& controls, int form, int pressed,
                      std::string_view encoding) {
    FormFields out;
    for (size_t i = 0; i < controls.size(); ++i) {
        const FormControl& c = controls[i];
        // A nameless control is dropped here, before its kind is looked at, so even the pressed
        // button sends nothing without a name.
        if (c.form != form || c.name.empty() || c.disabled) continue;
        switch (c.kind) {
            case FormControl::Kind::Hidden:
                // The control's own value is ignored; the encoding's webName is sent in its place.
                if (equalsIgnoringAsciiCase(c.name, "_charset_"))
                    out.emplace_back(c.name, std::string(encodingOf(encoding).webName));
                else
                    out.emplace_back(c.name, c.value);
                break;
            case FormControl::Kind::Text:
            case FormControl::Kind::Password:
            case FormControl::Kind::Email:
            case FormControl::Kind::TextArea:
                out.emplace_back(c.name, c.value);
                break;
            case FormControl::Kind::Checkbox:
            case FormControl::Kind::Radio:
                if (c.checked) out.emplace_back(c.name, c.value.empty() ? "on" : c.value);
                break;
            case FormControl::Kind::Select:
                // The sign is tested before the cast, since -1 as size_t would be a huge index. An
                // index past the options sends nothing.
                if (c.selected >= 0 && size_t(c.selected) < c.options.size() &&
                    !c.options[size_t(c.selected)].disabled)
                    out.emplace_back(c.name, c.options[size_t(c.selected)].value);
                break;
            case FormControl::Kind::Submit:
            case FormControl::Kind::Button:
                // `pressed` counts through all the page's controls, not just this form's; -1
                // matches none.
                if (int(i) == pressed) out.emplace_back(c.name, c.value);
                break;
            case FormControl::Kind::Label:
                break;
        }
    }
    return out;
}

std::optional<net::UrlRequest> formSubmission(const WebForm& form, const FormFields& fields,
                                              std::string* refusal) {
    net::UrlRequest request;
    const encoding::TextEncoding& encoding = encodingOf(form.encoding);
    // The comparison is exact, so any method other than upper-case "POST" takes this path, where
    // `multipart` has no effect.
    if (form.method != "POST") {
        // With the field q=x, "/s?a=1#top" loses its fragment, then its query, and becomes
        // "/s?q=x". The "?" is added even when there are no fields.
        std::string action = form.action.substr(0, form.action.find('#'));
        action = action.substr(0, action.find('?'));
        request.url = action + "?" + urlEncodedFields(fields, encoding);
        return request;
    }
    // Unlike above, a query in the action is kept, because the fields travel in the body.
    request.url = form.action;
    request.method = "POST";
    if (!form.multipart) {
        request.setValue("application/x-www-form-urlencoded", "Content-Type");
        request.body = urlEncodedFields(fields, encoding);
        return request;
    }
    std::vector<net::MultipartPart> parts;
    parts.reserve(fields.size());
    for (const auto& [name, value] : fields)
        parts.push_back({sentText(name, encoding), {}, {}, sentText(value, encoding)});
    // Chosen from the finished, encoded parts, since those are the bytes it must not occur in. The
    // body and the Content-Type header must both use this same boundary.
    const std::string boundary = net::freshMultipartBoundary(parts);
    std::optional<std::string> body = net::multipartBody(parts, boundary);
    if (!body) {
        // `refusal` is optional and is written only on this failure, so a caller should read it
        // only when the result is null.
        if (refusal) *refusal = "a field name holds a line break or a double quote";
        return std::nullopt;
    }
    request.setValue(net::multipartContentType(boundary), "Content-Type");
    request.body = std::move(*body);
    return request;
}

}  // namespace web
