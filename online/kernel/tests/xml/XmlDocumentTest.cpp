/*
 * Parses short texts with OFXmlDocument and checks the tree and the reading cursor over it. The
 * cursor is a stack of scopes whose top is the active element, together with a read flag on each
 * element: the calls that ask for the next unread child flag it, so siblings come out one by one,
 * while getElementValue follows a dotted path and ignores the flags. A text that breaks off or
 * exceeds its budget still gives a document, with an error code, a message and whatever elements
 * were built by then. Elements are reference counted and may outlive their document.
 */
#include <gtest/gtest.h>

#include <string>

#include "online/kernel/xml/OFXmlDocument.h"
#include "online/kernel/xml/XMLParser.h"
#include "platform/core/Exception.h"
#include "platform/core/testing/ExpectThrow.h"

namespace {

core::Ref<OFXmlDocument> doc(const std::string& text) {
    auto d = OFXmlDocument::xmlDocumentWithString(text);
    EXPECT_TRUE(d);
    return d;
}

}  // namespace

TEST(OFXmlDocument, ReadsSameNamedSiblingsInOrderAndPathsIgnoreReadFlags) {
    auto d = doc("<a><b>1</b><b>2</b></a>");
    EXPECT_EQ(d->getElementValue("a.b"), "1");
    EXPECT_EQ(d->getElementValue("x.b"), "1");  // the first component is not compared
    EXPECT_EQ(d->getElementValue("a"), "");
    // A path that leads nowhere gives the same empty string as an element without text, so the
    // result alone cannot tell the two apart.
    EXPECT_EQ(d->getElementValue("a.c"), "");
    EXPECT_EQ(d->getElementValue("a.b.c"), "");

    d->pushNextScope("a");
    EXPECT_EQ(d->getCurrentScopeShortName(), "a");
    std::string value = "untouched";
    EXPECT_TRUE(d->nextValueAtCurrentScopeWithKey("b", &value));
    EXPECT_EQ(value, "1");
    EXPECT_TRUE(d->nextValueAtCurrentScopeWithKey("b", &value));
    EXPECT_EQ(value, "2");
    EXPECT_FALSE(d->nextValueAtCurrentScopeWithKey("b", &value));
    // Running out of b elements returns false and leaves the caller's string as it was.
    EXPECT_EQ(value, "2");
    EXPECT_EQ(d->getElementValue("a.b"), "1");
    EXPECT_EQ(d->parseErrorCode(), 0);
}

// The path a.none names no element, so in those rows the second check just expects the empty
// string. Text on both sides of a child joins up: x and z around b give "xz", and y stays with b.
// &#65; becomes A, while &nbsp;, not one of XML's predefined entities, stays as written.
TEST(OFXmlDocument, ValuesCollectOnlyDirectTextAndReferences) {
    struct Case {
        const char* text;
        const char* rootValue;
        const char* childPath;
        const char* childValue;
    } cases[] = {
        {"<a>\n  <b/>\n</a>", "", "a.b", ""},  // whitespace runs are not text; ends set ""
        {"<a>x<b>y</b>z</a>", "xz", "a.b", "y"},
        {"<a>&lt;&#65;</a>", "<A", "a.none", ""},
        {"<a><![CDATA[ <x> ]]></a>", " <x> ", "a.none", ""},
        {"<a><b>  keep  </b></a>", "", "a.b", "  keep  "},
        {"<a>caf\xc3\xa9 &nbsp;</a>", "caf\xc3\xa9 &nbsp;", "a.none", ""},
    };
    for (const Case& c : cases) {
        auto d = doc(c.text);
        ASSERT_NE(d->documentRoot(), nullptr) << c.text;
        EXPECT_EQ(d->documentRoot()->getValue(), c.rootValue) << c.text;
        EXPECT_EQ(d->getElementValue(c.childPath), c.childValue) << c.text;
    }
}

TEST(OFXmlDocument, MissingScopesPushNullAndPopBalances) {
    auto d = doc("<a><b>1</b></a>");
    d->pushNextScope("a");
    size_t depth = d->scopeDepth();
    // A missing name pushes a null scope rather than nothing, so a caller can pair each push with
    // one popScope() without testing for success.
    d->pushNextScope("missing");
    EXPECT_EQ(d->scopeDepth(), depth + 1);
    EXPECT_EQ(d->activeElement(), nullptr);
    EXPECT_EQ(d->getCurrentScopeShortName(), "");
    std::string v;
    EXPECT_FALSE(d->nextValueAtCurrentScopeWithKey("b", &v));
    EXPECT_FALSE(d->readNextElement());
    d->pushNextScope("b");  // below null: null again
    EXPECT_EQ(d->scopeDepth(), depth + 2);
    d->popScope();
    d->pushNextUnreadScope();  // top is null: nothing pushed
    EXPECT_EQ(d->scopeDepth(), depth + 1);
    d->popScope();
    EXPECT_EQ(d->getCurrentScopeShortName(), "a");

    // This variant pushes nothing when it returns false, so popScope() belongs only after a true.
    EXPECT_FALSE(d->pushNextUnreadScopeWithNameIfAvailable("missing"));
    EXPECT_EQ(d->scopeDepth(), depth);
    // b is still unread here because the earlier push of b was made below a null scope and never
    // reached it.
    EXPECT_TRUE(d->pushNextUnreadScopeWithNameIfAvailable("b"));
    EXPECT_EQ(d->getCurrentScopeShortName(), "b");
    d->popScope();
    EXPECT_FALSE(d->pushNextUnreadScopeWithNameIfAvailable("b"));  // taken once only

    while (d->scopeDepth() > 0) d->popScope();
    d->popScope();                 // empty: nothing happens
    d->pushNextScope("anything");  // empty stack: the document element
    EXPECT_EQ(d->activeElement(), d->documentRoot());
}

TEST(OFXmlDocument, ReadNextElementWalksAllChildrenOnce) {
    auto d = doc("<r><x>1</x><y>2</y><x>3</x></r>");
    d->pushNextScope("r");
    std::string v;
    EXPECT_TRUE(d->nextValueAtCurrentScopeWithKey("y", &v));
    std::string seen;
    while (OFPointer<OFXmlElement> e = d->readNextElement()) seen += e->getName() + "=" + e->getValue() + " ";
    EXPECT_EQ(seen, "x=1 x=3 ");

    auto d2 = doc("<r><x/><y/></r>");
    d2->pushNextScope("r");
    d2->pushNextUnreadScope();
    EXPECT_EQ(d2->getCurrentScopeShortName(), "x");
    d2->popScope();
    d2->pushNextUnreadScope();
    EXPECT_EQ(d2->getCurrentScopeShortName(), "y");
    d2->popScope();
    // With both children read this pushes a null scope; had nothing been pushed, the active
    // element would still be r.
    d2->pushNextUnreadScope();
    EXPECT_EQ(d2->activeElement(), nullptr);
}

TEST(OFXmlDocument, BrokenTextKeepsWhatWasParsed) {
    auto cut = doc("<a><b>te");
    ASSERT_NE(cut->documentRoot(), nullptr);
    EXPECT_EQ(cut->parseErrorCode(), ERR_XMLP_UNCLOSED_TAG);
    EXPECT_EQ(cut->parseErrorMessage(), "Tag 'b' was not closed");
    // The scopes stay as they were at the error: the holder named root, then a, then the unclosed
    // b.
    ASSERT_EQ(cut->scopeDepth(), 3u);
    EXPECT_EQ(cut->scopeAt(0)->getName(), "root");
    EXPECT_EQ(cut->scopeAt(1), cut->documentRoot());
    EXPECT_EQ(cut->scopeAt(2)->getName(), "b");
    // a has no value either, since its end tag, which would have set at least an empty one, was
    // not reached.
    EXPECT_FALSE(cut->documentRoot()->hasValue());
    EXPECT_FALSE(cut->scopeAt(2)->hasValue());  // text before the error is not delivered

    // The third text reaches the parser as three bytes, since conversion from const char* stops at
    // the NUL before the a.
    for (const char* text : {"", "not xml at all", "\xff\xfe<\0a", "<<<>>>"}) {
        auto d = doc(text);
        EXPECT_EQ(d->documentRoot(), nullptr) << text;
        EXPECT_EQ(d->getElementValue("a"), "");
        EXPECT_NE(d->parseErrorCode(), 0);
        EXPECT_FALSE(d->pushNextUnreadScopeWithNameIfAvailable("a"));
    }
}

TEST(OFXmlDocument, AttributesAndElementLifetime) {
    OFPointer<OFXmlElement> kept, keptWithAttributes;
    {
        auto d = doc("<user id=\"7\" name=\"x\"><p:q xmlns:p='urn:p'/></user>");
        const OFXmlElement::Attributes* atts = d->documentRoot()->getAttributes();
        ASSERT_NE(atts, nullptr);
        EXPECT_EQ(*atts, (OFXmlElement::Attributes{{"id", "7"}, {"name", "x"}}));
        keptWithAttributes = d->documentRoot();
        kept = d->documentRoot()->getChildAt(0);
        ASSERT_NE(kept.get(), nullptr);
        EXPECT_EQ(kept->getAttributes(), nullptr);  // namespace declarations are not attributes
        core::testing::expectAssertion([&] { d->documentRoot()->getChildAt(1); }, "Child index out of range");
    }
    EXPECT_EQ(kept->getName(), "p:q");        // outlives its document
    EXPECT_EQ(kept->GetReferenceCount(), 2);  // held here and by its parent, kept too
    // Attributes live as long as their element, not their document.
    ASSERT_NE(keptWithAttributes->getAttributes(), nullptr);
    EXPECT_EQ(keptWithAttributes->getAttributes()->at("name"), "x");
    // Releasing the parent drops its hold on the child, which lives on with the one reference in
    // kept.
    keptWithAttributes = nullptr;
    EXPECT_EQ(kept->GetReferenceCount(), 1);
}

TEST(OFXmlElement, LookupsByNameAndReadFlag) {
    auto d = doc("<a><b>1</b><c>2</c><b>3</b></a>");
    OFXmlElement* a = d->documentRoot();
    std::string v;
    // With false the search ignores read flags and sets none, so b stays unread. With true each
    // call takes the next unread b: first 1, then 3, then nothing.
    EXPECT_TRUE(a->getValueWithName("b", v, false));
    EXPECT_EQ(v, "1");
    EXPECT_FALSE(a->getChildWithName("b", true)->isRead());
    EXPECT_TRUE(a->getValueWithName("b", v, true));
    EXPECT_TRUE(a->getValueWithName("b", v, true));
    EXPECT_EQ(v, "3");
    EXPECT_FALSE(a->getValueWithName("b", v, true));
    EXPECT_EQ(a->getChildWithName("b", false)->getValue(), "1");
    EXPECT_EQ(a->getChildWithName("B", false), nullptr);  // case-sensitive
    EXPECT_EQ(a->dequeueNextUnreadChild()->getName(), "c");
    EXPECT_FALSE(a->dequeueNextUnreadChild());
    EXPECT_FALSE(a->dequeueNextUnreadChild("c"));
}

// At 200000 levels, a parser or destructor calling itself once per level would be likely to
// exhaust the thread's stack.
TEST(OFXmlDocument, DeepNestingNeitherRecursesInParseNorInRelease) {
    const int depth = 200000;
    std::string text;
    for (int i = 0; i < depth; ++i) text += "<a>";
    text += "x";
    for (int i = 0; i < depth; ++i) text += "</a>";
    auto d = doc(text);
    EXPECT_EQ(d->parseErrorCode(), 0);
    const OFXmlElement* e = d->documentRoot();
    int levels = 1;
    while (e->getChildCount()) {
        e = e->getChildAt(0);
        ++levels;
    }
    EXPECT_EQ(levels, depth);
    EXPECT_EQ(e->getValue(), "x");
}  // the document and its 200000 levels are released here

// A budget stops the parse at the first element past one of its bounds:
// what came before stays, nothing after it is built.
TEST(OFXmlDocument, ABudgetStopsTheParseAtTheFirstElementPastIt) {
    // Three elements fit a bound of 3: r and two c. The third c is the fourth element, so the
    // parse stops with 2 children built. For attributes, a, b and c fit and d is the fourth, so
    // its element is not built. Depth counts from 0 at the document element: d at 2 fits, e at 3
    // does not, and the later c is never reached.
    const struct {
        const char* what;
        OFXmlBudget budget;
        const char* text;
        const char* error;  // "" when the text fits
        size_t children;    // of the document element, as built
    } cases[] = {
        {"elements at the bound", {.maxElements = 3}, "<r><c/><c/></r>", "", 2},
        {"one element past", {.maxElements = 3}, "<r><c/><c/><c/><c/></r>", "more than 3 elements", 2},
        {"attributes at the bound", {.maxAttributes = 3}, "<r a='1'><c b='' c=''/></r>", "", 1},
        {"attributes past",
         {.maxAttributes = 3},
         "<r a='1'><c b='' c=''/><c d=''/></r>",
         "more than 3 attributes",
         1},
        {"depth at the bound", {.maxDepth = 2}, "<r><c><d/></c></r>", "", 1},
        {"depth past", {.maxDepth = 2}, "<r><c><d><e/></d></c><c/></r>", "nest deeper than 2", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto d = OFXmlDocument::xmlDocumentWithData(c.text, c.budget);
        EXPECT_EQ(d->budgetError().empty(), std::string(c.error).empty());
        // Searching for "" returns 0, so for a text that fits this passes whatever the message;
        // the check above it does the work there.
        EXPECT_NE(d->budgetError().find(c.error), std::string::npos) << d->budgetError();
        EXPECT_EQ(d->parseErrorCode(), *c.error ? ERR_XMLP_ABORT : 0);
        if (*c.error) {
            EXPECT_EQ(d->parseErrorMessage(), d->budgetError());
        }
        ASSERT_NE(d->documentRoot(), nullptr);
        EXPECT_EQ(d->documentRoot()->getChildCount(), c.children);
    }
}
