/*
 * Builds request parameters and sends them for the services derived from OFContextService. A
 * caller chains calls on OFRequestParams, which fill one query-string writer, and hands the result
 * to send(), which passes that writer on to performAction(). nonEmpty() puts a small receiver
 * between a request and its caller, so that an empty answer arrives as a failure. init() stores
 * the context and then sets up the base service.
 */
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
    // Copied by range and not as a C string, so NUL bytes in the data are kept.
    OFData data(bytes.begin(), bytes.end());
    m_writer->io(name, data);
    return *this;
}

// Names written from here on are nested in the scope until closeScope(); the two calls must be
// paired, or later parameters land in the wrong scope.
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

// Adds one element per call, where series() writes a whole vector at once. The scope is closed
// again before returning, so the caller's own scope is unchanged.
OFRequestParams& OFRequestParams::seriesItem(const char* series, const std::string& value) {
    m_writer->pushScope(series, true);
    text("item", value);
    m_writer->popScope();
    return *this;
}

namespace {

// The call-backs of one nonEmpty() request (kept by its delegates).
class NonEmptyRequest : public core::Object, public OFCallbackable {
public:
    NonEmptyRequest(std::function<void(const OFContextService::Records&)> got, std::function<void()> failed)
        : m_got(std::move(got)), m_failed(std::move(failed)) {}
    bool canReceiveCallbacksNow() override { return true; }
    void succeeded(core::Object* series, core::Object*) {
        auto* page = dynamic_cast<OFPaginatedSeries*>(series);
        // A null result, an object of another type and a page without records all take the failure
        // path, so `got` is never called with an empty list.
        if (!page || page->count() == 0) return failed(nullptr, nullptr);
        OFContextService::Records records;
        for (size_t i = 0; i < page->count(); ++i) records.emplace_back(page->objectAtIndex(i));
        if (m_got) m_got(records);
    }
    void failed(core::Object*, core::Object*) {
        // Either function may be empty, and calling an empty std::function throws.
        if (m_failed) m_failed();
    }

private:
    std::function<void(const OFContextService::Records&)> m_got;
    std::function<void()> m_failed;
};

}  // namespace

core::Ref<OFRequestHandle> OFContextService::nonEmpty(const Start& start,
                                                      std::function<void(const Records&)> got,
                                                      std::function<void()> failed) {
    // This reference ends with the function; after that only the delegates given to `start` can
    // keep the receiver alive until the answer comes.
    core::Ref<NonEmptyRequest> request(new NonEmptyRequest(std::move(got), std::move(failed)));
    return start(OFDelegate(request.get(), CORE_SELECTOR(NonEmptyRequest, succeeded)),
                 OFDelegate(request.get(), CORE_SELECTOR(NonEmptyRequest, failed)));
}

void OFContextService::init(OFProvider& provider, OFClientFront& front, OFClientContext& context) {
    // Set before the base init, so the context is already in place for whatever that runs.
    m_context = &context;
    OFService::init(provider, front);
}

std::string OFContextService::segment(const std::string& id) {
    // Escaping keeps an id within one path segment: a "/" in it becomes %2F.
    return OAuth::escape(id);
}

core::Ref<OFNotificationData> OFContextService::foreground(const std::string& text) {
    return OFNotificationData::dataWithText(text, 0);
}

core::Ref<OFRequestHandle> OFContextService::failAtOnce(const OFDelegate& failure) {
    // The failure is delivered before this returns, so the caller must be ready for it during the
    // call; the null handle means there is no request to cancel.
    failure.invoke(nullptr);
    return nullptr;
}

core::Ref<OFRequestHandle> OFContextService::send(const char* method, const std::string& path,
                                                  const OFRequestParams* params, const OFDelegate& success,
                                                  const OFDelegate& failure, int requestType,
                                                  OFNotificationData* notice) {
    // Null `params` means a request without parameters and gives a null writer.
    return performAction(path, params ? params->writer() : nullptr, method, success, failure, requestType,
                         notice);
}

core::Ref<OFRequestHandle> OFContextService::send(const char* method, const std::string& path,
                                                  const OFRequestParams* params, const OFDelegate& success,
                                                  const OFDelegate& failure, int requestType,
                                                  const char* foregroundNotice) {
    // Held in a local reference because only the raw pointer is passed on; it must live through
    // the call. No text means no notice.
    core::Ref<OFNotificationData> notice = foregroundNotice ? foreground(foregroundNotice) : nullptr;
    return send(method, path, params, success, failure, requestType, notice.get());
}
