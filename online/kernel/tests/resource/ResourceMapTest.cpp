// The resource name and data maps: order, repeated names, exact comparison,
// unknown names, nested and array fields, and the member adapters.
#include <gtest/gtest.h>

#include <string>

#include "online/kernel/resource/OFResourceDataMap.h"
#include "online/kernel/resource/OFResourceNameMap.h"

namespace {

// A record with one member for each of the three kinds of field tested below: text, a single
// object and an array of records. The setters and getters are there so that makeSetter and
// makeGetter can wrap their member pointers.
class Score : public core::Object {
public:
    // The way to make a Score from outside, since the constructor is protected. Being static, it
    // can serve as the factory in the descriptors below.
    static core::Ref<core::Object> create() { return core::Ref<core::Object>(new Score); }
    void setValue(const std::string& v) { value = v; }
    std::string getValue() const { return value; }
    void setUser(const core::Ref<core::Object>& u) { user = u; }
    core::Ref<core::Object> getUser() const { return user; }
    void setEntries(const OFResourceRecords& e) { entries = e; }
    OFResourceRecords getEntries() const { return entries; }

    std::string value;
    core::Ref<core::Object> user;
    OFResourceRecords entries;

protected:
    Score() = default;
};

// The three descriptors share one factory, so they make the same type and differ just by name and
// address. The look-ups below are therefore checked by address.
const OFResourceClass kScore{"OFHighScore", &Score::create};
const OFResourceClass kUser{"OFUser", &Score::create};
const OFResourceClass kOther{"OFOther", &Score::create};

}  // namespace

TEST(ResourceNameMap, LooksUpTheFirstExactName) {
    OFPointer<OFResourceNameMap> map(new OFResourceNameMap);
    map->addResource("high_score", &kScore);
    map->addResource("user", &kUser);
    map->addResource("high_score", &kOther);  // kept, but never found first
    struct Case {
        const char* name;
        const OFResourceClass* expected;
    };
    // The misses come close to a stored name: other capitals, a trailing space, only the first
    // part of it.
    const Case cases[] = {
        {"high_score", &kScore},  {"user", &kUser},  {"High_Score", nullptr},
        {"high_score ", nullptr}, {"high", nullptr}, {"", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(map->getTypeNamed(c.name), c.expected);
    }
    ASSERT_EQ(map->getResources().size(), 3u);
    EXPECT_EQ(map->getResources()[2].recordClass, &kOther);
}

TEST(ResourceDataMap, DescribesPlainNestedAndArrayFields) {
    OFPointer<OFResourceDataMap> map(new OFResourceDataMap);
    map->addField("score", OFResourceDataMap::makeSetter(&Score::setValue),
                  OFResourceDataMap::makeGetter(&Score::getValue));
    map->addNestedResourceField("user", OFResourceDataMap::makeSetter(&Score::setUser),
                                OFResourceDataMap::makeGetter(&Score::getUser), &kUser);
    map->addNestedResourceArrayField("entries", OFResourceDataMap::makeSetter(&Score::setEntries),
                                     OFResourceDataMap::makeGetter(&Score::getEntries));
    // This one has no setter, so the check on plain->setter below shows which of the two was
    // found.
    map->addField("score", nullptr, nullptr);  // a second "score": the first is found

    const auto* plain = map->getFieldDescription("score");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->resourceClass, nullptr);
    EXPECT_FALSE(plain->isResourceArray);
    EXPECT_TRUE(plain->setter);
    const auto* nested = map->getFieldDescription("user");
    ASSERT_NE(nested, nullptr);
    EXPECT_EQ(nested->resourceClass, &kUser);
    EXPECT_FALSE(nested->isResourceArray);
    const auto* array = map->getFieldDescription("entries");
    ASSERT_NE(array, nullptr);
    // Unlike the single nested field, the array was registered without a class, so isResourceArray
    // is what marks it.
    EXPECT_EQ(array->resourceClass, nullptr);
    EXPECT_TRUE(array->isResourceArray);
    EXPECT_EQ(map->getFieldDescription("Score"), nullptr);
    EXPECT_EQ(map->getFieldDescription("missing"), nullptr);
    // Counts the second "score" too: it is stored, though a look-up by name doesn't reach it.
    EXPECT_EQ(map->getFields().size(), 4u);

    // The adapters store and read back each kind of value.
    core::Ref<core::Object> record = kScore.create();
    core::Ref<core::Object> user = kUser.create();
    // The text goes in before the object, so that reading "20" back shows that a value of the
    // wrong kind left the member alone rather than clearing it.
    plain->setter(*record, std::string("20"));
    plain->setter(*record, user);  // another kind of value: ignored
    nested->setter(*record, user);
    array->setter(*record, OFResourceRecords{user, user});
    EXPECT_EQ(std::get<std::string>(plain->getter(*record)), "20");
    // Compares addresses: the record must give back the same object, not a copy of it.
    EXPECT_EQ(std::get<core::Ref<core::Object>>(nested->getter(*record)).get(), user.get());
    EXPECT_EQ(std::get<OFResourceRecords>(array->getter(*record)).size(), 2u);
}
