/*
 * Supplies what the social and account services share: a chainable parameter builder, two ways to
 * run an operation with plain functions, and the send helpers. An operation fills an
 * OFRequestParams, whose calls write straight into one query string writer, then passes it to
 * send, which forwards to performAction of the base service. nonEmpty and withFunctions wrap a
 * start function and differ only in how they treat an empty reply. init must run before any
 * operation that uses context(), because the context pointer is null until then.
 */
#include "online/services/social/OFContextService.h"

#include "online/kernel/delegate/OFCallbackBridge.h"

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

// Every openScope needs its closeScope: names written in between are nested, as in "scope[name]",
// and a scope left open would also swallow the parameters added later.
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

// Opens and closes its own series scope, so the scope that was open before the call is current
// again afterwards and several items can be added in a row.
OFRequestParams& OFRequestParams::seriesItem(const char* series, const std::string& value) {
    m_writer->pushScope(series, true);
    text("item", value);
    m_writer->popScope();
    return *this;
}

namespace {

// Starts a request whose call-backs are functions; an empty reply fails when
// `emptyIsFailure`.
core::Ref<OFRequestHandle> startWithFunctions(const OFContextService::Start& start,
                                              std::function<void(const OFContextService::Records&)> got,
                                              std::function<void()> failed, bool emptyIsFailure) {
    // `failed` is copied into both closures because either can need it: the success side for an
    // empty reply, the failure side for a failed request. `got` has one user and is moved.
    auto bridge = OFCallbackBridge<OFPaginatedSeries>::make(
        [got = std::move(got), failed, emptyIsFailure](OFPaginatedSeries* page) {
            OFContextService::Records records;
            // A null page adds nothing and so counts as an empty reply. Each record is held by a
            // Ref in the vector, so a function that copies the vector keeps the records alive.
            for (size_t i = 0; page && i < page->count(); ++i) records.emplace_back(page->objectAtIndex(i));
            // For a reply with 0 records, nonEmpty calls `failed` and withFunctions calls `got`
            // with an empty vector; with 1 or more, both call `got`. Either function may be empty
            // and is then skipped, so a missing `failed` makes an empty reply pass silently.
            if (records.empty() && emptyIsFailure) {
                if (failed) failed();
            } else if (got) {
                got(records);
            }
        },
        [failed](const OFFailure&) {
            if (failed) failed();
        });
    return start(bridge->onSuccess(), bridge->onFailure());
}

}  // namespace

core::Ref<OFRequestHandle> OFContextService::nonEmpty(const Start& start,
                                                      std::function<void(const Records&)> got,
                                                      std::function<void()> failed) {
    return startWithFunctions(start, std::move(got), std::move(failed), true);
}

core::Ref<OFRequestHandle> OFContextService::withFunctions(const Start& start,
                                                           std::function<void(const Records&)> done,
                                                           std::function<void()> failed) {
    return startWithFunctions(start, std::move(done), std::move(failed), false);
}

void OFContextService::init(const OFServiceParts& parts) {
    // Set before the base init, so context() already works for anything the base calls on this
    // service while binding it.
    m_context = &parts.context;
    OFService::init(parts);
}

core::Ref<OFNotificationData> OFContextService::foreground(const std::string& text) {
    return OFNotificationData::foreGroundDataWithText(text);
}

// The delegate runs before the null handle is returned, so a caller must be ready to hear the
// failure while still inside its own call.
core::Ref<OFRequestHandle> OFContextService::failAtOnce(const OFDelegate& failure) {
    failure.invoke(nullptr);
    return nullptr;
}

core::Ref<OFRequestHandle> OFContextService::send(const char* method, const std::string& path,
                                                  const OFRequestParams* params, const OFDelegate& success,
                                                  const OFDelegate& failure, int requestType,
                                                  OFNotificationData* notice) {
    // Null params become a null writer, which means a request without parameters.
    return performAction(path, params ? params->writer() : nullptr, method, success, failure, requestType,
                         notice);
}

core::Ref<OFRequestHandle> OFContextService::send(const char* method, const std::string& path,
                                                  const OFRequestParams* params, const OFDelegate& success,
                                                  const OFDelegate& failure, int requestType,
                                                  const char* foregroundNotice) {
    // The Ref keeps the notice alive while send uses the raw pointer. A null text gives a null
    // notice, and passing notice.get() selects the other overload, so this one does not call
    // itself.
    core::Ref<OFNotificationData> notice = foregroundNotice ? foreground(foregroundNotice) : nullptr;
    return send(method, path, params, success, failure, requestType, notice.get());
}
