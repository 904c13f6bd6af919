// Forms read from a laid-out page and the requests their submission makes.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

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
    EXPECT_EQ(controls[1].labelled, 2);
    EXPECT_EQ(controls[2].kind, FormControl::Kind::Email);
    ASSERT_TRUE(controls[2].frame);
    EXPECT_GT(controls[2].frame->size.width, 100);
    EXPECT_EQ(controls[3].labelled, 4);  // the control it wraps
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

TEST(WebForms, ASelectKeepsItsOptionsAndItsChoice) {
    struct Case {
        const char* name;
        const char* select;
        std::vector<web::SelectOption> options;
        int selected;
    };
    const Case cases[] = {
        {"values, texts and the one marked",
         R"(<select name="s"><option value="a">Apple</option><option selected>  Banana
            split </option><option value="">None</option></select>)",
         {{"Apple", "a"}, {"Banana split", "Banana split"}, {"None", ""}},
         1},
        {"the first when none is marked",
         R"(<select name="s"><option>One</option><option>Two</option></select>)",
         {{"One", "One"}, {"Two", "Two"}},
         0},
        {"options in groups, the last marked wins",
         R"(<select name="s"><optgroup label="Fruit"><option value="1">Fig</option><option selected value="2">Kiwi</option>
            </optgroup><optgroup label="Nuts"><option selected value="3">Pecan</option></optgroup></select>)",
         {{"Fig", "1"}, {"Kiwi", "2"}, {"Pecan", "3"}},
         2},
        {"no options", R"(<select name="s"></select>)", {}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string why;
        auto page = web::WebDocument::parse(std::string("<form><p>Pick</p>") + c.select + "</form>",
                                            "https://api.zz.test/p", {}, &why);
        ASSERT_TRUE(page) << why;
        page->layout(320);
        EXPECT_EQ(page->dump(), "| form\n|   p \"Pick\"\n") << "the options are not drawn as text";
        const auto controls = page->formControls();
        ASSERT_EQ(controls.size(), 1u);
        EXPECT_EQ(controls[0].kind, FormControl::Kind::Select);
        ASSERT_EQ(controls[0].options.size(), c.options.size());
        for (size_t i = 0; i < c.options.size(); ++i) {
            EXPECT_EQ(controls[0].options[i].label, c.options[i].label);
            EXPECT_EQ(controls[0].options[i].value, c.options[i].value);
        }
        EXPECT_EQ(controls[0].selected, c.selected);
        ASSERT_TRUE(controls[0].frame) << "laid out as a control's box";
        EXPECT_EQ(controls[0].frame->size.width, 180);
    }
}

TEST(WebForms, WhatAFormSendsFollowsItsControls) {
    // Each page's first form, sent without a submit control pressed.
    const struct {
        const char* rule;
        const char* page;
        const char* sent;
    } cases[] = {
        {"a disabled control sends nothing",
         R"(<form><input name=a value=1 disabled><input name=b value=2><textarea name=c disabled>x</textarea>
            <select name=d disabled><option>o</option></select><input type=checkbox name=e checked disabled>
            <input type=hidden name=f value=h disabled><input type=checkbox name=g checked></form>)",
         "b=2&g=on"},
        {"a disabled fieldset disables what it holds, not what its first legend holds",
         R"(<form><fieldset disabled><legend><input name=a value=1></legend><input name=b value=2>
            <legend><input name=c value=3></legend></fieldset><fieldset><input name=d value=4></fieldset></form>)",
         "a=1&d=4"},
        {"a disabled placeholder is not the chosen one when another can be",
         R"(<form><select name=s><option disabled value="">Choose…</option><option>Apple</option></select></form>)",
         "s=Apple"},
        {"nor an option of a disabled group",
         R"(<form><select name=s><optgroup disabled label=G><option>A</option></optgroup><option>B</option>
            </select></form>)",
         "s=B"},
        {"when none can be chosen, the select sends nothing",
         R"(<form><select name=s><option disabled>x</option></select><input name=t value=1></form>)", "t=1"},
        {"a disabled option marked selected is chosen, and not sent",
         R"(<form><select name=s><option>A</option><option selected disabled>B</option></select></form>)",
         ""},
        {"of two options marked selected, the last wins",
         R"(<form><select name=s><option selected>A</option><option selected>B</option><option>C</option>
            </select></form>)",
         "s=B"},
        {"a control outside its form joins it with form=",
         R"(<form id=f><input name=a value=1></form><p><input name=b value=2 form=f></p><input name=c value=3>)",
         "a=1&b=2"},
        {"form= takes a control out of the form it stands in",
         R"(<form id=f><input name=a value=1></form><form id=g><input name=b value=2 form=f>
            <input name=c value=3 form=nowhere><input name=d value=4></form>)",
         "a=1&b=2"},
        {"a field's value without its line breaks, a hidden one's with them as CR LF",
         "<form><input name=a value='x&#10;y&#13;'><input type=hidden name=b value='x&#10;y'></form>",
         "a=xy&b=x%0D%0Ay"},
        {"form= naming an element that is not a form leaves the control without one",
         R"(<div id=f></div><form id=f><input name=a value=1 form=f><input name=b value=2></form>)", "b=2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rule);
        std::string why;
        auto page = web::WebDocument::parse(c.page, "https://api.zz.test/p", {}, &why);
        ASSERT_TRUE(page) << why;
        page->layout(320);
        const auto sent = web::formSubmission(page->forms().at(0), web::formFields(page->formControls(), 0));
        ASSERT_TRUE(sent);
        EXPECT_EQ(sent->url, std::string("https://api.zz.test/p?") + c.sent);
    }
}

TEST(WebForms, ALongOptionReadsTheSameWhenTheEngineIsGivenOnlyWhatIsShown) {
    // Plain markup built in part: the engine gets an option's text only as
    // far as a select shows it, and its value whole.
    std::string words;
    for (int i = 0; i < 2000; ++i) words += "word" + std::to_string(i) + (i % 7 ? " " : " \"q\"\n  ");
    const std::string options[] = {
        "<option>" + words + "</option>",
        "<option value=v>" + words + "</option>",
        "<option>\n   " + std::string(400'000, 'w') + "  </option>",
        "<option>short</option>",
        "<option>" + words + "&amp;</option>",  // a reference: given whole
    };
    std::string html = "<!DOCTYPE html><html><head><title>T</title></head><body><form><select name=s>";
    for (const std::string& option : options) html += option;
    html += "</select></form><p>after</p></body></html>";
    std::string why;
    auto whole = web::WebDocument::parse(html, "https://api.zz.test/p", {}, &why);
    web::WebDocument::Options inPart;
    inPart.shownHeight = 8192;
    auto part = web::WebDocument::parse(html, "https://api.zz.test/p", inPart, &why);
    ASSERT_TRUE(whole && part) << why;
    const auto wholeOptions = whole->formControls().at(0).options;
    const auto partOptions = part->formControls().at(0).options;
    ASSERT_EQ(partOptions.size(), std::size(options));
    for (size_t i = 0; i < partOptions.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(partOptions[i].value, wholeOptions[i].value);
        const std::string& label = wholeOptions[i].label;
        EXPECT_EQ(partOptions[i].label.substr(0, web::kMaxShownOptionCharacters + 1),
                  label.substr(0, web::kMaxShownOptionCharacters + 1));
        EXPECT_EQ(partOptions[i].label.size() > web::kMaxShownOptionCharacters,
                  label.size() > web::kMaxShownOptionCharacters);
    }
    EXPECT_LT(partOptions[0].label.size(), 2000u) << "the engine was given only what is shown";
    EXPECT_EQ(partOptions[4].label, wholeOptions[4].label);
    // Parsed again from its text (late style sheets), with what the first parse found.
    web::WebDocument::Options again = inPart;
    again.markupChecked = true;
    again.cutPoints = part->cutPoints();
    again.longOptions = part->longOptions();
    auto reparsed = web::WebDocument::parse(html, "https://api.zz.test/p", again, &why);
    ASSERT_TRUE(reparsed) << why;
    const auto reparsedOptions = reparsed->formControls().at(0).options;
    ASSERT_EQ(reparsedOptions.size(), partOptions.size());
    for (size_t i = 0; i < partOptions.size(); ++i) {
        EXPECT_EQ(reparsedOptions[i].label, partOptions[i].label);
        EXPECT_EQ(reparsedOptions[i].value, partOptions[i].value);
    }
}

// Each control finds its form by one walk of the page: a control naming a
// form by id looked it up by walking the whole tree, and one without
// climbed its ancestors searching every form at each, so 9,900 controls
// took seconds at every layout. Counted twice: the listing's own walk, and
// the elements the engine's tree handed out, which any walk of it, by
// whatever code, goes through.
TEST(WebForms, ControlsFindTheirFormsInOneWalkOfThePage) {
    const auto pageOf = [](int controls) {
        std::string html = "<html><body><p id=x>Start</p><form id=f action=/a><div><div>";
        for (int i = 0; i < controls; ++i)
            html += "<input name=i" + std::to_string(i) + "><input form=nowhere><input form=x><input form=f>";
        html +=
            "</div></div></form><input form=f name=after><form id=f></form><input name=loose></body></html>";
        return html;
    };
    size_t steps[2] = {}, reached[2] = {};
    for (int n : {1, 2}) {
        const int controls = n == 1 ? 100 : 1000;
        std::string why;
        auto page = web::WebDocument::parse(pageOf(controls), "https://api.zz.test/f", {}, &why);
        ASSERT_TRUE(page) << why;
        page->layout(320);
        const size_t before = page->formWalkSteps(), reachedBefore = page->elementsReached();
        const auto all = page->formControls();
        reached[n - 1] = page->elementsReached() - reachedBefore;
        ASSERT_EQ(all.size(), size_t(4 * controls + 2));
        for (int i = 0; i < controls; ++i) {
            EXPECT_EQ(all[size_t(4 * i)].form, 0) << "inside its form";
            EXPECT_EQ(all[size_t(4 * i + 1)].form, -1) << "naming no element";
            EXPECT_EQ(all[size_t(4 * i + 2)].form, -1) << "naming an element that is no form";
            EXPECT_EQ(all[size_t(4 * i + 3)].form, 0) << "naming its form";
        }
        EXPECT_EQ(all[size_t(4 * controls)].form, 0) << "the first element with the id";
        EXPECT_EQ(all[size_t(4 * controls + 1)].form, -1);
        steps[n - 1] = page->formWalkSteps() - before;
    }
    // Each of the 3,600 more controls visited once by the counted walk: a
    // listing that finds the controls or their forms some other way (a walk
    // per control) counts nothing here and fails.
    EXPECT_EQ(steps[1] - steps[0], size_t(4 * (1000 - 100))) << steps[0] << " then " << steps[1];
    // Ten times the controls, ten times the steps (with room); a walk per control makes it a hundred.
    EXPECT_LE(steps[1], 12 * steps[0]) << steps[0] << " then " << steps[1];
    // The page's 4,008 elements each reached about once (its text too);
    // a walk of the page for each control naming no form, a thousand times.
    EXPECT_LE(reached[1], 2 * size_t(4 * 1000 + 8))
        << "elements reached: " << reached[0] << " then " << reached[1];
    EXPECT_LE(reached[1], 12 * reached[0]) << "elements reached: " << reached[0] << " then " << reached[1];
}

TEST(WebForms, SubmissionsByMethodAndEncoding) {
    const web::FormFields fields{{"email", "a b@zz.test"}, {"next", "fbauth://success"}, {"x\"y", "1"}};
    auto get = *web::formSubmission({"https://h/p?old=1#top", "GET", false}, fields);
    EXPECT_EQ(get.method, "GET");
    EXPECT_EQ(get.url, "https://h/p?email=a+b%40zz.test&next=fbauth%3A%2F%2Fsuccess&x%22y=1");
    auto post = *web::formSubmission({"https://h/p", "POST", false}, fields);
    EXPECT_EQ(post.method, "POST");
    EXPECT_EQ(*post.valueForHTTPHeaderField("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(post.body, "email=a+b%40zz.test&next=fbauth%3A%2F%2Fsuccess&x%22y=1");
}

// A form sends in its page's encoding: the same form on pages in four
// encodings, each field holding characters the encoding can hold and some
// it cannot (written "&#N;" before percent-encoding), `_charset_` naming
// it, a blank as "+", the textarea's line breaks as CR LF. The bytes are
// worked out by hand from the encodings' indexes: é is E9 in windows-1252;
// € 80 there; П р и в е т are F0 D2 C9 D7 C5 D4 in KOI8-R and 8450 8482
// 8479 8472 8475 8484 in Shift_JIS; あ い are 82A0 82A2 there and ¥ its 5C.
TEST(WebForms, AFormSendsInItsPagesEncodingAsHtmlSays) {
    const std::string form =
        "<form action=/send><input type=hidden name=_charset_ value=x>"
        "<input name='caf&#233;' value='caf&#233; &#8364;5'>"
        "<input name=ru value='&#1055;&#1088;&#1080;&#1074;&#1077;&#1090;'>"
        "<input name=ja value='&#12354;&#12356;&#165;'><input name=sym value='a+b&amp;c=d ~*'>"
        "<textarea name=t>\n  indented\r\n\r\nlast</textarea></form>";
    const std::string rest = "&sym=a%2Bb%26c%3Dd+%7E*&t=++indented%0D%0A%0D%0Alast";
    const struct {
        const char* charset;
        std::string query;
    } pages[] = {
        {"utf-8",
         "_charset_=UTF-8&caf%C3%A9=caf%C3%A9+%E2%82%AC5&ru=%D0%9F%D1%80%D0%B8%D0%B2%D0%B5%D1%82"
         "&ja=%E3%81%82%E3%81%84%C2%A5" +
             rest},
        {"windows-1252",
         "_charset_=windows-1252&caf%E9=caf%E9+%805"
         "&ru=%26%231055%3B%26%231088%3B%26%231080%3B%26%231074%3B%26%231077%3B%26%231090%3B"
         "&ja=%26%2312354%3B%26%2312356%3B%A5" +
             rest},
        {"shift_jis",
         "_charset_=Shift_JIS&caf%26%23233%3B=caf%26%23233%3B+%26%238364%3B5"
         "&ru=%84P%84%82%84y%84r%84u%84%84&ja=%82%A0%82%A2%5C" +
             rest},
        {"koi8-r",
         "_charset_=KOI8-R&caf%26%23233%3B=caf%26%23233%3B+%26%238364%3B5&ru=%F0%D2%C9%D7%C5%D4"
         "&ja=%26%2312354%3B%26%2312356%3B%26%23165%3B" +
             rest},
    };
    for (const auto& page : pages) {
        SCOPED_TRACE(page.charset);
        web::WebDocument::Options options;
        options.charset = page.charset;
        std::string why;
        auto document = web::WebDocument::parse(form, "https://api.zz.test/p", options, &why);
        ASSERT_TRUE(document) << why;
        document->layout(320);
        web::WebForm sent = document->forms().at(0);
        EXPECT_EQ(sent.encoding, page.charset);
        const web::FormFields fields = web::formFields(document->formControls(), 0, -1, sent.encoding);
        EXPECT_EQ(web::formSubmission(sent, fields)->url, "https://api.zz.test/send?" + page.query);
        sent.method = "POST";
        EXPECT_EQ(web::formSubmission(sent, fields)->body, page.query) << "a body as the query";
    }
}

// The encoding a form sends in: its accept-charset's first label that
// names an encoding, UTF-8 when none does; else its page's; UTF-8 for one
// without an encoder.
TEST(WebForms, AFormPicksItsEncodingAsHtmlSays) {
    const struct {
        const char* page;
        const char* acceptCharset;  // null: none
        const char* encoding;
    } cases[] = {
        {"windows-1252", nullptr, "windows-1252"},
        {"euc-kr", nullptr, "euc-kr"},
        {"utf-8", "Shift_JIS", "shift_jis"},
        {"windows-1252", "bogus  KOI8-R utf-8", "koi8-r"},
        {"windows-1252", "\t latin1 ", "windows-1252"},
        {"windows-1252", "bogus", "utf-8"},
        {"windows-1252", "", "utf-8"},
        {"shift_jis", "utf-16", "utf-8"},
        {"utf-16le", nullptr, "utf-8"},
        {"iso-2022-jp", nullptr, "iso-2022-jp"},
        {"windows-1252", "iso-2022-kr shift_jis", "utf-8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.page) + " / " + (c.acceptCharset ? c.acceptCharset : "none"));
        EXPECT_EQ(web::formEncoding(c.acceptCharset, c.page), c.encoding);
    }
    std::string why;
    auto page = web::WebDocument::parse("<form accept-charset='x koi8-u'></form><form></form>",
                                        "https://api.zz.test/p", {}, &why);
    ASSERT_TRUE(page) << why;
    EXPECT_EQ(page->forms().at(0).encoding, "koi8-u");
    EXPECT_EQ(page->forms().at(1).encoding, "utf-8");

    // A page's text read again (from the history, or built again) is UTF-8;
    // its charset then names what its bytes were first read as, which its
    // forms send in.
    const std::string text = "<form><input name=q value='\xD0\x9F'></form>";  // П
    web::WebDocument::Options again;
    again.charset = "KOI8-R";
    again.receivedBytes = text.size();
    page = web::WebDocument::parse(text, "https://api.zz.test/p", again, &why);
    ASSERT_TRUE(page) << why;
    EXPECT_EQ(page->charset(), "koi8-r");
    EXPECT_EQ(page->forms().at(0).encoding, "koi8-r");
    EXPECT_EQ(page->formControls().at(0).value, "\xD0\x9F") << "read as UTF-8";
}

// A textarea's text as the page has it: line breaks, blank lines and
// leading blanks kept, markup inside it text, one line feed right after
// the start tag dropped (as HTML's parser drops it).
TEST(WebForms, ATextAreaKeepsItsTextExactly) {
    const struct {
        const char* markup;
        const char* text;
    } cases[] = {
        {"<textarea>  Ann Mare\n  12 Coast Road\n\n\tHarbour</textarea>",
         "  Ann Mare\n  12 Coast Road\n\n\tHarbour"},
        {"<textarea>\nfirst\n</textarea>", "first\n"},
        {"<textarea>\n\nafter a blank line</textarea>", "\nafter a blank line"},
        {"<textarea>\r\nx\ry</textarea>", "x\ny"},
        {"<textarea>a &amp; <b>b</b>  </textarea>", "a & <b>b</b>  "},
        {"<textarea></textarea>", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.markup);
        std::string why;
        auto page = web::WebDocument::parse(std::string("<form>") + c.markup + "</form>",
                                            "https://api.zz.test/p", {}, &why);
        ASSERT_TRUE(page) << why;
        page->layout(320);
        const auto controls = page->formControls();
        ASSERT_EQ(controls.size(), 1u);
        EXPECT_EQ(controls[0].text, c.text);
        EXPECT_EQ(controls[0].value, c.text);
    }
}

// The fields a server reads from a multipart body: the parts between the
// Content-Type's delimiter lines, each name with its value.
web::FormFields fieldsTheServerReads(const net::UrlRequest& request) {
    const std::string* type = request.valueForHTTPHeaderField("Content-Type");
    const std::string marker = "boundary=";
    const std::string delimiter = "--" + type->substr(type->find(marker) + marker.size());
    web::FormFields out;
    size_t at = request.body.find(delimiter);
    while (at != std::string::npos) {
        const size_t start = at + delimiter.size();
        if (request.body.compare(start, 2, "--") == 0) break;
        const size_t next = request.body.find("\r\n" + delimiter, start);
        const std::string part = request.body.substr(start + 2, next - start - 2);
        const size_t name = part.find("name=\"") + 6;
        const size_t headersEnd = part.find("\r\n\r\n");
        out.emplace_back(part.substr(name, part.find('"', name) - name), part.substr(headersEnd + 4));
        at = next == std::string::npos ? next : next + 2;
    }
    return out;
}

TEST(WebForms, AMultipartValueCannotAddAField) {
    // A typed value holding a delimiter line of any fixed boundary.
    const std::string forged =
        "x\r\n------VarnotrekFormBoundary7MA4YWxk\r\nContent-Disposition: form-data; "
        "name=\"admin\"\r\n\r\n1";
    const web::FormFields fields{{"email", "a b@zz.test"}, {"note", forged}, {"next", "fbauth://success"}};
    auto first = web::formSubmission({"https://h/p", "POST", true}, fields);
    auto second = web::formSubmission({"https://h/p", "POST", true}, fields);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->method, "POST");
    EXPECT_EQ(fieldsTheServerReads(*first), fields);
    EXPECT_EQ(fieldsTheServerReads(*second), fields);
    EXPECT_NE(*first->valueForHTTPHeaderField("Content-Type"),
              *second->valueForHTTPHeaderField("Content-Type"))
        << "a fresh boundary for every submission";

    // A field name that would break its part's header is refused, and said why.
    for (const char* name : {"x\"y", "x\ry", "x\ny"}) {
        std::string refusal;
        EXPECT_FALSE(web::formSubmission({"https://h/p", "POST", true}, {{name, "1"}}, &refusal));
        EXPECT_FALSE(refusal.empty());
    }
}

// multipart/form-data in the form's encoding too: each part's name and
// value as its bytes, line breaks as CR LF.
TEST(WebForms, AMultipartFormSendsInItsEncoding) {
    const web::FormFields fields{{"caf\xC3\xA9", "\xE3\x81\x82 \xE2\x82\xAC\nx"}, {"_charset_", "Shift_JIS"}};
    const web::FormFields sentAs[] = {
        {{"caf&#233;", "\x82\xA0 &#8364;\r\nx"}, {"_charset_", "Shift_JIS"}},
        {{"caf\xE9", "&#12354; \x80\r\nx"}, {"_charset_", "Shift_JIS"}},
    };
    const char* encodings[] = {"shift_jis", "windows-1252"};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(encodings[i]);
        const auto request = web::formSubmission({"https://h/p", "POST", true, encodings[i]}, fields);
        ASSERT_TRUE(request);
        EXPECT_EQ(fieldsTheServerReads(*request), sentAs[i]);
    }
}

}  // namespace
