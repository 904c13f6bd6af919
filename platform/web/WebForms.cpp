#include "platform/web/WebForms.h"

#include "platform/core/PercentEncoding.h"
#include "platform/net/MultipartBody.h"
#include "platform/web/WebUrl.h"

namespace web {

namespace {

std::string urlEncodedFields(const FormFields& fields) {
    std::string out;
    for (const auto& [name, value] : fields) {
        if (!out.empty()) out += '&';
        out += core::percentEncoded(name) + "=" + core::percentEncoded(value);
    }
    return out;
}

}  // namespace

FormFields formFields(const std::vector<FormControl>& controls, int form, int pressed) {
    FormFields out;
    for (size_t i = 0; i < controls.size(); ++i) {
        const FormControl& c = controls[i];
        if (c.form != form || c.name.empty() || c.disabled) continue;
        switch (c.kind) {
            case FormControl::Kind::Text:
            case FormControl::Kind::Password:
            case FormControl::Kind::Email:
            case FormControl::Kind::Hidden:
            case FormControl::Kind::TextArea:
                out.emplace_back(c.name, c.value);
                break;
            case FormControl::Kind::Checkbox:
            case FormControl::Kind::Radio:
                if (c.checked) out.emplace_back(c.name, c.value.empty() ? "on" : c.value);
                break;
            case FormControl::Kind::Select:
                if (c.selected >= 0 && size_t(c.selected) < c.options.size() &&
                    !c.options[size_t(c.selected)].disabled)
                    out.emplace_back(c.name, c.options[size_t(c.selected)].value);
                break;
            case FormControl::Kind::Submit:
            case FormControl::Kind::Button:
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
    if (form.method != "POST") {
        std::string action = form.action.substr(0, form.action.find('#'));
        action = action.substr(0, action.find('?'));
        request.url = action + "?" + urlEncodedFields(fields);
        return request;
    }
    request.url = form.action;
    request.method = "POST";
    if (!form.multipart) {
        request.setValue("application/x-www-form-urlencoded", "Content-Type");
        request.body = urlEncodedFields(fields);
        return request;
    }
    std::vector<net::MultipartPart> parts;
    parts.reserve(fields.size());
    for (const auto& [name, value] : fields) parts.push_back({name, {}, {}, value});
    const std::string boundary = net::freshMultipartBoundary(parts);
    std::optional<std::string> body = net::multipartBody(parts, boundary);
    if (!body) {
        if (refusal) *refusal = "a field name holds a line break or a double quote";
        return std::nullopt;
    }
    request.setValue(net::multipartContentType(boundary), "Content-Type");
    request.body = std::move(*body);
    return request;
}

}  // namespace web
