// Hostile XML for the kernel's parser and document: every input of
// kernel::testing::hostileXmlDocuments() runs in a child process within the
// limits of Isolated.h (no signal, no hang, bounded memory and time) and
// ends in a clear error, or, for the valid ones, reads back whole through
// the document's readers (by name, one child at a time).
#include <gtest/gtest.h>

#include <cstdio>
#include <stdexcept>
#include <string>

#include "online/kernel/testing/HostileXml.h"
#include "online/kernel/xml/OFXmlDocument.h"
#include "online/kernel/xml/XMLParser.h"
#include "platform/core/testing/Isolated.h"

namespace {

bool isValidInput(const std::string& name) {
    for (const char* valid : kernel::testing::kHostileXmlValid)
        if (name == valid) return true;
    return false;
}

using core::testing::require;

// The document of a valid input reads back as it was built.
void readBack(const std::string& name, const OFXmlDocument& document) {
    OFXmlElement* root = document.documentRoot();
    require(root != nullptr, "no document element");
    if (name == "attributes-200000") {
        require(root->getAttributes() && root->getAttributes()->size() == 200000, "attributes lost");
        require(root->getAttributes()->at("a199999").empty(), "last attribute lost");
    }
}

// Reads every <c> of the document element by name, in order.
void readChildrenByName(OFXmlDocument& document, size_t count) {
    document.pushNextScope("r");
    std::string value;
    for (size_t i = 0; i < count; ++i) {
        if (i % 2 == 0) {
            require(document.nextValueAtCurrentScopeWithKey("c", &value), "child missing");
        } else {
            require(document.pushNextUnreadScopeWithNameIfAvailable("c"), "child missing");
            value = document.activeElement()->getValue();
            document.popScope();
        }
        require(value == std::to_string(i), "children out of order");
    }
    require(!document.nextValueAtCurrentScopeWithKey("c", &value), "a child read twice");
}

}  // namespace

TEST(XmlHostileInput, EveryInputEndsClearlyWithinTheLimits) {
    for (const auto& [name, text] : kernel::testing::hostileXmlDocuments()) {
        SCOPED_TRACE(name);
        const bool valid = isValidInput(name);
        EXPECT_TRUE(core::testing::runsWithinLimits([&, name = name, text = text] {
            auto document = OFXmlDocument::xmlDocumentWithString(text);
            require(document != nullptr, "no document");
            const int code = document->parseErrorCode();
            if (!valid) {
                require(code >= 1 && code <= 24, "no error code, got " + std::to_string(code));
                require(!document->parseErrorMessage().empty(), "no error message");
                return;
            }
            require(code == 0, "refused: " + document->parseErrorMessage());
            readBack(name, *document);
            if (name == "children-80000-same-name") readChildrenByName(*document, 80000);
        }));
    }
}
