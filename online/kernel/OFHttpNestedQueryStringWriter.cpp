/*
 * Turns values written through the serializer interface into a flat list of HTTP parameters whose
 * names carry the nesting in brackets. Numbers, flags and text are formatted by their nviIo
 * overload and passed to addScoped, which derives the name from the scopes active at that moment
 * and appends to m_parameters. Inner streams take another path: a binary writer fills a memory
 * sink, which is then added as one binary parameter. Parameters stay in the order of the writes.
 */
#include "online/kernel/OFHttpNestedQueryStringWriter.h"

#include "online/kernel/OFBinaryKeyedWriter.h"
#include "online/kernel/OFUtf8.h"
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

// The outermost key stands bare and later ones go in brackets. Scopes users (a series), an item,
// then address give users[][address].
std::string OFHttpNestedQueryStringWriter::getCurrentScope() const {
    const auto& scopes = getActiveScopes();
    if (scopes.empty()) return {};
    std::string name = scopes.front().key->getAsString();
    for (size_t i = 1; i < scopes.size(); ++i) {
        // The enclosing scope's flag decides, not the scope's own: an entry of a series has no
        // name to show.
        if (scopes[i - 1].isSeries)
            name += "[]";
        else
            name += std::string("[") + scopes[i].key->getAsString() + "]";
    }
    return name;
}

std::string OFHttpNestedQueryStringWriter::formatScoped(const OFISerializerKey& key) const {
    if (getActiveScopes().empty()) return key.getAsString();
    // Inside a series the key is dropped, so repeated values share one name, such as ids[].
    if (isCurrentScopeASeries()) return getCurrentScope() + "[]";
    return getCurrentScope() + "[" + key.getAsString() + "]";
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
    // %f writes six decimals: 0.5 is sent as 0.500000.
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
    // The parameter is still added, without a value, so the name reaches the server but the
    // invalid bytes do not.
    addScoped(key, std::nullopt);
}

void OFHttpNestedQueryStringWriter::nviIo(const OFISerializerKey& key, OFData& data) {
    // Sent under the bare key, without the active scopes that addScoped would put in front.
    addBlobParameter(key.getAsString(), data);
}

OFPointer<OFISerializer> OFHttpNestedQueryStringWriter::createSerializerForInnerStreamOfType(const OFRTTI*) {
    return OFPointer<OFISerializer>(new OFBinarySdbmKeyedWriter(new OFBinaryMemorySink));
}

void OFHttpNestedQueryStringWriter::storeInnerStreamOfType(OFISerializer* inner, const OFRTTI*) {
    // The type checks here and below guard the static_casts; a null or different object adds no
    // parameter.
    if (!inner || !inner->IsKindOf(&OFBinaryKeyedWriter::s_RTTI)) return;
    OFPointer<OFBinarySink> sink = static_cast<OFBinaryKeyedWriter*>(inner)->getDataSink();
    if (!sink || !sink->IsKindOf(&OFBinaryMemorySink::s_RTTI)) return;
    // The name is the scope active when the stream is stored, so this must run before that scope
    // is left. The writer's class name goes along as the type.
    m_parameters.emplace_back(new OFHttpBinaryParameter(getCurrentScope(), inner->GetRTTI()->GetName(),
                                                        static_cast<OFBinaryMemorySink*>(sink.get())));
}
