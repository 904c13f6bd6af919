#pragma once
// A whole XML text parsed at once into a tree of OFXmlElement, then read
// pull-style through a stack of scopes. The bottom scope is a synthetic
// element "root" whose only child is the document element; each reading
// operation takes a child at most once (its read flag), so repeated reads
// walk same-named siblings in document order.
//
// Bad XML never fails construction: the tree keeps what was parsed before
// the first error (parseErrorCode() tells which), elements still open then
// stay on the scope stack, and an empty or non-XML text has no document
// element. Missing elements are never errors.
//
// A budget bounds what one parse may build (elements, attributes, nesting):
// past it the parse stops at once, so a hostile text never builds a large
// tree first; the error code is then 20 (XML_ABORT) and budgetError() says
// which bound was passed. Attributes are counted by the parser as it reads
// them (namespace declarations too), so one tag of very many stops at the
// first attribute past the budget.
//
// Main thread only; the parse runs inside initWithData().
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "online/kernel/xml/OFXmlElement.h"
#include "platform/core/Object.h"
#include "platform/core/Ref.h"

// What one parse may build; the defaults set no bound.
struct OFXmlBudget {
    size_t maxElements = SIZE_MAX;
    size_t maxAttributes = SIZE_MAX;  // over the whole document, namespace declarations included
    size_t maxDepth = SIZE_MAX;       // the document element is at depth 0
};

class OFXmlDocument : public core::Object {
public:
    static core::Ref<OFXmlDocument> xmlDocumentWithData(std::string_view data,
                                                        const OFXmlBudget& budget = {});
    static core::Ref<OFXmlDocument> xmlDocumentWithString(const std::string& text);

    // Parses the bytes (encoding detected) within the budget; always succeeds.
    bool initWithData(std::string_view data, const OFXmlBudget& budget = {});

    // Pushes the top element's first unread child with this name (marked
    // read), or null when the top is null or has none; on an empty stack
    // pushes the document element. Always pushes one entry.
    void pushNextScope(const char* name);
    // Pushes the first unread child with this name and answers true, else
    // pushes nothing and answers false.
    bool pushNextUnreadScopeWithNameIfAvailable(const char* name);
    // Pushes the first unread child of any name (null when none left); pushes
    // nothing when the top is null.
    void pushNextUnreadScope();
    // Drops the top entry; nothing on an empty stack.
    void popScope();
    // The value of the top element's first unread child with this name (now
    // marked read); false and `outValue` untouched when none.
    bool nextValueAtCurrentScopeWithKey(const char* key, std::string* outValue);
    // The top element's first unread child, marked read; the stack is
    // unchanged. Owned by its parent (no retain): valid while the document is.
    OFXmlElement* readNextElement();
    // The text at a dotted path below the document element (its first
    // component stands for the document element, whatever its name); "" when
    // a step is missing. Read flags are neither used nor changed.
    std::string getElementValue(const char* path) const;
    // The top element's name; "" when the stack is empty or its top is null.
    std::string getCurrentScopeShortName() const;
    OFXmlElement* activeElement() const;

    // Tree building (the parse callbacks). admitElement() counts an element
    // about to start against the budget: false (budgetError() set) stops the parse.
    bool admitElement();
    void elementStarted(OFXmlElement* element);
    void elementEnded();

    OFXmlElement* documentRoot() const { return mDocumentRoot.get(); }
    size_t scopeDepth() const { return mActiveElements.size(); }
    OFXmlElement* scopeAt(size_t index) const { return mActiveElements.at(index).get(); }
    // The parser's first error (0 when the text parsed cleanly) and its message.
    int parseErrorCode() const { return mParseErrorCode; }
    const std::string& parseErrorMessage() const { return mParseErrorMessage; }
    // Which bound of the budget stopped the parse; empty when none did.
    const std::string& budgetError() const { return mBudgetError; }

protected:
    OFXmlDocument() = default;
    // Releases the tree with the XML block pool's blocks given back in batches.
    ~OFXmlDocument() override;

private:
    OFPointer<OFXmlElement> mDocumentRoot;
    std::vector<OFPointer<OFXmlElement>> mActiveElements;
    int mParseErrorCode = 0;
    std::string mParseErrorMessage;
    OFXmlBudget mBudget;
    size_t mElements = 0;
    std::string mBudgetError;
};
