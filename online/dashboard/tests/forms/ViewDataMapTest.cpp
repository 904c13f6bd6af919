// View-data maps over a small form: exact-class writers, missing tags,
// duplicate names in map order, a switch that is off, and the nested
// `<resource>[<field>]` names the form's writer gives them.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "online/dashboard/forms/OFViewDataMap.h"
#include "online/kernel/serializer/OFHttpNestedQueryStringWriter.h"
#include "platform/core/testing/LogExpectations.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/Switch.h"
#include "platform/ui/text/TextField.h"
#include "platform/ui/text/TextView.h"

namespace {

// Runs a view-data map against one fixed form: each test builds a fresh Form, fills a map with
// pairs of field name and view tag, and compares the names and values that reach the query string
// writer. Form::write makes a new writer for each call, so the results of two writes do not add
// up, while the view tree lives on and can be changed in between. The setter is tried on the same
// tree, with neither a map nor a writer.
gfx::Rect rect() {
    return gfx::Rect{{0, 0}, {100, 30}};
}

// A dashboard-style subclass: its exact class has no writer.
class DerivedField : public ui::TextField {
public:
    static core::Ref<DerivedField> make() {
        return core::makeInitialised(new DerivedField,
                                     [](DerivedField& f) { return f.initWithFrame(rect()); });
    }
};

// Tags 1 to 5 are what the tests look views up by, so a changed tag or text here changes their
// expected values.
struct Form {
    Form() {
        root = ui::View::viewWithFrame(gfx::Rect{{0, 0}, {320, 480}});
        auto name = ui::TextField::textFieldWithFrame(rect());
        name->setText("Ada & co");
        name->setTag(1);
        auto about = ui::TextView::textViewWithFrame(rect());
        about->setText("line one\nline two");
        about->setTag(2);
        auto caption = ui::Label::labelWithFrame(rect());
        caption->setText("caption");
        caption->setTag(3);
        auto news = ui::Switch::switchWithFrame(rect());
        news->setOn(false);
        news->setTag(4);
        auto derived = DerivedField::make();
        derived->setText("hidden");
        derived->setTag(5);
        // Nested one level down, as forms put fields inside a scroll view.
        auto inner = ui::View::viewWithFrame(gfx::Rect{{0, 0}, {320, 480}});
        inner->addSubview(about.get());
        inner->addSubview(news.get());
        // The casts give the braced list one element type; with the mixed pointer types the loop
        // would not compile.
        for (ui::View* v : {static_cast<ui::View*>(name.get()), static_cast<ui::View*>(inner.get()),
                            static_cast<ui::View*>(caption.get()), static_cast<ui::View*>(derived.get())})
            root->addSubview(v);
        switchView = news;
    }

    std::vector<std::pair<std::string, std::string>> write(OFViewDataMap* map,
                                                           const char* resource = "user") {
        OFPointer<OFHttpNestedQueryStringWriter> writer(new OFHttpNestedQueryStringWriter);
        {
            // The scope supplies the outer part of each name, so "name" inside "user" becomes
            // "user[name]". The block closes it before the parameters are read.
            OFISerializer::Scope scope(writer.get(), resource);
            OFViewDataGetter(root.get(), map).serialize(writer.get());
        }
        // Copied into plain strings, so the result does not depend on the writer, which is let go
        // on return.
        std::vector<std::pair<std::string, std::string>> out;
        for (const auto& p : writer->getQueryParameters())
            out.emplace_back(p->getName(), p->getValueAsString());
        return out;
    }

    core::Ref<ui::View> root;
    core::Ref<ui::Switch> switchView;
};

using Params = std::vector<std::pair<std::string, std::string>>;

// Held to the log: a line the test did not declare fails it.
using ViewDataMap = core::testing::LogChecked<>;

TEST_F(ViewDataMap, WritesEachExactClassUnderTheResourceScope) {
    Form form;
    OFPointer<OFViewDataMap> map(new OFViewDataMap);
    map->addFieldReference("name", 1);
    map->addFieldReference("about", 2);
    map->addFieldReference("caption", 3);
    map->addFieldReference("newsletter", 4);
    // Values are compared unescaped: the ampersand and the line break come back as they were
    // typed.
    EXPECT_EQ(form.write(map.get()), (Params{{"user[name]", "Ada & co"},
                                             {"user[about]", "line one\nline two"},
                                             {"user[caption]", "caption"},
                                             {"user[newsletter]", "0"}}));
    // The same map is written again; the newsletter was added last, so back() is its pair.
    form.switchView->setOn(true);
    EXPECT_EQ(form.write(map.get()).back(), (std::pair<std::string, std::string>{"user[newsletter]", "1"}));
}

TEST_F(ViewDataMap, SkipsMissingTagsAndSubclassesAndKeepsDuplicatesInOrder) {
    Form form;
    OFPointer<OFViewDataMap> map(new OFViewDataMap);
    map->addFieldReference("ghost", 99);   // no such view
    map->addFieldReference("derived", 5);  // a subclass of the text field
    map->addFieldReference("tag", 3);
    map->addFieldReference("tag", 1);
    // Four references give two pairs. Tag 3 comes before tag 1 because it was added first,
    // although the name field stands earlier in the tree.
    EXPECT_EQ(form.write(map.get()), (Params{{"user[tag]", "caption"}, {"user[tag]", "Ada & co"}}));
    // With no view the answer is false, and the null writer is not needed to reach it.
    EXPECT_FALSE(OFViewDataGetter::serializeView(nullptr, "x", nullptr));
}

TEST_F(ViewDataMap, SetterWritesOnlyLabels) {
    Form form;
    EXPECT_TRUE(OFViewDataSetter::setValue(form.root->viewWithTag(3), "new caption"));
    EXPECT_EQ(static_cast<ui::Label*>(form.root->viewWithTag(3))->text(), "new caption");
    EXPECT_FALSE(OFViewDataSetter::setValue(form.root->viewWithTag(1), "nope"));
    EXPECT_EQ(static_cast<ui::TextField*>(form.root->viewWithTag(1))->text(), "Ada & co");
    EXPECT_FALSE(OFViewDataSetter::setValue(nullptr, "nope"));
}

}  // namespace
