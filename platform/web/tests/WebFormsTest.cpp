// Forms read from a laid-out page and the requests their submission makes.
#include <gtest/gtest.h>

#include "platform/web/WebDocument.h"
#include "platform/web/WebForms.h"

namespace {

using web::FormControl;

TEST(WebForms, ControlsAreReadInOrderWithTheirFormsAndBoxes) {
    std::string why;
    auto page = web::WebDocument::parse(R"(<html><body>
<form method="POST" action="/login.php"><input type="hidden" name="next" value="fbauth://success">
<label for="email">E-mail</label><input type="email" id="email" name="email">
<label>Remember <input type="checkbox" id="keep" name="keep" checked></label>
<textarea name="note">Hi there</textarea><input type="submit" name="go"><button type="button">Help</button></form>
<form enctype="multipart/form-data" method="post"><input name="q" value="a b"><button>Send</button></form>
<input name="loose"></body></html>)",
                                        "https://sn-www.zz.test/pages/login.php?x=1", {}, &why);
    ASSERT_TRUE(page) << why;
    page->layout(320);
    const auto forms = page->forms();
    ASSERT_EQ(forms.size(), 2u);
    EXPECT_EQ(forms[0].action, "https://sn-www.zz.test/login.php");
    EXPECT_EQ(forms[0].method, "POST");
    EXPECT_FALSE(forms[0].multipart);
    EXPECT_EQ(forms[1].action, "https://sn-www.zz.test/pages/login.php?x=1");
    EXPECT_TRUE(forms[1].multipart);

    const auto controls = page->formControls();
    ASSERT_EQ(controls.size(), 11u);
    EXPECT_EQ(controls[0].kind, FormControl::Kind::Hidden);
    EXPECT_FALSE(controls[0].frame);  // not laid out
    EXPECT_EQ(controls[1].kind, FormControl::Kind::Label);
    EXPECT_EQ(controls[1].labelFor, "email");
    EXPECT_EQ(controls[2].kind, FormControl::Kind::Email);
    ASSERT_TRUE(controls[2].frame);
    EXPECT_GT(controls[2].frame->size.width, 100);
    EXPECT_EQ(controls[3].labelFor, "keep");  // the control it wraps
    EXPECT_TRUE(controls[4].checked);
    EXPECT_EQ(controls[5].value, "Hi there");
    EXPECT_TRUE(controls[6].isSubmit);
    EXPECT_EQ(controls[6].value, "Submit");
    EXPECT_FALSE(controls[7].isSubmit);  // type="button"
    EXPECT_EQ(controls[9].text, "Send");
    EXPECT_TRUE(controls[9].isSubmit);
    EXPECT_EQ(controls[9].form, 1);
    EXPECT_EQ(controls[10].form, -1);
    // Laid out one after the other down the page.
    EXPECT_LT(controls[2].frame->origin.y, controls[5].frame->origin.y);
}

TEST(WebForms, SubmissionsByMethodAndEncoding) {
    const web::FormFields fields{{"email", "a b@zz.test"}, {"next", "fbauth://success"}, {"x\"y", "1"}};
    auto get = web::formSubmission({"https://h/p?old=1#top", "GET", false}, fields);
    EXPECT_EQ(get.method, "GET");
    EXPECT_EQ(get.url, "https://h/p?email=a%20b%40zz.test&next=fbauth%3A%2F%2Fsuccess&x%22y=1");
    auto post = web::formSubmission({"https://h/p", "POST", false}, fields);
    EXPECT_EQ(post.method, "POST");
    EXPECT_EQ(*post.valueForHTTPHeaderField("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(post.body, "email=a%20b%40zz.test&next=fbauth%3A%2F%2Fsuccess&x%22y=1");
    auto multipart = web::formSubmission({"https://h/p", "POST", true}, fields, "B");
    EXPECT_EQ(*multipart.valueForHTTPHeaderField("Content-Type"), "multipart/form-data; boundary=B");
    EXPECT_EQ(multipart.body,
              "--B\r\nContent-Disposition: form-data; name=\"email\"\r\n\r\na b@zz.test\r\n"
              "--B\r\nContent-Disposition: form-data; name=\"next\"\r\n\r\nfbauth://success\r\n"
              "--B\r\nContent-Disposition: form-data; name=\"x%22y\"\r\n\r\n1\r\n--B--\r\n");
}

}  // namespace
