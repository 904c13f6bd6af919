// Feeds arbitrary bytes to the XML parser (default flags, then every flag
// bit that changes behaviour) and to the document, which is then read with
// every reading operation. Any crash, leak or sanitizer report is a fault.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "online/kernel/xml/OFXmlDocument.h"
#include "online/kernel/xml/XMLParser.h"

namespace {

struct Input {
    const uint8_t* data;
    size_t size;
    size_t position;
};

// Copies the next piece of the input, at most `wanted` bytes, and moves `position` past it. It
// returns 1 once fewer bytes than asked are left: with 10 bytes and `wanted` 8, the first call
// gives 8 and returns 0, the second gives 2 and returns 1.
int readInput(uint8_t* buffer, int wanted, int* delivered, void* inputData) {
    auto* in = static_cast<Input*>(inputData);
    size_t n = std::min(in->size - in->position, static_cast<size_t>(wanted));
    memcpy(buffer, in->data + in->position, n);
    in->position += n;
    *delivered = static_cast<int>(n);
    return n < static_cast<size_t>(wanted) ? 1 : 0;
}

// Shared by the three text handlers. `user` must point to a live size_t, to which each length is
// added.
int count(void* user, const char*, int length) {
    *static_cast<size_t*>(user) += static_cast<size_t>(length);
    return XML_OK;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (int flags : {5, 0, 1 | 2 | 32 | 256}) {
        XMLParser* parser = XMLParser_Create(nullptr);
        if (!parser) return 0;
        size_t total = 0;
        parser->XMLFlags = flags;
        parser->UserData = &total;
        parser->charactersHandler = count;
        parser->ignorableWhitespaceHandler = count;
        parser->commentHandler = count;
        // A new Input for each set of flags, so each parse starts again at the first byte.
        Input in{data, size, 0};
        int ok = XMLParser_Parse(parser, readInput, &in, nullptr);
        // A refused parse must leave both a positive error code and a message that is not empty.
        if (!ok && (parser->ErrorCode <= 0 || parser->ErrorString[0] == '\0')) __builtin_trap();
        XMLParser_Free(parser);
    }

    auto document =
        OFXmlDocument::xmlDocumentWithData(std::string_view(reinterpret_cast<const char*>(data), size));
    document->getElementValue("a.b.c");
    std::string value;
    document->pushNextScope("a");
    document->nextValueAtCurrentScopeWithKey("b", &value);
    while (OFPointer<OFXmlElement> e = document->readNextElement()) value = e->getValue();
    // Runs whatever the steps before it found. The two pops that follow match this push and the
    // one by name above, even when the input has no such elements.
    document->pushNextUnreadScope();
    document->popScope();
    document->popScope();
    return 0;
}
