#pragma once
// The input serialiser that reads named values from an XML file of the
// application's bundle ("NAME.xml", found through core::Bundle's main
// bundle). Scopes map to nested elements: pushScope(name) enters the next
// unread child element of that name, io(name, value) reads the text of the
// next unread child of that name in the current scope and converts it to the
// value's type, as the platform's leading-number conversions do (bool: Y, y,
// T, t or a digit 1-9 first; numbers: the leading number, 0 when none; int
// clamps to 32 bits). Texts and byte strings pass through the decoder when
// one is given; numbers never do.
//
// What is absent is never an error: with no file, no element or no scope a
// read leaves its value untouched, so callers keep their defaults. What is
// wrong is told: a file that cannot be read or is larger than
// kMaxXmlReaderFileBytes, XML that does not parse (what parsed before the
// error is still read), an unsigned value outside 0..4294967295 (left
// untouched) and a series count larger than the elements present (read as
// empty) each log one line and leave errorMessage() set (the first problem).
//
// OFSmartObject; holds its document. Main thread (the document's rule).
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "online/kernel/serializer/OFISerializer.h"
#include "online/kernel/xml/OFXmlDocument.h"
#include "platform/core/Ref.h"

inline constexpr size_t kMaxXmlReaderFileBytes = size_t(4) << 20;

class OFXmlReader : public OFInputSerializer {
    OF_DECLARE_RTTI();

public:
    using Decoder = std::function<std::string(const std::string&)>;

    // Reads "fileName.xml" from the main bundle.
    explicit OFXmlReader(const char* fileName, Decoder decoder = nullptr);
    // Reads XML given as bytes (tests, tools).
    static OFPointer<OFXmlReader> readerWithData(std::string_view xml, Decoder decoder = nullptr);

    // Null when there was no file or it could not be read.
    OFXmlDocument* getDocument() const { return m_document.get(); }
    const std::string& errorMessage() const { return m_error; }

    bool supportsKeys() const override { return true; }
    // The stored count (0 when none is stored), bounded by the children the
    // current element has left.
    void serializeNumElementsInScopeSeries(unsigned int& count) override;
    // Enters the next unread child element and answers the type registered
    // under its name, or null.
    const OFRTTI* beginDecodeType() override;
    void endDecodeType() override;
    void beginEncodeType(const OFRTTI*) override {}
    void endEncodeType() override {}

protected:
    void nviIo(const OFISerializerKey& key, bool& value) override;
    void nviIo(const OFISerializerKey& key, int& value) override;
    void nviIo(const OFISerializerKey& key, unsigned int& value) override;
    void nviIo(const OFISerializerKey& key, long long& value) override;
    void nviIo(const OFISerializerKey& key, float& value) override;
    void nviIo(const OFISerializerKey& key, double& value) override;
    void nviIo(const OFISerializerKey& key, std::string& bytes) override;
    void nviIo(const OFISerializerKey& key, OFText& text) override;
    void nviIo(const OFISerializerKey&, OFData&) override {}
    void onScopePushed(const OFISerializerKey& key) override;
    void onScopePopped(const OFISerializerKey& key) override;

private:
    explicit OFXmlReader(Decoder decoder) : m_decoder(std::move(decoder)) {}
    void adopt(std::string_view xml, const std::string& origin);
    // The text of the next child named by the key; false when there is none.
    bool nextText(const OFISerializerKey& key, std::string& text);
    std::string decoded(const std::string& text) const;
    void note(const std::string& message);

    core::Ref<OFXmlDocument> m_document;
    Decoder m_decoder;
    std::string m_error;
};
