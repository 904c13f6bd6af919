// core::CompactString and the strings of core::Value: texts on both sides of
// the in-place limit keep their bytes (NULs included), stay NUL-terminated,
// and copies and moves never share or lose a block.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "platform/core/CompactString.h"
#include "platform/core/Value.h"

namespace {

using core::CompactString;
using core::Value;

// Lengths around the in-place limit, one with NULs inside, and a long one.
std::string textOfLength(size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i) s.push_back(static_cast<char>('a' + i % 26));
    return s;
}

const std::string kTexts[] = {"",
                              "x",
                              textOfLength(14),
                              textOfLength(15),
                              textOfLength(16),
                              std::string("a\0b\0c", 5),
                              std::string("fifteen\0bytes!!", 15),
                              textOfLength(1000)};

TEST(CompactString, KeepsEveryTextAndItsTerminatingNul) {
    for (const std::string& text : kTexts) {
        SCOPED_TRACE(text.size());
        CompactString s(text);
        EXPECT_EQ(s.size(), text.size());
        EXPECT_EQ(s.view(), text);
        EXPECT_EQ(s.c_str()[text.size()], '\0');
        EXPECT_EQ(s.str(), text);

        CompactString copy(s);
        EXPECT_EQ(copy, s);
        if (text.size() > CompactString::kInlineCapacity) {
            EXPECT_NE(copy.data(), s.data());
        }

        CompactString moved(std::move(copy));
        EXPECT_EQ(moved.view(), text);
        EXPECT_TRUE(copy.empty());  // NOLINT(bugprone-use-after-move): a moved-from string is empty

        CompactString assigned("something else entirely, and long");
        assigned = s;
        EXPECT_EQ(assigned.view(), text);
        assigned = CompactString("short");
        EXPECT_EQ(assigned, "short");
        EXPECT_EQ(s.view(), text);
    }
}

TEST(CompactString, ComparesAsItsBytes) {
    EXPECT_LT(CompactString("abc"), CompactString("abd"));
    EXPECT_LT(CompactString("ab"), CompactString("abc"));
    EXPECT_EQ(CompactString(textOfLength(40)), textOfLength(40));
    EXPECT_NE(CompactString(std::string("a\0b", 3)), "a");
    EXPECT_EQ(CompactString(std::string("a\0b", 3)), std::string_view("a\0b", 3));
}

TEST(CompactString, ValueStringsAndKeysOnBothSidesOfTheLimit) {
    for (const std::string& text : kTexts) {
        SCOPED_TRACE(text.size());
        Value v(text);
        ASSERT_TRUE(v.isString());
        EXPECT_EQ(v.asString().view(), text);

        Value::Dictionary d;
        d.set(text, v);
        d.set("other", 1);
        Value holder(std::move(d));
        Value copy = holder;
        holder = Value(2.5);  // the copy keeps its own key and string
        ASSERT_NE(copy.find(text), nullptr);
        EXPECT_EQ(copy.find(text)->asString(), text);
        EXPECT_EQ(copy.asDictionary().begin()->first, text);
    }
    static_assert(sizeof(Value) == 16);
    static_assert(sizeof(Value::Dictionary::Entry) == 32);
}

}  // namespace
