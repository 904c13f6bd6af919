// Attributed strings: runs, edits and merging, look-ups and enumeration.
#include <gtest/gtest.h>

#include "engine/ttfont/ZAttributedString.h"
#include "platform/core/Exception.h"
#include "platform/core/testing/ExpectThrow.h"
#include "platform/core/testing/LogExpectations.h"

namespace {

// Builds a one-pair set; tests that need several attributes on one run write the ZAttributes out
// themselves.
ZAttributes attrs(const char* name, ZAttributeValue value) {
    return ZAttributes{{name, value}};
}

// The runs as (index, value of "k") pairs; "-" for none.
std::vector<std::pair<uint32_t, std::string>> runs(const ZAttributedString* s) {
    // Only start indexes are kept, so a run's end shows as the next run's start and the last run's
    // length does not show. Values compare by description, so the number 1 appears as "1", and a
    // run holding other attributes but no "k" still appears as "-".
    std::vector<std::pair<uint32_t, std::string>> out;
    for (const auto& r : s->attributes()) {
        const ZAttributeValue* v = ZAttributeFind(r->attributes(), "k");
        out.emplace_back(r->index(), v ? v->description() : "-");
    }
    return out;
}
using Runs = std::vector<std::pair<uint32_t, std::string>>;

TEST(AttributedString, NewStringsHaveOneRunAndRangeErrors) {
    core::testing::expectLog("not satisfying: attributeName != nil");
    core::Ref<ZAttributedString> empty = ZAttributedString::attributedStringWithString("");
    EXPECT_EQ(empty->attributes().size(), 1u);
    // Having one run does not make index 0 valid: the bound is the text's length, not the number
    // of runs.
    core::testing::expectException([&] { empty->attributesAtIndex(0, nullptr); }, core::kRange,
                                   "index beyond range of attributed string");
    core::Ref<ZAttributedString> s = ZAttributedString::attributedStringWithString("hello", attrs("k", "a"));
    core::testing::expectException(
        [&] {
            // The start lies inside the five characters, but 3 + 3 = 6 passes the end.
            s->attributedSubstringFromRange(ZRange{3, 3});
        },
        core::kRange, "range was outisde of the attributed string");
    EXPECT_TRUE(s->attributedSubstringFromRange(ZRange{0, 5})->isEqual(s.get()));
    EXPECT_THROW(s->attribute("", 0, nullptr), core::AssertionFailure);
    EXPECT_EQ(s->length(), 5u);
    EXPECT_EQ(s->utf8String(), "hello");
}

TEST(AttributedString, EditsSplitAndMergeRuns) {
    // Logged by the last line of this test, whose range ends past the text that is left.
    core::testing::expectLog("not satisfying: NSMaxRange(range) <= [_buffer length]");
    core::Ref<ZMutableAttributedString> s = ZMutableAttributedString::attributedStringWithString("abcdefgh");
    // Inside a run: split at both ends.
    s->addAttribute("k", "x", ZRange{2, 3});
    // The range covers characters 2 to 4, so the single run is cut at 2 and at 5.
    EXPECT_EQ(runs(s.get()), (Runs{{0, "-"}, {2, "x"}, {5, "-"}}));
    // Neighbours that end up equal merge.
    s->addAttribute("k", "x", ZRange{5, 3});
    EXPECT_EQ(runs(s.get()), (Runs{{0, "-"}, {2, "x"}}));
    // The first run has no "k" to lose; the second loses its own, becomes equal to the first and
    // merges into it.
    s->removeAttribute("k", ZRange{0, 8});
    EXPECT_EQ(runs(s.get()), (Runs{{0, "-"}}));

    // Plain inserted text gets empty attributes: merged only next to empty runs.
    core::Ref<ZMutableAttributedString> t =
        ZMutableAttributedString::attributedStringWithString("abcd", attrs("k", "y"));
    // A zero-length range replaces nothing and so inserts. The "y" run is cut at 2, and its second
    // half starts again at 2 + 2 = 4.
    t->replaceCharactersInRange(ZRange{2, 0}, "XY");
    EXPECT_EQ(t->utf8String(), "abXYcd");
    EXPECT_EQ(runs(t.get()), (Runs{{0, "y"}, {2, "-"}, {4, "y"}}));
    t->replaceCharactersInRange(ZRange{2, 2}, "");
    EXPECT_EQ(t->utf8String(), "abcd");
    t->deleteCharactersInRange(ZRange{0, 4});
    // Unlike a newly created empty string, which has one run, a string emptied by an edit has
    // none.
    EXPECT_EQ(t->attributes().size(), 0u);  // no run at all
    // The temporary Ref lives until the end of the statement, so the raw pointer stays valid
    // throughout the call.
    t->appendAttributedString(ZAttributedString::attributedStringWithString("new", attrs("k", "z")).get());
    EXPECT_EQ(t->utf8String(), "new");
    // The run the edit made for the empty text stays behind, empty, at the end.
    EXPECT_EQ(runs(t.get()), (Runs{{0, "z"}, {3, "-"}}));

    core::Ref<ZMutableAttributedString> u =
        ZMutableAttributedString::attributedStringWithString("0123456789");
    u->setAttributes(attrs("k", 1), ZRange{1, 2});
    u->setAttributes(attrs("k", 2), ZRange{6, 2});
    u->deleteCharactersInRange(ZRange{2, 5});  // from inside the first run into the second
    EXPECT_EQ(u->utf8String(), "01789");
    // Characters 2 to 6 went. Run 1 keeps only character 1; run 2 keeps only the old character 7,
    // now at 2. The plain run between them vanishes, and the tail moves from 8 to 3.
    EXPECT_EQ(runs(u.get()), (Runs{{0, "-"}, {1, "1"}, {2, "2"}, {3, "-"}}));
    // Five characters remain and the range would end at 3 + 5 = 8.
    EXPECT_THROW(u->deleteCharactersInRange(ZRange{3, 5}), core::AssertionFailure);
}

// A string of several runs put inside another: its runs move to where it
// lands, the runs after it move by its length less what it replaced, and
// added attributes join those a run has.
TEST(AttributedString, InsertedRunsMoveAndAddedAttributesJoin) {
    // The two calls below cover both characters, so no run without "k" is left: x at 0, y at 1.
    core::Ref<ZMutableAttributedString> inserted = ZMutableAttributedString::attributedStringWithString("XY");
    inserted->addAttribute("k", "x", ZRange{0, 1});
    inserted->addAttribute("k", "y", ZRange{1, 1});

    core::Ref<ZMutableAttributedString> s =
        ZMutableAttributedString::attributedStringWithString("abcdef", attrs("k", "a"));
    s->insertAttributedString(inserted.get(), 3);
    EXPECT_EQ(s->utf8String(), "abcXYdef");
    // The inserted runs shift by 3, from 0 and 1 to 3 and 4; the rest of the "a" run resumes at 3
    // + 2 = 5.
    EXPECT_EQ(runs(s.get()), (Runs{{0, "a"}, {3, "x"}, {4, "y"}, {5, "a"}}));

    s->replaceCharactersInRange(ZRange{1, 5}, inserted.get());  // "bcXYd" out
    EXPECT_EQ(s->utf8String(), "aXYef");
    // Two characters replace five, so "ef" moves from 6 to 6 + 2 - 5 = 3.
    EXPECT_EQ(runs(s.get()), (Runs{{0, "a"}, {1, "x"}, {2, "y"}, {3, "a"}}));

    // Inserting the same runs next to their equals merges them.
    s->insertAttributedString(inserted.get(), 1);
    EXPECT_EQ(s->utf8String(), "aXYXYef");
    // The old x and y move from 1 and 2 to 3 and 4. Values differ at each boundary, so six runs
    // remain.
    EXPECT_EQ(runs(s.get()), (Runs{{0, "a"}, {1, "x"}, {2, "y"}, {3, "x"}, {4, "y"}, {5, "a"}}));

    s->addAttributes(ZAttributes{{"n", 1}}, ZRange{0, 7});
    for (const auto& run : s->attributes()) {
        ASSERT_NE(ZAttributeFind(run->attributes(), "k"), nullptr);
        ASSERT_NE(ZAttributeFind(run->attributes(), "n"), nullptr);
    }
    EXPECT_EQ(s->attributes().size(), 6u);  // the values of "k" still differ

    // Copying a mutable string takes a snapshot: it equals the source here and no longer does
    // after the edit below.
    core::Ref<ZAttributedString> copy = s->copy();
    EXPECT_TRUE(copy->isEqualToAttributedString(s.get()));
    s->addAttributes(ZAttributes{{"k", "a"}}, ZRange{1, 4});
    // One run is possible only because "n" is 1 throughout: runs merge when their whole attribute
    // sets are equal, not just "k".
    EXPECT_EQ(runs(s.get()), (Runs{{0, "a"}}));
    EXPECT_FALSE(copy->isEqualToAttributedString(s.get()));
}

TEST(AttributedString, EffectiveAndLongestRanges) {
    core::Ref<ZMutableAttributedString> s =
        ZMutableAttributedString::attributedStringWithString("aaaabbbbcccc");
    // The first two runs share "k" but differ in "other", which separates look-ups by name from
    // look-ups of the whole set.
    s->setAttributes(ZAttributes{{"k", "x"}, {"other", 1}}, ZRange{0, 4});
    s->setAttributes(ZAttributes{{"k", "x"}, {"other", 2}}, ZRange{4, 4});
    s->setAttributes(ZAttributes{{"k", "y"}}, ZRange{8, 4});
    ZRange r;
    s->attributesAtIndex(5, &r);
    EXPECT_EQ(r, (ZRange{4, 4}));
    // With a name, neighbours sharing its value join, inside the limit only.
    const ZAttributeValue* v = s->attribute("k", 5, &r, ZRange{0, 12});
    ASSERT_TRUE(v);
    const std::string* text = v->string();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(*text, "x");
    EXPECT_EQ(r, (ZRange{0, 8}));
    // The limit covers 2 to 6 and cuts the joined range 0 to 8 at both ends.
    s->attribute("k", 5, &r, ZRange{2, 4});
    EXPECT_EQ(r, (ZRange{2, 4}));
    s->attributesAtIndex(5, &r, ZRange{0, 12});
    EXPECT_EQ(r, (ZRange{4, 4}));  // without a name: the run's own range
    // The index is valid, but the limit ends at 13 in a text of 12.
    EXPECT_THROW(s->attributesAtIndex(5, &r, ZRange{0, 13}), core::Exception);
    // The result is a position in the run list, not a character index: runs start at 0, 4 and 8,
    // so character 9 is in the third.
    EXPECT_EQ(s->indexOfEffectiveAttributeRunForIndex(9), 2u);
}

TEST(AttributedString, EnumerationClipsGroupsAndStops) {
    core::Ref<ZMutableAttributedString> s =
        ZMutableAttributedString::attributedStringWithString("aaaabbbbccccdddd");
    s->setAttributes(ZAttributes{{"k", "x"}, {"n", 1}}, ZRange{0, 4});
    s->setAttributes(ZAttributes{{"k", "x"}, {"n", 2}}, ZRange{4, 4});
    s->setAttributes(ZAttributes{}, ZRange{8, 4});
    s->setAttributes(ZAttributes{{"k", "y"}}, ZRange{12, 4});
    std::vector<ZRange> seen;
    s->enumerateAttributesInRange(ZRange{2, 8}, 0,
                                  [&](const ZAttributes&, ZRange r, bool*) { seen.push_back(r); });
    // The range ends at 10: the first run is clipped to start at 2, the third to end at 10, and
    // the fourth is not reached.
    EXPECT_EQ(seen, (std::vector<ZRange>{{2, 2}, {4, 4}, {8, 2}}));
    seen.clear();
    // An empty range at 0 stands for the whole string. Going backwards, the callback stops after
    // two runs, so those at 4 and 0 are not visited.
    s->enumerateAttributesInRange(ZRange{0, 0}, ZAttributedString::kEnumerationReverse,
                                  [&](const ZAttributes&, ZRange r, bool* stop) {
                                      seen.push_back(r);
                                      *stop = seen.size() == 2;
                                  });
    EXPECT_EQ(seen, (std::vector<ZRange>{{12, 4}, {8, 4}}));

    std::vector<std::pair<std::string, ZRange>> groups;
    // The value can be dereferenced unchecked because stretches without the attribute are skipped:
    // characters 8 to 12 give no group below.
    auto collect = [&](const ZAttributeValue* v, ZRange r, bool*) {
        groups.emplace_back(v->description(), r);
    };
    s->enumerateAttribute("k", ZRange{0, 16}, 0, collect);
    EXPECT_EQ(groups, (std::vector<std::pair<std::string, ZRange>>{{"x", {0, 8}}, {"y", {12, 4}}}));
    groups.clear();
    // With this option neighbours sharing a value are not joined, so "x" is reported twice and "y"
    // once.
    s->enumerateAttribute("k", ZRange{0, 16}, ZAttributedString::kEnumerationLongestEffectiveRangeNotRequired,
                          collect);
    EXPECT_EQ(groups.size(), 3u);
}

TEST(AttributedString, CopiesAndEquality) {
    core::Ref<ZAttributedString> s = ZAttributedString::attributedStringWithString("abc", attrs("k", 3));
    EXPECT_EQ(s->copy().get(), s.get());  // immutable: the same object
    core::Ref<ZMutableAttributedString> m = s->mutableCopy();
    EXPECT_TRUE(m->isEqual(s.get()));
    core::Ref<ZAttributedString> frozen = m->copy();
    // A mutable string's copy must be a separate object, or later edits would show through it. The
    // cast gives both pointers the same type.
    EXPECT_NE(frozen.get(), static_cast<ZAttributedString*>(m.get()));
    core::Ref<ZMutableAttributedString> other = ZMutableAttributedString::attributedStringWithString("");
    other->setAttributedString(m.get());
    // The text stays "abc", so the inequality below comes from the attributes alone.
    other->addAttribute("k", 4, ZRange{0, 1});
    EXPECT_FALSE(other->isEqual(m.get()));
    // Also shows that editing the other string did not reach the one its contents came from.
    EXPECT_TRUE(m->isEqual(frozen.get()));
    EXPECT_EQ(s->description(), "\"abc\" {k: 3}");
    // Only this part is matched; the rest of the run's description is left open.
    EXPECT_NE(s->attributes()[0]->description().find("index=0 attributes={k=3}"), std::string::npos);
}

}  // namespace
