// The text and small controls read from interface files: their properties
// and the segmented control's own `segment` element, the bad values each
// refuses with the file and line, and awakeAfterUsingCoder running right
// after an object's own decoding, before the outlets are connected.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/testing/LogExpectations.h"
#include "platform/ui/controls/ActivityIndicator.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/controls/SearchBar.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/controls/Switch.h"
#include "platform/ui/images/Image.h"
#include "platform/ui/layout/ClassRegistry.h"
#include "platform/ui/layout/Layout.h"
#include "platform/ui/text/TextField.h"
#include "platform/ui/text/TextView.h"

namespace {

using core::Ref;

// Finds a view by tag under the first loaded object, which must exist, as front() is called
// unchecked. The result is null when the root is not a view, the tag is not found or the view is
// of another class, so callers assert on it first. The pointer holds no reference: the objects
// must outlive its use.
template <class T>
T* byTag(const ui::Layout::Objects& objects, int32_t tag) {
    auto* root = dynamic_cast<ui::View*>(objects.front().get());
    return root ? dynamic_cast<T*>(root->viewWithTag(tag)) : nullptr;
}

// Loads one file holding a control of each kind and reads the values back through the getters. The
// tags in the file are the link between an element and its checks, so the two must be changed
// together.
TEST(ControlLayout, PropertiesAndSegmentsComeFromTheFile) {
    const char* file = R"(<layout version="1">
  <object class="View" frame="0 0 320 480">
    <object class="TextField" tag="1" frame="10 10 200 30" placeholder="Name" returnKeyType="next"
            borderStyle="roundedRect" secureTextEntry="true" font="system-bold 18" textAlignment="center"/>
    <object class="TextView" tag="2" frame="10 50 200 80" text="two&#10;lines" editable="false" font="system 13"/>
    <object class="Switch" tag="3" frame="10 140 200 200" on="true"/>
    <object class="SegmentedControl" tag="4" frame="10 180 300 30" momentary="true" segmentedControlStyle="bar">
      <segment title="Reply"/>
      <segment title="Close" width="60" enabled="false"/>
    </object>
    <object class="ActivityIndicator" tag="5" frame="100 300 10 10" style="whiteLarge" hidesWhenStopped="false"/>
    <object class="SearchBar" tag="6" frame="0 400 320 44" placeholder="Find" showsCancelButton="true"/>
    <object class="Label" tag="7" frame="0 450 320 20" font="system-italic 11" numberOfLines="2" textAlignment="right"/>
  </object>
</layout>)";
    // Started before the load and without a filter, so that a warning logged while decoding makes
    // the test fail.
    core::LogCapture log;
    const auto objects = ui::Layout::loadOrThrow("Controls.layout", file, nullptr);
    // The streamed part is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(log.lines().empty()) << log.lines().front();

    auto* field = byTag<ui::TextField>(objects, 1);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->placeholder(), "Name");
    EXPECT_EQ(field->returnKeyType(), ui::ReturnKeyType::Next);
    EXPECT_EQ(field->borderStyle(), ui::TextBorderStyle::RoundedRect);
    EXPECT_TRUE(field->isSecureTextEntry());
    EXPECT_EQ(field->font()->pointSize(), 18);
    EXPECT_EQ(field->textAlignment(), gfx::TextAlignment::Center);

    auto* text = byTag<ui::TextView>(objects, 2);
    ASSERT_NE(text, nullptr);
    // The file writes the line break as a character reference, which the XML reader turns into a
    // real newline. A plain line break inside an attribute would be read as a space.
    EXPECT_EQ(text->text(), "two\nlines");
    EXPECT_FALSE(text->isEditable());
    EXPECT_EQ(text->font()->pointSize(), 13);
    // If the parts were made both on construction and on decoding, there would be more than three
    // subviews.
    EXPECT_EQ(text->subviews().size(), 3u) << "decoding made its parts once";

    auto* sw = byTag<ui::Switch>(objects, 3);
    ASSERT_NE(sw, nullptr);
    EXPECT_TRUE(sw->isOn());
    // The file asks for 200 by 200, but a switch has a fixed size: the origin is kept and the size
    // becomes 94 by 27.
    EXPECT_EQ(sw->frame(), gfx::makeRect(10, 140, 94, 27));

    auto* seg = byTag<ui::SegmentedControl>(objects, 4);
    ASSERT_NE(seg, nullptr);
    EXPECT_TRUE(seg->isMomentary());
    EXPECT_EQ(seg->segmentedControlStyle(), ui::SegmentedControlStyle::Bar);
    // An assert, because the checks after it read the segment at index 1.
    ASSERT_EQ(seg->numberOfSegments(), 2);
    EXPECT_EQ(seg->titleForSegmentAtIndex(1), "Close");
    EXPECT_FALSE(seg->isEnabledForSegmentAtIndex(1));
    EXPECT_EQ(seg->segmentRect(1).size.width, 60);

    auto* spinner = byTag<ui::ActivityIndicator>(objects, 5);
    ASSERT_NE(spinner, nullptr);
    // The size comes from the whiteLarge style, not from the 10 by 10 in the file.
    EXPECT_EQ(spinner->frame().size, (gfx::Size{37, 37}));
    // The spinner was never started. It is visible only because hidesWhenStopped is false in the
    // file.
    EXPECT_FALSE(spinner->isHidden());

    auto* bar = byTag<ui::SearchBar>(objects, 6);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->placeholder(), "Find");
    EXPECT_TRUE(bar->showsCancelButton());

    auto* label = byTag<ui::Label>(objects, 7);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->font()->pointSize(), 11);
    EXPECT_EQ(label->numberOfLines(), 2);
}

// Each case holds one bad value and must end in a LayoutError that gives the right line and a
// message containing the case's reason. The reasons are fragments, so the rest of the wording can
// change freely.
TEST(ControlLayout, BadControlValuesAreRefusedWithTheLine) {
    ui::Image::purgeNamedCache();  // the missing picture is reported to this test, whatever ran before
    // The missing picture is logged as well as refused, so the line is announced before the loop
    // reaches that case.
    core::testing::expectLog("no image named \"NoSuchPicture.png\"");
    struct Case {
        const char* object;
        const char* reason;
    };
    const Case cases[] = {
        {R"(<object class="SegmentedControl"><segment/></object>)", "exactly one of title and image"},
        {R"(<object class="SegmentedControl"><segment title="a" image="b.png"/></object>)", "exactly one"},
        {R"(<object class="SegmentedControl"><segment image="NoSuchPicture.png"/></object>)", "no image"},
        {R"(<object class="SegmentedControl"><segment title="a" enabled="maybe"/></object>)", "bad enabled"},
        {R"(<object class="TextField" font="huge"/>)", "bad font"},
        {R"(<object class="TextField" returnKeyType="launch"/>)", "named value"},
        {R"(<object class="Switch" on="sometimes"/>)", ""},
        {R"(<object class="ActivityIndicator" style="purple"/>)", "named value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.object);
        const std::string file = std::string("<layout version=\"1\">\n") + c.object + "</layout>";
        try {
            ui::Layout::loadOrThrow("Bad.layout", file, nullptr);
            // Reached only when the load returned without throwing, which means that the bad value
            // was accepted.
            ADD_FAILURE() << "accepted";
        } catch (const ui::LayoutError& e) {
            EXPECT_EQ(e.line, 2u) << e.what();
            EXPECT_NE(e.message.find(c.reason), std::string::npos) << e.what();
        }
    }
}

// The registry creates the AwakeView objects, so the test has no chance to hand them a list and
// they write through this pointer. They do not check it for null: it must be set before a file
// with an AwakeView is loaded.
std::vector<std::string>* gOrder = nullptr;

// Notes when each of the two callbacks runs and what is already in place by then: the tag stands
// for the decoded properties, the outlet for the connections.
class AwakeView : public ui::View {
public:
    void awakeAfterUsingCoder() override {
        gOrder->push_back("afterCoder tag=" + std::to_string(tag()) + (outlet ? " outlet" : ""));
    }
    void awakeFromNib() override {
        gOrder->push_back(std::string("awakeFromNib") + (outlet ? " outlet" : ""));
    }
    // Called by the loader for the connect element. The view is kept as a plain pointer, without a
    // reference.
    void setOutlet(ui::View* v) { outlet = v; }
    ui::View* outlet = nullptr;
};

TEST(ControlLayout, AwakeAfterUsingCoderFollowsTheObjectsOwnDecoding) {
    // A registry of the test's own, so AwakeView is not added to the one other loads use. The
    // standard classes go in first, since the file has a plain View too.
    ui::ClassRegistry r;
    ui::registerUiClasses(r);
    // The outlet's name here must match the one in the file's connect element, or the setter is
    // not reached.
    r.add<AwakeView, ui::View>("AwakeView").outlet("outlet", &AwakeView::setOutlet);
    std::vector<std::string> order;
    gOrder = &order;
    ui::Layout::loadOrThrow("Awake.layout", R"(<layout version="1">
  <object id="a" class="AwakeView" tag="4"><object id="b" class="View"/></object>
  <connect outlet="outlet" of="a" to="b"/>
</layout>)",
                            nullptr, r);
    // Cleared before the local list goes out of scope, so the global does not point at a dead
    // object.
    gOrder = nullptr;
    // Its tag (a leftover property) is set; the outlet comes later.
    EXPECT_EQ(order, (std::vector<std::string>{"afterCoder tag=4", "awakeFromNib outlet"}));
}

}  // namespace
