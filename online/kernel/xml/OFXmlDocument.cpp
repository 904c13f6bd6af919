/*
 * Builds a tree of elements from XML text through parser callbacks, then lets a caller read it
 * with a cursor kept as a stack. Parsing and reading share that stack: during the parse its top is
 * the innermost open element, and after a clean parse only the synthetic root is left, from which
 * reading starts. Callers balance pushes with pops and must note which push calls can add nothing.
 */
#include "online/kernel/xml/OFXmlDocument.h"

#include <string>

#include "online/kernel/xml/XMLBlockPool.h"
#include "online/kernel/xml/XMLParser.h"

namespace {

// Asks for admission first, so a refused element is never built or linked. Attributes are set
// before elementStarted() puts the element into the tree.
int StartElement(void* userData, const char*, const char*, const char* qName, const XMLRuntimeAtt* atts,
                 int attCount) {
    auto* document = static_cast<OFXmlDocument*>(userData);
    if (!document->admitElement()) return XML_ABORT;
    OFPointer<OFXmlElement> element(new OFXmlElement(qName));
    if (attCount > 0) {
        OFXmlElement::Attributes attributes;
        for (int i = 0; i < attCount; ++i) attributes.emplace(atts[i].qname, atts[i].value);
        element->setAttributes(std::move(attributes));
    }
    document->elementStarted(element);
    return XML_OK;
}

int EndElement(void* userData, const char*, const char*, const char*) {
    static_cast<OFXmlDocument*>(userData)->elementEnded();
    return XML_OK;
}

// Text goes to the innermost open element and is appended, so x before a child and y after it give
// the parent the value xy.
int CharactersFound(void* userData, const char* chars, int length) {
    OFXmlElement* top = static_cast<OFXmlDocument*>(userData)->activeElement();
    if (top) top->appendValue(std::string_view(chars, static_cast<size_t>(length)));
    return XML_OK;
}

}  // namespace

core::Ref<OFXmlDocument> OFXmlDocument::xmlDocumentWithData(std::string_view data,
                                                            const OFXmlBudget& budget) {
    return core::makeInitialised(
        new OFXmlDocument, [&](OFXmlDocument& document) { return document.initWithData(data, budget); });
}

core::Ref<OFXmlDocument> OFXmlDocument::xmlDocumentWithString(const std::string& text) {
    return xmlDocumentWithData(text);
}

OFXmlDocument::~OFXmlDocument() {
    // The batch has to be open while the last references go. Left to member destruction, the tree
    // would be released after this body, when the batch is already closed.
    xmlpool::Batch batch;
    mActiveElements.clear();
    mDocumentRoot = nullptr;
}

bool OFXmlDocument::initWithData(std::string_view data, const OFXmlBudget& budget) {
    // The tree's blocks come from this thread's cache, a lock per batch.
    xmlpool::Batch batch;
    mBudget = budget;
    OFPointer<OFXmlElement> root(new OFXmlElement("root"));
    mActiveElements.push_back(root);

    XMLParser* parser = nullptr;
    if (XMLParser_Create(&parser)) {
        parser->UserData = this;
        parser->startElementHandler = StartElement;
        parser->endElementHandler = EndElement;
        parser->charactersHandler = CharactersFound;
        parser->AttributesLeft = mBudget.maxAttributes;
        XMLParser_ParseMemory(parser, data.data(), data.size(), nullptr);
        mParseErrorCode = parser->ErrorCode;
        // The parser stops by itself at the first attribute past the budget.
        if (mParseErrorCode == ERR_XMLP_ABORT && mBudgetError.empty() && parser->AttributesLeft == 0)
            mBudgetError = "more than " + std::to_string(mBudget.maxAttributes) + " attributes";
        mParseErrorMessage = mBudgetError.empty() ? parser->ErrorString : mBudgetError;
        XMLParser_Free(parser);
    }
    if (root->getChildCount() > 0) mDocumentRoot = root->getChildAt(0);
    return true;
}

OFXmlElement* OFXmlDocument::activeElement() const {
    return mActiveElements.empty() ? nullptr : mActiveElements.back().get();
}

// With maxDepth 0 the document element passes (stack size 1, depth 0) and its child is refused
// (size 2, depth 1). With maxElements 2 the third element is refused.
bool OFXmlDocument::admitElement() {
    // The synthetic root is the bottom entry: the new element's depth is the stack's size less one.
    const size_t depth = mActiveElements.empty() ? 0 : mActiveElements.size() - 1;
    if (depth > mBudget.maxDepth)
        mBudgetError = "elements nest deeper than " + std::to_string(mBudget.maxDepth);
    else if (++mElements > mBudget.maxElements)
        mBudgetError = "more than " + std::to_string(mBudget.maxElements) + " elements";
    return mBudgetError.empty();
}

// Links before pushing: once pushed, the element itself would be the active one and would be added
// as its own child.
void OFXmlDocument::elementStarted(OFXmlElement* element) {
    if (OFXmlElement* top = activeElement()) top->addChild(element);
    mActiveElements.emplace_back(element);
}

void OFXmlDocument::elementEnded() {
    OFXmlElement* top = activeElement();
    if (top && !top->hasValue()) top->appendValue({});  // an empty element has an empty value
    popScope();
}

// After a clean parse the synthetic root is on the stack, so the name must match the document
// element. Once that entry is popped too, the document element is pushed whatever the name.
void OFXmlDocument::pushNextScope(const char* name) {
    if (mActiveElements.empty()) {
        mActiveElements.push_back(mDocumentRoot);
        return;
    }
    OFXmlElement* top = activeElement();
    mActiveElements.push_back(top && name ? top->dequeueNextUnreadChild(name) : nullptr);
}

bool OFXmlDocument::pushNextUnreadScopeWithNameIfAvailable(const char* name) {
    OFXmlElement* top = activeElement();
    if (!top || !name) return false;
    OFPointer<OFXmlElement> child = top->dequeueNextUnreadChild(name);
    if (!child) return false;
    mActiveElements.push_back(child);
    return true;
}

// When the children run out this pushes null once; a second call then finds a null top and adds
// nothing, so only one pop is owed.
void OFXmlDocument::pushNextUnreadScope() {
    OFXmlElement* top = activeElement();
    if (top) mActiveElements.push_back(top->dequeueNextUnreadChild());
}

void OFXmlDocument::popScope() {
    if (!mActiveElements.empty()) mActiveElements.pop_back();
}

// The true passed below both limits the search to unread children and marks the one found: two
// siblings named a with values 1 and 2 give 1, then 2, then false.
bool OFXmlDocument::nextValueAtCurrentScopeWithKey(const char* key, std::string* outValue) {
    OFXmlElement* top = activeElement();
    if (!top || !key || !outValue) return false;
    return top->getValueWithName(key, *outValue, true);
}

OFXmlElement* OFXmlDocument::readNextElement() {
    OFXmlElement* top = activeElement();
    return top ? top->dequeueNextUnreadChild() : nullptr;
}

// For doc.user.name the loop drops doc, finds user, then name, and returns its value. A path
// without a dot gives the document element's own text. Of same-named siblings, each step takes the
// first.
std::string OFXmlDocument::getElementValue(const char* path) const {
    if (!mDocumentRoot || !path) return "";
    std::string_view rest(path);
    const OFXmlElement* element = mDocumentRoot.get();
    size_t dot = rest.find('.');
    // The first component stands for the document element.
    while (dot != std::string_view::npos) {
        rest.remove_prefix(dot + 1);
        dot = rest.find('.');
        element = element->getChildWithName(rest.substr(0, dot), false);
        if (!element) return "";
    }
    return element->getValue();
}

std::string OFXmlDocument::getCurrentScopeShortName() const {
    OFXmlElement* top = activeElement();
    return top ? top->getName() : "";
}
