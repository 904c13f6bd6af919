#include "online/services/OFContextService.h"

#include "online/kernel/OAuthURLRequest.h"

OFRequestParams::OFRequestParams() : m_writer(new OFHttpNestedQueryStringWriter) {}

OFRequestParams& OFRequestParams::text(const char* name, const std::string& value) {
    OFText t = value;
    m_writer->io(name, t);
    return *this;
}

OFRequestParams& OFRequestParams::number(const char* name, int value) {
    m_writer->io(name, value);
    return *this;
}

OFRequestParams& OFRequestParams::flag(const char* name, bool value) {
    m_writer->io(name, value);
    return *this;
}

OFRequestParams& OFRequestParams::blob(const char* name, const std::string& bytes) {
    OFData data(bytes.begin(), bytes.end());
    m_writer->io(name, data);
    return *this;
}

OFRequestParams& OFRequestParams::openScope(const char* scope) {
    m_writer->pushScope(scope);
    return *this;
}

OFRequestParams& OFRequestParams::closeScope() {
    m_writer->popScope();
    return *this;
}

OFRequestParams& OFRequestParams::series(const char* series, const char* element,
                                         const std::vector<std::string>& values) {
    std::vector<OFText> texts(values.begin(), values.end());
    m_writer->serialize(series, element, texts);
    return *this;
}

OFRequestParams& OFRequestParams::seriesItem(const char* series, const std::string& value) {
    m_writer->pushScope(series, true);
    text("item", value);
    m_writer->popScope();
    return *this;
}

void OFContextService::init(OFProvider& provider, OFClientFront& front, OFClientContext& context) {
    m_context = &context;
    OFService::init(provider, front);
}

std::string OFContextService::segment(const std::string& id) {
    return OAuth::escape(id);
}

core::Ref<OFNotificationData> OFContextService::foreground(const std::string& text) {
    return OFNotificationData::dataWithText(text, 0);
}

core::Ref<OFRequestHandle> OFContextService::failAtOnce(const OFDelegate& failure) {
    failure.invoke(nullptr);
    return nullptr;
}

core::Ref<OFRequestHandle> OFContextService::send(const char* method, const std::string& path,
                                                  const OFRequestParams* params, const OFDelegate& success,
                                                  const OFDelegate& failure, int requestType,
                                                  OFNotificationData* notice) {
    return performAction(path, params ? params->writer() : nullptr, method, success, failure, requestType,
                         notice);
}

core::Ref<OFRequestHandle> OFContextService::send(const char* method, const std::string& path,
                                                  const OFRequestParams* params, const OFDelegate& success,
                                                  const OFDelegate& failure, int requestType,
                                                  const char* foregroundNotice) {
    core::Ref<OFNotificationData> notice = foregroundNotice ? foreground(foregroundNotice) : nullptr;
    return send(method, path, params, success, failure, requestType, notice.get());
}
