#include "platform/web/WebForms.h"

#include "platform/core/PercentEncoding.h"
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

// A name as a quoted header parameter: quotes and line breaks escaped as
// forms do (%22, %0D, %0A).
std::string quotedPartName(const std::string& name) {
    std::string out;
    for (char c : name) {
        if (c == '"')
            out += "%22";
        else if (c == '\r')
            out += "%0D";
        else if (c == '\n')
            out += "%0A";
        else
            out += c;
    }
    return out;
}

}  // namespace

net::UrlRequest formSubmission(const WebForm& form, const FormFields& fields, const std::string& boundary) {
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
    request.setValue("multipart/form-data; boundary=" + boundary, "Content-Type");
    for (const auto& [name, value] : fields)
        request.body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" +
                        quotedPartName(name) + "\"\r\n\r\n" + value + "\r\n";
    request.body += "--" + boundary + "--\r\n";
    return request;
}

}  // namespace web
