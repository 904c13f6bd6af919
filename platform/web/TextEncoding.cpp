// Sections: labels · the meta prescan · choosing the encoding · public functions
#include "platform/web/TextEncoding.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "platform/encoding/TextDecoders.h"
#include "platform/web/AsciiText.h"

namespace web {
namespace {

using encoding::TextDecoderKind;
using encoding::TextEncoding;
using encoding::textEncodingNamed;

// --- labels -------------------------------------------------------------------

struct CharsetLabel {
    // Stored in lowercase and without blanks: lookups trim the incoming label and compare it
    // ignoring ASCII case, so " Latin1 " finds "latin1".
    std::string_view label;
    // Handed as it stands to textEncodingNamed, which wants the exact lowercase name, and returned
    // as it stands by canonicalCharset.
    std::string_view encoding;
};

// Every label browsers accept, and the encoding each names.
constexpr CharsetLabel kCharsetLabels[] = {
    {"unicode-1-1-utf-8", "utf-8"},
    {"unicode11utf8", "utf-8"},
    {"unicode20utf8", "utf-8"},
    {"utf-8", "utf-8"},
    {"utf8", "utf-8"},
    {"x-unicode20utf8", "utf-8"},
    {"866", "ibm866"},
    {"cp866", "ibm866"},
    {"csibm866", "ibm866"},
    {"ibm866", "ibm866"},
    {"csisolatin2", "iso-8859-2"},
    {"iso-8859-2", "iso-8859-2"},
    {"iso-ir-101", "iso-8859-2"},
    {"iso8859-2", "iso-8859-2"},
    {"iso88592", "iso-8859-2"},
    {"iso_8859-2", "iso-8859-2"},
    {"iso_8859-2:1987", "iso-8859-2"},
    {"l2", "iso-8859-2"},
    {"latin2", "iso-8859-2"},
    {"csisolatin3", "iso-8859-3"},
    {"iso-8859-3", "iso-8859-3"},
    {"iso-ir-109", "iso-8859-3"},
    {"iso8859-3", "iso-8859-3"},
    {"iso88593", "iso-8859-3"},
    {"iso_8859-3", "iso-8859-3"},
    {"iso_8859-3:1988", "iso-8859-3"},
    {"l3", "iso-8859-3"},
    {"latin3", "iso-8859-3"},
    {"csisolatin4", "iso-8859-4"},
    {"iso-8859-4", "iso-8859-4"},
    {"iso-ir-110", "iso-8859-4"},
    {"iso8859-4", "iso-8859-4"},
    {"iso88594", "iso-8859-4"},
    {"iso_8859-4", "iso-8859-4"},
    {"iso_8859-4:1988", "iso-8859-4"},
    {"l4", "iso-8859-4"},
    {"latin4", "iso-8859-4"},
    {"csisolatincyrillic", "iso-8859-5"},
    {"cyrillic", "iso-8859-5"},
    {"iso-8859-5", "iso-8859-5"},
    {"iso-ir-144", "iso-8859-5"},
    {"iso8859-5", "iso-8859-5"},
    {"iso88595", "iso-8859-5"},
    {"iso_8859-5", "iso-8859-5"},
    {"iso_8859-5:1988", "iso-8859-5"},
    {"arabic", "iso-8859-6"},
    {"asmo-708", "iso-8859-6"},
    {"csiso88596e", "iso-8859-6"},
    {"csiso88596i", "iso-8859-6"},
    {"csisolatinarabic", "iso-8859-6"},
    {"ecma-114", "iso-8859-6"},
    {"iso-8859-6", "iso-8859-6"},
    {"iso-8859-6-e", "iso-8859-6"},
    {"iso-8859-6-i", "iso-8859-6"},
    {"iso-ir-127", "iso-8859-6"},
    {"iso8859-6", "iso-8859-6"},
    {"iso88596", "iso-8859-6"},
    {"iso_8859-6", "iso-8859-6"},
    {"iso_8859-6:1987", "iso-8859-6"},
    {"csisolatingreek", "iso-8859-7"},
    {"ecma-118", "iso-8859-7"},
    {"elot_928", "iso-8859-7"},
    {"greek", "iso-8859-7"},
    {"greek8", "iso-8859-7"},
    {"iso-8859-7", "iso-8859-7"},
    {"iso-ir-126", "iso-8859-7"},
    {"iso8859-7", "iso-8859-7"},
    {"iso88597", "iso-8859-7"},
    {"iso_8859-7", "iso-8859-7"},
    {"iso_8859-7:1987", "iso-8859-7"},
    {"sun_eu_greek", "iso-8859-7"},
    {"csiso88598e", "iso-8859-8"},
    {"csisolatinhebrew", "iso-8859-8"},
    {"hebrew", "iso-8859-8"},
    {"iso-8859-8", "iso-8859-8"},
    {"iso-8859-8-e", "iso-8859-8"},
    {"iso-ir-138", "iso-8859-8"},
    {"iso8859-8", "iso-8859-8"},
    {"iso88598", "iso-8859-8"},
    {"iso_8859-8", "iso-8859-8"},
    {"iso_8859-8:1988", "iso-8859-8"},
    {"visual", "iso-8859-8"},
    {"csiso88598i", "iso-8859-8-i"},
    {"iso-8859-8-i", "iso-8859-8-i"},
    {"logical", "iso-8859-8-i"},
    {"csisolatin6", "iso-8859-10"},
    {"iso-8859-10", "iso-8859-10"},
    {"iso-ir-157", "iso-8859-10"},
    {"iso8859-10", "iso-8859-10"},
    {"iso885910", "iso-8859-10"},
    {"l6", "iso-8859-10"},
    {"latin6", "iso-8859-10"},
    {"iso-8859-13", "iso-8859-13"},
    {"iso8859-13", "iso-8859-13"},
    {"iso885913", "iso-8859-13"},
    {"iso-8859-14", "iso-8859-14"},
    {"iso8859-14", "iso-8859-14"},
    {"iso885914", "iso-8859-14"},
    {"csisolatin9", "iso-8859-15"},
    {"iso-8859-15", "iso-8859-15"},
    {"iso8859-15", "iso-8859-15"},
    {"iso885915", "iso-8859-15"},
    {"iso_8859-15", "iso-8859-15"},
    {"l9", "iso-8859-15"},
    {"iso-8859-16", "iso-8859-16"},
    {"cskoi8r", "koi8-r"},
    {"koi", "koi8-r"},
    {"koi8", "koi8-r"},
    {"koi8-r", "koi8-r"},
    {"koi8_r", "koi8-r"},
    {"koi8-ru", "koi8-u"},
    {"koi8-u", "koi8-u"},
    {"csmacintosh", "macintosh"},
    {"mac", "macintosh"},
    {"macintosh", "macintosh"},
    {"x-mac-roman", "macintosh"},
    {"dos-874", "windows-874"},
    {"iso-8859-11", "windows-874"},
    {"iso8859-11", "windows-874"},
    {"iso885911", "windows-874"},
    {"tis-620", "windows-874"},
    {"windows-874", "windows-874"},
    {"cp1250", "windows-1250"},
    {"windows-1250", "windows-1250"},
    {"x-cp1250", "windows-1250"},
    {"cp1251", "windows-1251"},
    {"windows-1251", "windows-1251"},
    {"x-cp1251", "windows-1251"},
    {"ansi_x3.4-1968", "windows-1252"},
    {"ascii", "windows-1252"},
    {"cp1252", "windows-1252"},
    {"cp819", "windows-1252"},
    {"csisolatin1", "windows-1252"},
    {"ibm819", "windows-1252"},
    {"iso-8859-1", "windows-1252"},
    {"iso-ir-100", "windows-1252"},
    {"iso8859-1", "windows-1252"},
    {"iso88591", "windows-1252"},
    {"iso_8859-1", "windows-1252"},
    {"iso_8859-1:1987", "windows-1252"},
    {"l1", "windows-1252"},
    {"latin1", "windows-1252"},
    {"us-ascii", "windows-1252"},
    {"windows-1252", "windows-1252"},
    {"x-cp1252", "windows-1252"},
    {"cp1253", "windows-1253"},
    {"windows-1253", "windows-1253"},
    {"x-cp1253", "windows-1253"},
    {"cp1254", "windows-1254"},
    {"csisolatin5", "windows-1254"},
    {"iso-8859-9", "windows-1254"},
    {"iso-ir-148", "windows-1254"},
    {"iso8859-9", "windows-1254"},
    {"iso88599", "windows-1254"},
    {"iso_8859-9", "windows-1254"},
    {"iso_8859-9:1989", "windows-1254"},
    {"l5", "windows-1254"},
    {"latin5", "windows-1254"},
    {"windows-1254", "windows-1254"},
    {"x-cp1254", "windows-1254"},
    {"cp1255", "windows-1255"},
    {"windows-1255", "windows-1255"},
    {"x-cp1255", "windows-1255"},
    {"cp1256", "windows-1256"},
    {"windows-1256", "windows-1256"},
    {"x-cp1256", "windows-1256"},
    {"cp1257", "windows-1257"},
    {"windows-1257", "windows-1257"},
    {"x-cp1257", "windows-1257"},
    {"cp1258", "windows-1258"},
    {"windows-1258", "windows-1258"},
    {"x-cp1258", "windows-1258"},
    {"x-mac-cyrillic", "x-mac-cyrillic"},
    {"x-mac-ukrainian", "x-mac-cyrillic"},
    {"chinese", "gbk"},
    {"csgb2312", "gbk"},
    {"csiso58gb231280", "gbk"},
    {"gb2312", "gbk"},
    {"gb_2312", "gbk"},
    {"gb_2312-80", "gbk"},
    {"gbk", "gbk"},
    {"iso-ir-58", "gbk"},
    {"x-gbk", "gbk"},
    {"gb18030", "gb18030"},
    {"big5", "big5"},
    {"big5-hkscs", "big5"},
    {"cn-big5", "big5"},
    {"csbig5", "big5"},
    {"x-x-big5", "big5"},
    {"cseucpkdfmtjapanese", "euc-jp"},
    {"euc-jp", "euc-jp"},
    {"x-euc-jp", "euc-jp"},
    {"csiso2022jp", "iso-2022-jp"},
    {"iso-2022-jp", "iso-2022-jp"},
    {"csshiftjis", "shift_jis"},
    {"ms932", "shift_jis"},
    {"ms_kanji", "shift_jis"},
    {"shift-jis", "shift_jis"},
    {"shift_jis", "shift_jis"},
    {"sjis", "shift_jis"},
    {"windows-31j", "shift_jis"},
    {"x-sjis", "shift_jis"},
    {"cseuckr", "euc-kr"},
    {"csksc56011987", "euc-kr"},
    {"euc-kr", "euc-kr"},
    {"iso-ir-149", "euc-kr"},
    {"korean", "euc-kr"},
    {"ks_c_5601-1987", "euc-kr"},
    {"ks_c_5601-1989", "euc-kr"},
    {"ksc5601", "euc-kr"},
    {"ksc_5601", "euc-kr"},
    {"windows-949", "euc-kr"},
    // Encodings that could smuggle markup past a filter: the whole text is one U+FFFD.
    {"csiso2022kr", "replacement"},
    {"hz-gb-2312", "replacement"},
    {"iso-2022-cn", "replacement"},
    {"iso-2022-cn-ext", "replacement"},
    {"iso-2022-kr", "replacement"},
    {"replacement", "replacement"},
    {"unicodefffe", "utf-16be"},
    {"utf-16be", "utf-16be"},
    {"csunicode", "utf-16le"},
    {"iso-10646-ucs-2", "utf-16le"},
    {"ucs-2", "utf-16le"},
    {"unicode", "utf-16le"},
    {"unicodefeff", "utf-16le"},
    {"utf-16", "utf-16le"},
    {"utf-16le", "utf-16le"},
    {"x-user-defined", "x-user-defined"},
};

// A label's blanks: ASCII whitespace only (not quotes: a label is read bare).
std::string_view trimmedLabel(std::string_view label) {
    while (!label.empty() && isHtmlBlank(label.front())) label.remove_prefix(1);
    while (!label.empty() && isHtmlBlank(label.back())) label.remove_suffix(1);
    return label;
}

// The encoding `label` names, or null.
const TextEncoding* encodingOfLabel(std::string_view label) {
    // The table holds no blanks, so an untrimmed label such as "utf-8 " would match nothing.
    label = trimmedLabel(label);
    for (const CharsetLabel& entry : kCharsetLabels)
        if (equalsIgnoringAsciiCase(entry.label, label)) return textEncodingNamed(entry.encoding);
    // An empty label ends here too, since no entry of the table is empty.
    return nullptr;
}

// "utf-8", "utf-16le" or "utf-16be" for a byte-order mark at the start (its
// length in `markBytes`), else null.
const TextEncoding* encodingOfByteOrderMark(std::string_view bytes, size_t* markBytes) {
    // substr stops at the end of the text, so input shorter than the mark compares unequal instead
    // of reading past its end.
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") {
        *markBytes = 3;
        return textEncodingNamed("utf-8");
    }
    *markBytes = 2;
    // The length of 2 is set ahead of both UTF-16 tests and goes back to 0 when neither matches,
    // so a caller may cut off `markBytes` bytes whatever the answer.
    if (bytes.substr(0, 2) == "\xFF\xFE") return textEncodingNamed("utf-16le");
    if (bytes.substr(0, 2) == "\xFE\xFF") return textEncodingNamed("utf-16be");
    *markBytes = 0;
    return nullptr;
}

// Null counts as not UTF-16, so the result of a failed lookup can be passed in directly.
bool isUtf16(const TextEncoding* encoding) {
    return encoding &&
           (encoding->kind == TextDecoderKind::Utf16Le || encoding->kind == TextDecoderKind::Utf16Be);
}

// A search for the declared encoding: the first usable one, and the first
// label met that is not.
struct Declared {
    // Null until a label has been accepted; from then on consider() refuses further labels, which
    // is what makes the first usable one win.
    const TextEncoding* encoding = nullptr;
    // Trimmed and lowercase. It is kept even when a later label is accepted, so a caller can learn
    // that an earlier one was passed over.
    std::string unsupported;
    // Takes `label` when nothing has been chosen yet; true when it is taken.
    bool consider(std::string_view label) {
        // A blank label is the same as none: it is refused without being noted as unsupported.
        if (encoding || trimmedLabel(label).empty()) return false;
        encoding = encodingOfLabel(label);
        if (!encoding && unsupported.empty()) unsupported = asciiLowercase(trimmedLabel(label));
        return encoding != nullptr;
    }
};

// --- the meta prescan -------------------------------------------------------------

// Reads the first kMetaScanBytes bytes as browsers do before parsing:
// comments, other tags and their attributes (quoted values included) and
// `<!…>`, `</…>`, `<?…>` are stepped over, so a meta written inside any of
// them does not count; running off the end gives no answer.
//
// Reach::Tree reads the whole page for the first declaration the parser
// meets in the tree, however late: the same declarations, but the text of
// the elements whose content is text (script, style, title, textarea and
// the like) is not markup, and `plaintext` ends the markup.
class MetaPrescan {
public:
    // Apart from how much is read, two steps depend on this: the UTF-16 XML declaration is looked
    // for in Prescan alone, and the content of text elements is skipped in Tree alone.
    enum class Reach { Prescan, Tree };
    explicit MetaPrescan(std::string_view bytes, Reach reach = Reach::Prescan)
        : head_(reach == Reach::Prescan ? bytes.substr(0, kMetaScanBytes) : bytes), reach_(reach) {}

    // Walks the bytes with `at_`, each kind of markup moving it to the last byte it used up. The
    // result may hold no encoding and still carry an unsupported label.
    Declared run() {
        Declared declared;
        // A UTF-16 XML declaration: `<?x` in either byte order.
        if (reach_ == Reach::Prescan && head_.substr(0, 6) == std::string_view("<\0?\0x\0", 6))
            return found(declared, "utf-16le");
        // The length is given explicitly because the literal begins with a NUL; taken as a C
        // string it would be empty.
        if (reach_ == Reach::Prescan && head_.substr(0, 6) == std::string_view("\0<\0?\0x", 6))
            return found(declared, "utf-16be");
        // The `++at_` here steps over the last byte of whatever was just read, so the branches
        // below must leave `at_` on that byte and not after it.
        for (at_ = 0; at_ < head_.size(); ++at_) {
            if (head_.compare(at_, 4, "<!--") == 0) {
                // To the first `>` after two dashes (those of `<!--` count).
                const size_t end = head_.find("-->", at_ + 2);
                // An unclosed comment swallows the rest, so nothing after it can declare an
                // encoding.
                if (end == std::string_view::npos) break;
                // On the comment's `>`. For `<!-->` at 0 the search starts at 2 and finds `-->`
                // there, giving 4, and the loop goes on at 5.
                at_ = end + 2;
            } else if (startsMeta()) {
                // Past `<meta`, onto the blank or `/` that startsMeta() has checked for, which is
                // where attribute() can begin.
                at_ += 5;
                // When this is false with bytes left, `at_` is on the meta's `>` and the search
                // goes on to later tags, so an unusable declaration does not hide a good one.
                if (readMeta(declared)) return declared;
                if (at_ >= head_.size()) break;
            } else if (head_[at_] == '<' && (isAsciiLetter(byteAt(at_ + 1)) ||
                                             (byteAt(at_ + 1) == '/' && isAsciiLetter(byteAt(at_ + 2))))) {
                // For an end tag the name starts at the `/`, so `</script>` gives "/script", which
                // matches no text element and does not start another skip in passTextContent().
                const size_t nameAt = at_ + 1;
                while (at_ < head_.size() && !isHtmlBlank(head_[at_]) && head_[at_] != '>') ++at_;
                const std::string_view tag = head_.substr(nameAt, at_ - nameAt);
                std::string name, value;
                // The attributes are read just to be dropped. Searching for the next `>` instead
                // would stop inside a quoted value such as `title="a > b"` and take the rest of it
                // for markup.
                while (attribute(name, value)) {
                }
                if (at_ >= head_.size()) break;
                if (reach_ == Reach::Tree && !passTextContent(tag)) break;
            } else if (head_[at_] == '<' &&
                       (byteAt(at_ + 1) == '!' || byteAt(at_ + 1) == '/' || byteAt(at_ + 1) == '?')) {
                // These constructs have no attributes to respect, so the first `>` ends them,
                // whether or not it stands in quotes.
                const size_t end = head_.find('>', at_ + 1);
                if (end == std::string_view::npos) break;
                at_ = end;
            }
        }
        return declared;
    }

private:
    // Lets the tests above look ahead near the end of the bytes; the NUL given past the end equals
    // none of the characters they compare with.
    char byteAt(size_t i) const { return i < head_.size() ? head_[i] : '\0'; }

    // After the start tag `tag` (at its `>`): an element whose content is
    // text is passed over to its end tag. False when no markup follows.
    bool passTextContent(std::string_view tag) {
        static constexpr std::string_view kTextElements[] = {"script", "style",  "title",   "textarea",
                                                             "xmp",    "iframe", "noembed", "noframes"};
        // No end tag closes `plaintext`, so the whole search is over.
        if (equalsIgnoringAsciiCase(tag, "plaintext")) return false;
        if (std::none_of(std::begin(kTextElements), std::end(kTextElements),
                         [&](std::string_view e) { return equalsIgnoringAsciiCase(tag, e); }))
            return true;
        // Each `</` in the content is a candidate; one that does not carry this element's own name
        // is part of the text, such as `</b>` inside a script.
        for (size_t end = head_.find("</", at_); end != std::string_view::npos;
             end = head_.find("</", end + 2)) {
            // The byte after the name decides whether the name is complete: for `title`,
            // `</title>` ends the element but `</titles>` does not. At the end of the bytes this
            // is NUL, which does not count as an end.
            const char after = byteAt(end + 2 + tag.size());
            if (equalsIgnoringAsciiCase(head_.substr(end + 2, tag.size()), tag) &&
                (isHtmlBlank(after) || after == '>' || after == '/')) {
                // One byte before the `<`, because run() advances by one before it looks again.
                // `end` is at least 1 here, as the start tag's `>` lies before it.
                at_ = end - 1;  // the end tag is read next
                return true;
            }
        }
        // With no end tag the remaining bytes are all text of this element.
        return false;
    }

    static Declared found(Declared declared, std::string_view name) {
        declared.encoding = textEncodingNamed(name);
        return declared;
    }

    bool startsMeta() const {
        // A byte must follow the name, so `<meta` cut off by the end is not a meta.
        if (head_[at_] != '<' || at_ + 5 >= head_.size()) return false;
        // Keeps `<metadata>` out. A bare `<meta>` fails as well and is read as an ordinary tag,
        // which loses nothing as it has no attributes.
        const char after = head_[at_ + 5];
        return equalsIgnoringAsciiCase(head_.substr(at_ + 1, 4), "meta") &&
               (isHtmlBlank(after) || after == '/');
    }

    // The attributes of a meta up to its `>`; true when it declares an
    // encoding that can be read (then in `declared`).
    bool readMeta(Declared& declared) {
        // Only an attribute's first appearance counts.
        bool sawHttpEquiv = false, sawContent = false, sawCharset = false;
        // Whether http-equiv says content-type. It is weighed after the loop because http-equiv
        // may come before or after content.
        bool gotPragma = false;
        enum class Need { Unknown, Pragma, NoPragma } need = Need::Unknown;
        std::string charset;
        std::string name, value;
        while (attribute(name, value)) {
            // std::exchange sets the flag and hands back its old value, so the test passes for the
            // first http-equiv and fails for a repeated one.
            if (name == "http-equiv" && !std::exchange(sawHttpEquiv, true)) {
                // An exact comparison is enough because attribute() has already lowercased the
                // value.
                gotPragma = value == "content-type";
            } else if (name == "content" && !std::exchange(sawContent, true)) {
                // Content is looked at only while no label is known, whereas a charset attribute
                // below overwrites one. So charset wins in either order: `content="text/html;
                // charset=big5" charset=gbk` gives gbk.
                if (std::string label; need == Need::Unknown && charsetInContent(value, label)) {
                    charset = std::move(label);
                    need = Need::Pragma;
                }
            } else if (name == "charset" && !std::exchange(sawCharset, true)) {
                charset = value;
                need = Need::NoPragma;
            }
        }
        // A tag that did not reach its `>` is not trusted, even if a charset had already been read
        // from it.
        if (at_ >= head_.size()) return false;  // cut off by the end of the scan
        if (need == Need::Unknown || (need == Need::Pragma && !gotPragma)) return false;
        // A separate search, so that a refused label can be merged by hand: the first unsupported
        // label of the page stays in `declared`, and later ones are dropped.
        Declared meta;
        if (!meta.consider(charset)) {
            if (declared.unsupported.empty()) declared.unsupported = std::move(meta.unsupported);
            return false;
        }
        // Read as ASCII, the page cannot be UTF-16; x-user-defined stands for Latin-1 here.
        if (isUtf16(meta.encoding)) meta.encoding = textEncodingNamed("utf-8");
        // This reads `meta.encoding` without a null test, which holds because consider() returned
        // true.
        if (meta.encoding->kind == TextDecoderKind::XUserDefined)
            meta.encoding = textEncodingNamed("windows-1252");
        declared.encoding = meta.encoding;
        return true;
    }

    // The next attribute from `at_` (its name lowercase, and its value's
    // letters too); false at the tag's `>` or the end of the bytes.
    bool attribute(std::string& name, std::string& value) {
        // The caller passes the same two strings each time, so what the last attribute left must
        // go first, above all for an attribute without a value.
        name.clear();
        value.clear();
        auto lowered = [](char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; };
        while (at_ < head_.size() && (isHtmlBlank(head_[at_]) || head_[at_] == '/')) ++at_;
        // `at_` stays on the `>`, so callers can tell a finished tag from one that ran out by
        // comparing `at_` with the size.
        if (at_ >= head_.size() || head_[at_] == '>') return false;
        for (;; ++at_) {
            // Running out gives false even with part of a name read, so a truncated attribute is
            // not acted on.
            if (at_ >= head_.size()) return false;
            const char c = head_[at_];
            // An `=` in first place belongs to the name: `=a=b` is the attribute "=a" with the
            // value "b".
            if (c == '=' && !name.empty()) break;
            if (isHtmlBlank(c)) {
                while (at_ < head_.size() && isHtmlBlank(head_[at_])) ++at_;
                if (at_ >= head_.size()) return false;
                // Blanks may stand before the `=`, as in `charset = utf-8`. Any other byte starts
                // the next attribute, and this one has an empty value.
                if (head_[at_] != '=') return true;
                break;
            }
            // The `/` or `>` is left unread; the next call skips the `/` or stops at the `>`.
            if (c == '/' || c == '>') return true;
            name += lowered(c);
        }
        ++at_;  // past the `=`
        while (at_ < head_.size() && isHtmlBlank(head_[at_])) ++at_;
        if (at_ >= head_.size()) return false;
        // Inside quotes, blanks, `/` and `>` are part of the value, and just the same quote
        // character closes it.
        if (const char quote = head_[at_]; quote == '"' || quote == '\'') {
            for (++at_; at_ < head_.size(); ++at_) {
                if (head_[at_] == quote) {
                    // Past the closing quote, or the next call would take it for the start of a
                    // name.
                    ++at_;
                    return true;
                }
                value += lowered(head_[at_]);
            }
            return false;
        }
        // `charset=>` is an attribute with an empty value; the `>` stays for the next call to end
        // the tag on.
        if (head_[at_] == '>') return true;
        for (; at_ < head_.size(); ++at_) {
            // A `/` does not end an unquoted value: `charset=utf-8/>` gives "utf-8/", which is not
            // a label of the table.
            if (isHtmlBlank(head_[at_]) || head_[at_] == '>') return true;
            value += lowered(head_[at_]);
        }
        return false;
    }

    // The label after `charset=` in a meta's content ("text/html;
    // charset=shift_jis"): quoted, or up to a blank or `;`.
    static bool charsetInContent(std::string_view content, std::string& label) {
        // There is no step in this loop: `at` moves forward inside it, and `continue` searches
        // again from there. In "charset charset=gbk" the first word has no `=` after it, so the
        // second is found from index 8.
        for (size_t at = 0;;) {
            size_t found = std::string_view::npos;
            for (size_t i = at; i + 7 <= content.size() && found == std::string_view::npos; ++i)
                if (equalsIgnoringAsciiCase(content.substr(i, 7), "charset")) found = i;
            if (found == std::string_view::npos) return false;
            // For "text/html; charset=shift_jis" the word is found at 11, so `at` becomes 18, on
            // the `=`; the label then runs from 19 up to 28.
            at = found + 7;
            while (at < content.size() && isHtmlBlank(content[at])) ++at;
            if (at >= content.size() || content[at] != '=') continue;
            ++at;
            while (at < content.size() && isHtmlBlank(content[at])) ++at;
            if (at >= content.size()) return false;
            if (content[at] == '"' || content[at] == '\'') {
                const size_t close = content.find(content[at], at + 1);
                // An opening quote without its partner makes the whole content unusable; no later
                // "charset" is tried.
                if (close == std::string_view::npos) return false;
                label = content.substr(at + 1, close - at - 1);
                return true;
            }
            size_t end = at;
            while (end < content.size() && !isHtmlBlank(content[end]) && content[end] != ';') ++end;
            label = content.substr(at, end - at);
            return true;
        }
    }

    // A view of the caller's bytes, which must outlive this object. In a prescan, its end is also
    // where the search gives up.
    std::string_view head_;
    Reach reach_;
    // The position shared by run(), readMeta(), attribute() and passTextContent(). It reaches the
    // size of `head_` when the bytes run out, which each caller checks before reading on.
    size_t at_ = 0;
};

// `@charset "…";` at the very start of a style sheet, within its first
// 1,024 bytes.
std::string_view atCharset(std::string_view bytes) {
    constexpr std::string_view kStart = "@charset \"";
    // An exact comparison: other capitals, single quotes or a second blank make it no declaration,
    // and the empty result is then refused by consider().
    if (bytes.substr(0, kStart.size()) != kStart) return {};
    // Stops at whichever of `"` and `;` comes first; the pair must then stand exactly there. In
    // `@charset "gbk";` that is index 13, and the three bytes from 10 are the label.
    const size_t close = bytes.find_first_of("\";", kStart.size());
    if (close == std::string_view::npos || close + 2 > kMetaScanBytes || bytes.substr(close, 2) != "\";")
        return {};
    return bytes.substr(kStart.size(), close - kStart.size());
}

// --- choosing the encoding ------------------------------------------------------

DecodedText decoded(std::string_view bytes, Declared declared) {
    // The last resort for pages and style sheets alike when nothing named a usable encoding.
    const TextEncoding* chosen = declared.encoding ? declared.encoding : textEncodingNamed("utf-8");
    DecodedText out;
    out.text = encoding::decodeText(bytes, *chosen);
    // The encoding's own name and not the label that led to it, so a page labelled "sjis" reports
    // "shift_jis".
    out.charset = chosen->name;
    out.unsupported = std::move(declared.unsupported);
    return out;
}

}  // namespace

// --- public functions -------------------------------------------------------------

std::string charsetOfContentType(std::string_view contentType) {
    // What stands before the first `;` is the media type and is not searched; without a `;` the
    // result is empty.
    size_t at = contentType.find(';');
    while (at != std::string_view::npos) {
        const size_t next = contentType.find(';', at + 1);
        const std::string_view parameter = contentType.substr(
            at + 1, next == std::string_view::npos ? std::string_view::npos : next - at - 1);
        const size_t equals = parameter.find('=');
        if (equals != std::string_view::npos &&
            equalsIgnoringAsciiCase(trimmedLabel(parameter.substr(0, equals)), "charset")) {
            std::string_view value = trimmedLabel(parameter.substr(equals + 1));
            // Quotes come off as a pair only; the size test keeps a lone `"` from counting as both
            // the opening and the closing one.
            if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
                value = value.substr(1, value.size() - 2);
            // The first charset parameter decides, even if its value is empty. The label is not
            // checked against the table: `text/html; Charset="UTF-8"` gives "utf-8", and an
            // unknown word comes back as written, in lowercase.
            return asciiLowercase(trimmedLabel(value));
        }
        at = next;
    }
    return {};
}

// Answers from the label table alone, so "latin1" gives "windows-1252" and an unknown label gives
// an empty string.
std::string canonicalCharset(std::string_view label) {
    label = trimmedLabel(label);
    for (const CharsetLabel& entry : kCharsetLabels)
        if (equalsIgnoringAsciiCase(entry.label, label)) return std::string(entry.encoding);
    return {};
}

// Sources are tried in falling order of authority: byte-order mark, transport charset, prescan,
// whole page, and last the bytes themselves.
DecodedText decodePage(std::string_view bytes, std::string_view transportCharset) {
    size_t markBytes = 0;
    Declared declared;
    declared.encoding = encodingOfByteOrderMark(bytes, &markBytes);
    // The mark overrides any label and is cut off here, because decodeText expects bytes without
    // it.
    if (declared.encoding) return decoded(bytes.substr(markBytes), std::move(declared));
    // An unknown transport label does not end the search: it is noted as unsupported and the
    // page's own declarations get their turn.
    if (!declared.consider(transportCharset)) {
        Declared meta = MetaPrescan(bytes).run();
        // A declaration the parser meets later changes the encoding: the
        // page is read again in it (so read in it from the start).
        if (!meta.encoding) {
            Declared late = MetaPrescan(bytes, MetaPrescan::Reach::Tree).run();
            meta.encoding = late.encoding;
            if (meta.unsupported.empty()) meta.unsupported = std::move(late.unsupported);
        }
        declared.encoding = meta.encoding;
        // The transport's unsupported label comes first, then the prescan's, then that of the
        // whole page.
        if (declared.unsupported.empty()) declared.unsupported = std::move(meta.unsupported);
    }
    // Worked out before the fallback is filled in on the next line, which would make it false.
    // Undeclared bytes that are valid UTF-8 are left to the UTF-8 default in decoded(). A page
    // whose labels were all unsupported counts as undeclared too.
    const bool legacy = !declared.encoding && !encoding::isUtf8(bytes);
    if (legacy) declared.encoding = textEncodingNamed("windows-1252");
    DecodedText out = decoded(bytes, std::move(declared));
    out.unlabelledLegacy = legacy;
    return out;
}

// Same order as for a page, with `@charset` in place of the meta search and the page's encoding as
// the fallback; the bytes are not examined to guess an encoding.
DecodedText decodeStyleSheet(std::string_view bytes, std::string_view transportCharset,
                             std::string_view pageCharset) {
    size_t markBytes = 0;
    Declared declared;
    declared.encoding = encodingOfByteOrderMark(bytes, &markBytes);
    if (declared.encoding) return decoded(bytes.substr(markBytes), std::move(declared));
    if (!declared.consider(transportCharset)) {
        Declared sheet;
        // The rule was just matched as ASCII bytes, so the sheet cannot be in the UTF-16 it names;
        // UTF-8 is taken instead.
        if (sheet.consider(atCharset(bytes)) && isUtf16(sheet.encoding))
            sheet.encoding = textEncodingNamed("utf-8");
        declared.encoding = sheet.encoding;
        if (declared.unsupported.empty()) declared.unsupported = std::move(sheet.unsupported);
    }
    if (!declared.encoding) {
        // Looked up as an encoding name and not as a label, so it must be an exact lowercase name
        // such as the `charset` decodePage() reports. A name the lookup does not know gives null,
        // and decoded() then uses UTF-8.
        declared.encoding = textEncodingNamed(pageCharset);
    }
    return decoded(bytes, std::move(declared));
}

}  // namespace web
