/*
 * Collects values as HTTP parameters, building each nested name from the scopes open at that
 * moment. The base class reports scopes opening and closing; the two hooks here keep a ready-made
 * prefix in step, and formatScoped adds the value's own part. Numbers and texts pass through
 * addScoped, while binary data and finished nested streams become binary parameters. A nested
 * stream takes its name from the scope open when it is stored, so it must be handed back before
 * that scope closes.
 */
#include "online/kernel/serializer/OFHttpNestedQueryStringWriter.h"

#include <cstring>

#include "online/kernel/serializer/OFBinaryKeyedWriter.h"
#include "online/kernel/serializer/OFUtf8.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"

OF_DEFINE_RTTI(OFHttpNestedQueryStringWriter, OFOutputSerializer)

OFHttpNestedQueryStringWriter::OFHttpNestedQueryStringWriter() {
    setSerializeResourcesExternally(false);
}

void OFHttpNestedQueryStringWriter::addAsciiParameter(const std::string& name, const OFText& value) {
    m_parameters.emplace_back(new OFHttpAsciiParameter(name, value));
}

void OFHttpNestedQueryStringWriter::addBlobParameter(const std::string& name, const OFData& data) {
    m_parameters.emplace_back(new OFHttpBinaryParameter(name, "blob", new OFBinaryMemorySink(data)));
}

void OFHttpNestedQueryStringWriter::onScopePushed(const OFISerializerKey& key) {
    // The new scope is already the innermost of the active scopes.
    const auto& scopes = getActiveScopes();
    // Must be taken before the name grows. Opening a, then b, remembers 0 and 1 while the name
    // goes from "a" to "a[b]".
    m_scopeNameLengths.push_back(m_scopeName.size());
    if (scopes.size() == 1) {
        m_scopeName = key.getAsString();
    } else if (scopes[scopes.size() - 2].isSeries) {
        // The parent is a series, so this scope's own name is dropped: score opened inside the
        // series scores gives "scores[]".
        m_scopeName += "[]";
    } else {
        m_scopeName += '[';
        m_scopeName += key.getAsString();
        m_scopeName += ']';
    }
}

void OFHttpNestedQueryStringWriter::onScopePopped(const OFISerializerKey&) {
    if (m_scopeNameLengths.empty()) return;
    // Cuts the name back to what it was before the scope opened: "a[b]" with the remembered length
    // 1 is "a" again.
    m_scopeName.resize(m_scopeNameLengths.back());
    m_scopeNameLengths.pop_back();
}

std::string OFHttpNestedQueryStringWriter::formatScoped(const OFISerializerKey& key) const {
    if (getActiveScopes().empty()) return key.getAsString();
    std::string name;
    // A value directly inside a series loses its own name: score in the series scores becomes
    // "scores[]", but in the plain scope a it becomes "a[score]".
    const char* text = isCurrentScopeASeries() ? "" : key.getAsString();
    name.reserve(m_scopeName.size() + std::strlen(text) + 2);
    name += m_scopeName;
    name += '[';
    name += text;
    name += ']';
    return name;
}

void OFHttpNestedQueryStringWriter::addScoped(const OFISerializerKey& key, OFText value) {
    m_parameters.emplace_back(new OFHttpAsciiParameter(formatScoped(key), std::move(value)));
}

void OFHttpNestedQueryStringWriter::nviIo(const OFISerializerKey& key, bool& value) {
    addScoped(key, value ? "1" : "0");
}
void OFHttpNestedQueryStringWriter::nviIo(const OFISerializerKey& key, int& value) {
    addScoped(key, core::format("%d", value));
}
void OFHttpNestedQueryStringWriter::nviIo(const OFISerializerKey& key, unsigned int& value) {
    addScoped(key, core::format("%u", value));
}
void OFHttpNestedQueryStringWriter::nviIo(const OFISerializerKey& key, long long& value) {
    addScoped(key, core::format("%lld", value));
}
void OFHttpNestedQueryStringWriter::nviIo(const OFISerializerKey& key, float& value) {
    addScoped(key, core::format("%f", static_cast<double>(value)));
}
void OFHttpNestedQueryStringWriter::nviIo(const OFISerializerKey& key, double& value) {
    addScoped(key, core::format("%f", value));
}
void OFHttpNestedQueryStringWriter::nviIo(const OFISerializerKey& key, OFText& text) {
    addScoped(key, text);
}

void OFHttpNestedQueryStringWriter::nviIo(const OFISerializerKey& key, std::string& bytes) {
    if (OFIsValidUtf8(bytes)) return addScoped(key, bytes);
    core::log("OFHttpNestedQueryStringWriter: '%s' is not UTF-8; sent empty", formatScoped(key).c_str());
    // A nil text keeps the parameter in the list, so the name is still sent, with nothing after
    // it.
    addScoped(key, std::nullopt);
}

void OFHttpNestedQueryStringWriter::nviIo(const OFISerializerKey& key, OFData& data) {
    addBlobParameter(key.getAsString(), data);
}

OFPointer<OFISerializer> OFHttpNestedQueryStringWriter::createSerializerForInnerStreamOfType(const OFRTTI*) {
    return OFPointer<OFISerializer>(new OFBinarySdbmKeyedWriter(new OFBinaryMemorySink));
}

void OFHttpNestedQueryStringWriter::storeInnerStreamOfType(OFISerializer* inner, const OFRTTI*) {
    if (!inner || !inner->IsKindOf(&OFBinaryKeyedWriter::s_RTTI)) return;
    OFPointer<OFBinarySink> sink = static_cast<OFBinaryKeyedWriter*>(inner)->getDataSink();
    // The type must be checked before the cast below, as static_cast does not verify it. A file
    // sink passes too, since it derives from the memory sink.
    if (!sink || !sink->IsKindOf(&OFBinaryMemorySink::s_RTTI)) return;
    m_parameters.emplace_back(new OFHttpBinaryParameter(getCurrentScope(), inner->GetRTTI()->GetName(),
                                                        static_cast<OFBinaryMemorySink*>(sink.get())));
}
