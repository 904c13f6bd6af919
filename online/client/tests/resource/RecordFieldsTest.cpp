// The one-line field helpers: each kind reads the server's text, and only
// writable fields are written back, flags in their record's form.
#include <gtest/gtest.h>

#include <string>

#include "online/client/resource/OFRecordFields.h"
#include "online/client/resource/OFResource.h"
#include "online/client/resource/OFResponseDecoder.h"
#include "online/client/resource/OFXmlResourceWriter.h"

namespace {

// A record with a single writable field, used below both as a nested record and as an array item.
class Inner : public OFResource {
public:
    static const OFResourceClass kClass;
    const char* getResourceName() const override { return "inner"; }
    const OFResourceDataMap& getDataMap() const override {
        // Built on the first call and then shared by all instances, so the map must describe the
        // class and not depend on one object's state.
        static const OFPointer<OFResourceDataMap> map = [] {
            OFPointer<OFResourceDataMap> m(new OFResourceDataMap);
            offields::text(*m, "label", &Inner::label, true);
            return m;
        }();
        return *map;
    }
    std::string label;
};
OF_RECORD_CLASS(Inner);

// Has one member for each kind of field helper, with writable and read-only ones side by side.
// Only name, count, digit, word and inner are written back.
class Fields : public OFResource {
public:
    static const OFResourceClass kClass;
    const char* getResourceName() const override { return "fields"; }
    const OFResourceDataMap& getDataMap() const override {
        static const OFPointer<OFResourceDataMap> map = [] {
            using offields::FlagText;
            OFPointer<OFResourceDataMap> m(new OFResourceDataMap);
            offields::text(*m, "name", &Fields::name, true);
            offields::text(*m, "hidden", &Fields::hidden);
            offields::number(*m, "count", &Fields::count, true);
            // Naming a FlagText both makes a flag writable and fixes the text it is written as.
            // `quiet` names none, so it is only read.
            offields::flag(*m, "digit", &Fields::digit, FlagText::OneZero);
            offields::flag(*m, "word", &Fields::word, FlagText::TrueFalse);
            offields::flag(*m, "quiet", &Fields::quiet);
            offields::decimal(*m, "ratio", &Fields::ratio);
            offields::nested(*m, "inner", &Fields::inner, true);
            // The array's elements are matched by resource name, so the decoder must know "inner"
            // as a class; the field name "items" only labels the enclosing element.
            offields::nestedArray(*m, "items", &Fields::items);
            return m;
        }();
        return *map;
    }
    std::string name, hidden;
    // These defaults remain when a reply leaves the field out, as the write-back test does with
    // ratio.
    int32_t count = 0;
    bool digit = false, word = false, quiet = false;
    float ratio = 0;
    core::Ref<Inner> inner;
    std::vector<core::Ref<Inner>> items;
};
OF_RECORD_CLASS(Fields);

// Wraps `body` in a resources element and decodes it, returning null unless exactly one record
// comes out. Callers assert on the result before using it.
core::Ref<Fields> decodeOne(const std::string& body) {
    OFPointer<OFResourceNameMap> names(new OFResourceNameMap);
    names->addResource("fields", &Fields::kClass);
    // Without this entry the children of "items" would be unknown elements and would be skipped.
    names->addResource("inner", &Inner::kClass);
    const OFDecodedResponse reply = decodeResponse("<resources>" + body + "</resources>", *names, nullptr);
    EXPECT_TRUE(reply.series) << reply.error;
    if (!reply.series || reply.series->count() != 1) return nullptr;
    // The series belongs to `reply`, which ends with this function, so the record needs a
    // reference of its own to outlive it.
    return core::keepAlive(dynamic_cast<Fields*>(reply.series->objectAtIndex(0)));
}

}  // namespace

TEST(RecordFields, EachKindReadsTheServersText) {
    core::Ref<Fields> f = decodeOne(
        "<fields><name>Ann</name><hidden>h</hidden><count>12abc</count><digit>1</digit><word>true</word>"
        "<quiet>yes</quiet><ratio>2.5</ratio><inner><label>in</label></inner>"
        "<items><inner><label>a</label></inner><mystery/><inner><label>b</label></inner></items></fields>");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->name, "Ann");
    EXPECT_EQ(f->hidden, "h");
    EXPECT_EQ(f->count, 12) << "the leading number";
    EXPECT_TRUE(f->digit);
    EXPECT_TRUE(f->word);
    EXPECT_TRUE(f->quiet) << "the platform's boolean reading";
    EXPECT_FLOAT_EQ(f->ratio, 2.5f);
    ASSERT_TRUE(f->inner);
    EXPECT_EQ(f->inner->label, "in");
    // Three elements were sent, but <mystery/> has no registered class. The record labelled "b"
    // therefore lands at index 1, with no empty slot before it.
    ASSERT_EQ(f->items.size(), 2u) << "an unknown element is skipped";
    EXPECT_EQ(f->items[1]->label, "b");
}

// Written back: only the writable fields, flags in the form their record
// declares ("1"/"0" or "true"/"false"), whatever the server sent.
TEST(RecordFields, OnlyWritableFieldsAreWrittenBackFlagsInTheirForm) {
    // The first pair is what the server sends for the two flags, and the second pair is what must
    // be written back.
    struct Case {
        const char* digit;
        const char* word;
        const char* writtenDigit;
        const char* writtenWord;
    };
    // The first case sends each flag in the other's form: "true" for digit is read as true and
    // written as "1", and "1" for word is written as "true". The last case uses "YES" and "no",
    // which are written as "1" and "false".
    for (const Case& c : {Case{"true", "1", "1", "true"}, Case{"0", "false", "0", "false"},
                          Case{"YES", "no", "1", "false"}}) {
        // The hidden and quiet fields are sent with values, so their absence from the output comes
        // from being read only and not from being unset.
        core::Ref<Fields> f = decodeOne(
            std::string("<fields><name>N</name><hidden>h</hidden><count>3</count>") + "<digit>" + c.digit +
            "</digit><word>" + c.word + "</word><quiet>1</quiet><inner><label>x</label></inner></fields>");
        ASSERT_TRUE(f);
        // The writer takes references to the base type, so this makes a second reference to the
        // same record while `f` keeps its own.
        const std::string xml =
            OFXmlResourceWriter::xmlStringFromResources({core::Ref<core::Object>(f.get())});
        SCOPED_TRACE(xml);
        EXPECT_NE(xml.find("<name>N</name>"), std::string::npos);
        EXPECT_NE(xml.find("<count>3</count>"), std::string::npos);
        EXPECT_NE(xml.find(std::string("<digit>") + c.writtenDigit + "</digit>"), std::string::npos);
        EXPECT_NE(xml.find(std::string("<word>") + c.writtenWord + "</word>"), std::string::npos);
        EXPECT_NE(xml.find("<label>x</label>"), std::string::npos) << "a writable nested record";
        // Searching for the bare name is enough, because none of the values sent contain these
        // words; a match could only be the element itself.
        EXPECT_EQ(xml.find("hidden"), std::string::npos) << "read only";
        EXPECT_EQ(xml.find("quiet"), std::string::npos) << "read only";
        EXPECT_EQ(xml.find("ratio"), std::string::npos) << "read only";
    }
}
