/*
 * Feeds the serialiser interface from an XML document held in memory. Both ways of building a
 * reader end in adopt, which parses the bytes; scope pushes and pops then move the document's
 * current element, and the typed reads look up a child by key there and convert its text. Without
 * a document each of these steps does nothing, so callers need no check of their own. Problems go
 * through note, which logs them and remembers the first.
 */
#include "online/kernel/serializer/OFXmlReader.h"

#include <cfloat>
#include <cmath>
#include <cstdint>

#include "platform/core/Bundle.h"
#include "platform/core/Format.h"
#include "platform/core/LeadingNumber.h"
#include "platform/core/Log.h"
#include "platform/core/ReadFile.h"

OF_DEFINE_RTTI(OFXmlReader, OFInputSerializer)

namespace {

// Beyond a float's range is infinite (never an undefined conversion).
float toFloat(double value) {
    // Only finite values are tested, so an infinity or a NaN takes the plain cast, which keeps it.
    // 1e39 is finite as a double but beyond FLT_MAX, and becomes infinity here.
    if (std::isfinite(value) && std::fabs(value) > FLT_MAX) return value > 0 ? HUGE_VALF : -HUGE_VALF;
    return static_cast<float>(value);
}

}  // namespace

OFXmlReader::OFXmlReader(const char* fileName, Decoder decoder) : m_decoder(std::move(decoder)) {
    core::Bundle* bundle = core::Bundle::mainBundle();
    const std::optional<std::string> path =
        bundle && fileName ? bundle->pathForResource(fileName, "xml") : std::nullopt;
    if (!path) return;  // no file: every read keeps its default
    core::Error error;
    const std::optional<std::string> bytes = core::readFile(*path, kMaxXmlReaderFileBytes, &error);
    if (!bytes) {
        note("OFXmlReader: " + error.message);
        return;
    }
    adopt(*bytes, *path);
}

OFPointer<OFXmlReader> OFXmlReader::readerWithData(std::string_view xml, Decoder decoder) {
    OFPointer<OFXmlReader> reader(new OFXmlReader(std::move(decoder)));
    reader->adopt(xml, "the XML given");
    return reader;
}

void OFXmlReader::adopt(std::string_view xml, const std::string& origin) {
    m_document = OFXmlDocument::xmlDocumentWithData(xml);
    // A parse error does not drop the document: it stays in place for the reads that follow. The
    // origin serves only to name the source in this message.
    if (m_document && m_document->parseErrorCode() != 0)
        note(core::format("OFXmlReader: %s does not parse (error %d: %s); reading what came before",
                          origin.c_str(), m_document->parseErrorCode(),
                          m_document->parseErrorMessage().c_str()));
}

void OFXmlReader::note(const std::string& message) {
    core::logLine(message);
    // Later problems are often consequences of the first, so only the first is kept; the log still
    // receives each one.
    if (m_error.empty()) m_error = message;
}

// The typed reads assign their value only when this returns true, which is how an absent element
// leaves the caller's default alone.
bool OFXmlReader::nextText(const OFISerializerKey& key, std::string& text) {
    return m_document && m_document->nextValueAtCurrentScopeWithKey(key.getAsString(), &text);
}

std::string OFXmlReader::decoded(const std::string& text) const {
    return m_decoder ? m_decoder(text) : text;
}

void OFXmlReader::onScopePushed(const OFISerializerKey& key) {
    if (m_document) m_document->pushNextScope(key.getAsString());
}

void OFXmlReader::onScopePopped(const OFISerializerKey&) {
    if (m_document) m_document->popScope();
}

const OFRTTI* OFXmlReader::beginDecodeType() {
    if (!m_document) return nullptr;
    // The scope is entered before the type is looked up, so a null answer for an unregistered name
    // still needs its matching endDecodeType, or later reads would run in the wrong element.
    m_document->pushNextUnreadScope();
    return OFRTTIRepository::Instance().getType(m_document->getCurrentScopeShortName().c_str());
}

void OFXmlReader::endDecodeType() {
    if (m_document) m_document->popScope();
}

// Unlike the typed reads, this overwrites count in every case.
void OFXmlReader::serializeNumElementsInScopeSeries(unsigned int& count) {
    // No stored count reads as an empty series.
    unsigned int stored = 0;
    io("num_elements", stored);
    // Bounds the stored number by the children still unread, so that a corrupt count cannot drive
    // a caller's loop or allocation. With three unread children a stored 3 is returned as it is,
    // while a stored 5 is noted and becomes 0, not 3.
    size_t left = 0;
    if (OFXmlElement* scope = m_document ? m_document->activeElement() : nullptr)
        for (size_t i = 0; i < scope->getChildCount(); ++i) left += scope->getChildAt(i)->isRead() ? 0 : 1;
    if (stored > left) {
        note(core::format("OFXmlReader: a series claims %u elements, its element holds %zu", stored, left));
        stored = 0;
    }
    count = stored;
}

void OFXmlReader::nviIo(const OFISerializerKey& key, bool& value) {
    std::string text;
    if (nextText(key, text)) value = core::boolValue(text);
}

void OFXmlReader::nviIo(const OFISerializerKey& key, int& value) {
    std::string text;
    if (nextText(key, text)) value = core::intValue(text);
}

void OFXmlReader::nviIo(const OFISerializerKey& key, unsigned int& value) {
    std::string text;
    if (!nextText(key, text)) return;
    // Converted in 64 bits first, so that values outside the range are seen before narrowing: cast
    // unchecked, 4294967296 would wrap to 0 and -1 to 4294967295.
    const long long number = core::integerValue(text);
    if (number < 0 || number > static_cast<long long>(UINT32_MAX)) {
        note(core::format("OFXmlReader: '%s' is %lld, outside an unsigned value's range; left unchanged",
                          key.getAsString(), number));
        return;
    }
    value = static_cast<unsigned int>(number);
}

void OFXmlReader::nviIo(const OFISerializerKey& key, long long& value) {
    std::string text;
    if (nextText(key, text)) value = core::integerValue(text);
}

void OFXmlReader::nviIo(const OFISerializerKey& key, float& value) {
    std::string text;
    if (nextText(key, text)) value = toFloat(core::doubleValue(text));
}

void OFXmlReader::nviIo(const OFISerializerKey& key, double& value) {
    std::string text;
    if (nextText(key, text)) value = core::doubleValue(text);
}

void OFXmlReader::nviIo(const OFISerializerKey& key, std::string& bytes) {
    std::string text;
    if (nextText(key, text)) bytes = decoded(text);
}

void OFXmlReader::nviIo(const OFISerializerKey& key, OFText& value) {
    std::string text;
    if (nextText(key, text)) value = decoded(text);
}
