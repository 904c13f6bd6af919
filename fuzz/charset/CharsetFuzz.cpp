// Feeds bytes with a declared charset to the path a page's text takes in the
// web view: the input's first line (up to 40 bytes) is the charset the
// transport declares, the rest the page. The bytes are read as a page (a
// byte-order mark, the transport's charset, the meta prescan, UTF-8) and as
// a style sheet (with the page's encoding behind), and the page is parsed, laid out
// and drawn; its text is written back in its encoding and its forms sent, as
// a form on it sends in that encoding. The text read must always be
// well-formed UTF-8; any crash, leak, hang or sanitizer report is a fault.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Log.h"
#include "platform/encoding/TextEncoders.h"
#include "platform/gfx/BitmapContext.h"
#include "platform/ui/text/Utf8Text.h"
#include "platform/web/TextEncoding.h"
#include "platform/web/WebDocument.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Charsets that are not read log a line each: drop them.
    static const bool quiet = (core::setLogSink([](std::string_view) {}), true);
    (void)quiet;
    static const core::Ref<gfx::BitmapContext> context = gfx::BitmapContext::create(
        nullptr, 320, 240, 8, 320 * 4, gfx::ColorSpace::RGB, gfx::AlphaInfo::PremultipliedLast);

    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t newline = input.substr(0, 41).find('\n');
    const std::string_view declared =
        newline == std::string_view::npos ? std::string_view() : input.substr(0, newline);
    const std::string_view bytes = newline == std::string_view::npos ? input : input.substr(newline + 1);

    const web::DecodedText page = web::decodePage(bytes, declared);
    const web::DecodedText sheet = web::decodeStyleSheet(bytes, declared, page.charset);
    if (!ui::utf8::isValid(page.text) || !ui::utf8::isValid(sheet.text) || page.charset.empty()) std::abort();

    web::WebDocument::Options options;
    options.viewport = {320, 240};
    options.charset = std::string(declared);
    std::string refusal;
    std::unique_ptr<web::WebDocument> document = web::WebDocument::parse(
        std::string(bytes), "https://api.zz.test/pages/charset.html", options, &refusal);
    if (!document) return 0;
    if (document->source() != page.text) std::abort();
    document->layout(320);
    context->clearRect(gfx::Rect{{0, 0}, {320, 240}});
    context->saveGState();
    document->draw(*context, gfx::Rect{{0, 0}, {320, 240}});
    context->restoreGState();
    (void)document->dump();

    if (const encoding::TextEncoding* encoding = encoding::textEncodingNamed(page.charset))
        (void)encoding::encodeText(page.text, *encoding);
    const std::vector<web::FormControl> controls = document->formControls();
    const std::vector<web::WebForm> forms = document->forms();
    for (size_t form = 0; form < forms.size(); ++form)
        (void)web::formSubmission(forms[form],
                                  web::formFields(controls, int(form), -1, forms[form].encoding));
    return 0;
}
