// make_fuzz_seeds FOLDER: writes small valid inputs for the fuzz targets that
// read text into FOLDER (made if needed): JSON score documents (.json), kernel
// XML documents (.xml), a two-frame GIF (.gif), interface files (.layout), TMX maps with each data
// encoding (.tmx) and one property list as XML (.plist) and binary
// (.bplist). Each seed exercises what the parser is for, so the fuzzer starts from deep paths. It also writes
// the hostile inputs the parsers' tests keep as regression cases (those up to
// kMaxReproducerBytes), named "hostile-…", so the fuzzers start from every
// input that once broke a parser, and the keyed binary streams (.kbin) and
// serialiser scripts (.script) of the online kernel's serialisers, blob
// containers (.ofz), service replies (reply-*.xml), the social network's
// replies (fanbase-*.xml), address books (.vcf), web
// pages (.html: hostile style sheets among them, in a style element) and
// pages with their declared charset (.charset), and texts to lay out and
// shape (.text: names in many scripts, letters under marks parted by each
// kind of invisible character).
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/testing/HostileTileMaps.h"
#include "json/testing/HostileInputs.h"
#include "online/fanbase/testing/HostileReplies.h"
#include "online/kernel/storage/OFCompressableData.h"
#include "online/kernel/testing/HostileKeyedBinary.h"
#include "online/kernel/testing/HostileXml.h"
#include "online/kernel/testing/SerializerScripts.h"
#include "platform/core/PropertyList.h"
#include "platform/core/Value.h"
#include "platform/core/testing/HostileInputs.h"
#include "platform/gfx/testing/AssetMaker.h"
#include "platform/gfx/testing/HostileImages.h"
#include "platform/gfx/testing/HostileText.h"
#include "platform/ui/testing/SampleContacts.h"
#include "platform/web/testing/HostileHtml.h"
#include "platform/web/testing/HostileStyleSheets.h"
#include "platform/web/testing/SamplePages.h"

namespace {

using Seed = std::pair<const char*, std::string>;  // file name, contents

const std::vector<Seed> kJson = {
    {"scores.json", R"({"scores":[{"name":"Ann \"A\" \u00e9\ud83d\ude00","score":1250.5,"ok":true},)"
                    R"({"name":"Bob","score":-3e2,"tags":[null,false,"x\\y\/z\n"],"empty":{}}],"n":[]})"},
    {"numbers.json", "[0,-0,1.5e-3,-12345678901234567890,1E+2,0.1,3.4028235e38,4.9e-324]"},
    {"comments.json", "/* scores */ {\"a\" : [1 , 2 ,], // trailing\n \"b\":\"\\t\\u0041\"}"},
    {"nested.json", R"([[[[{"a":[{"b":[[]]}]}]]]])"},
};

// Lines as labels and fields show them: names in five scripts, an isolated
// name, a wrapped Thai line, an emoji family.
const std::vector<Seed> kTexts = {
    {"names.text",
     "Ann \u0633\u0627\u0631\u0629 \u05E9\u05E8\u05D4 \u0E2A\u0E21\u0E0A\u0E32\u0E22 \u5C71\u7530"},
    {"isolated.text", "by \u2068\u0633\u0627\u0631\u0629\u2069 at 10:00"},
    {"thai.text",
     "\u0E2A\u0E27\u0E31\u0E2A\u0E14\u0E35\u0E04\u0E23\u0E31\u0E1A \u0E22\u0E34\u0E19\u0E14\u0E35\n"
     "\u0915\u094D\u0937 \u0928\u092E\u0938\u094D\u0924\u0947"},
    {"family.text", "\U0001F468\u200D\U0001F469\u200D\U0001F467 e\u0301\u0308\u200C\u0301"},
};

// STOMP frames as the presence server sends them: a burst of frames (the
// fuzz target splits at NUL), a leading LF, colons in values, CRLF lines,
// a pipe reply and an ERROR.
using namespace std::string_literals;
const std::vector<Seed> kStomp = {
    {"connected.stomp", ("CONNECTED\nsession:S1\n\n\0\nMESSAGE\ndestination:/queue/presence.1.ab:c\n"
                         "message-id:S1-1\ncontent-type:text/xml\n\n<resources><user><id>2</id>"
                         "<online>true</online></user></resources>\n\0"s)},
    {"pipe.stomp", ("MESSAGE\nX-HTTP-REQUEST:R-1\nX-HTTP-STATUS:200\nmessage-id:S1-2\n\nline 1\n\nline 3\n\0"
                    "ERROR\nmessage:Access refused\n\nbye\n\0"s)},
    {"crlf.stomp", ("RECEIPT\r\nreceipt-id:9\r\nflag\nk:1\nk:2\n\n\0"s)},
};

// Pages for the charset path: the declared charset on the first line, the
// page's bytes after it.
const std::vector<Seed> kCharsetPages = {
    {"latin1-header.charset", "iso-8859-1\n<p>Caf\xE9 cr\xE8me</p>"},
    {"latin1-meta.charset", "\n<head><meta charset=\"iso-8859-1\"></head><p>Caf\xE9 \x80</p>"},
    {"http-equiv.charset",
     "\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1251\"><p>\xCF\xF0\xE8</p>"},
    {"utf16le-bom.charset", "\n\xFF\xFE<\0p\0>\0\xE9\0"s},
    {"utf16be-header.charset", "utf-16be\n\0<\0p\0>\0\xE9\xD8\x3D"s},
    {"utf8-bom.charset", "\n\xEF\xBB\xBF<p>\xC3\xA9\xFF</p>"},
    {"shift-jis.charset", "shift_jis\n<p>\x82\xA0\x82\xA2</p>"},
    {"unknown.charset", "x-unknown\n<meta charset=gb18030><p>\x81\x30\x81\x30</p>"},
    {"style.charset", "\n@charset \"iso-8859-1\"; p[title=\"\xE9\"] { color: red }"},
    {"euc-kr.charset", "ks_c_5601-1987\n<p>\xC7\xD1\x8C\x63\xC9\xA1\x81\x0A</p>"},
    {"big5.charset", "big5\n<p>\x9D\xEF\x88\x62\xA1\x45\x81\x40</p>"},
    {"euc-jp.charset", "euc-jp\n<p>\xA4\xA2\xAD\xA1\x8E\xB1\x8F\xB0\xA1\x8F\xA1</p>"},
    {"iso-2022-jp.charset", "iso-2022-jp\n<p>\x1B$B\x24\x22\x1B(J\\~\x1B(I1\x1B$B\x1B(B\x0E</p>"},
    {"gb18030.charset", "gbk\n<p>\xD6\xD0\x80\x81\x30\x81\x30\x90\x30\x81\x30\xFE\x39\xFE\x39</p>"},
    {"replacement.charset", "\n<meta charset=iso-2022-kr><p>\x1B$)C</p>"},
    {"prescan.charset",
     "\n<!--><div title='<meta charset=big5>'><meta http-equiv=content-type "
     "content='charset=x-user-defined'><p>\x80</p>"},
};

const std::vector<Seed> kXml = {
    {"document.xml",
     "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
     "<response status=\"ok\">\n  <user id=\"42\" name=\"Ann &amp; Bob\">\n"
     "    <score>1250</score><score>300</score>\n  </user>\n"
     "  <!-- a comment -->\n  <note><![CDATA[ <raw> ]]></note>\n  <empty/>\n</response>\n"},
    {"entities.xml", "<a x='&#65;&#x42;&lt;&gt;&quot;'>caf\xc3\xa9 &nbsp; <b>y</b>z</a>"},
    {"latin1.xml", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>caf\xe9</a>"},
};

// Service replies as the client decodes them: records with fields, a user
// nested in a record, pagination, sections with their own pages, and
// escaped text.
const std::vector<Seed> kReplies = {
    {"reply-scores.xml",
     "<?xml version=\"1.0\" encoding=\"UTF-8\"?><resources><high_score><id>7</id><score>1250</score>"
     "<rank>3</rank><note>n</note></high_score><high_score><id>8</id><score>&lt;12 &amp; up&gt;</score>"
     "<rank>x</rank></high_score><pagination_header><current_offset>20</current_offset>"
     "<per_page>10</per_page><total_entries>42</total_entries></pagination_header></resources>"},
    {"reply-users.xml",
     "<resources><user><id>2</id><name>Ann \"A\" &#233;</name><online>true</online></user>"
     "<user><id>3</id><name> spaced </name></user><unknown><x/></unknown></resources>"},
    {"reply-sections.xml",
     "<resource_sections><resource_section><name>Friends</name><identifier>f</identifier><resources>"
     "<high_score><id>1</id><score>10</score></high_score></resources></resource_section>"
     "<resource_section><resources/></resource_section></resource_sections>"},
};

// Replies of the social network as the connector reads them: a list of
// users, a session, an error with its request's arguments.
const std::vector<Seed> kFanbaseReplies = {
    {"fanbase-users.xml",
     "<?xml version=\"1.0\" encoding=\"UTF-8\"?><users_getInfo_response list=\"true\"><user><uid>5</uid>"
     "<name>Ann &amp; Bob</name><pic list=\"true\"><url>a</url><url>b</url></pic></user><user/>"
     "</users_getInfo_response>"},
    {"fanbase-session.xml",
     "<auth_getSession_response><session_key>k-1</session_key><uid>1234567890123</uid>"
     "<expires>0</expires><secret>s</secret></auth_getSession_response>"},
    {"fanbase-error.xml",
     "<error_response><error_code>102</error_code><error_msg>Session key invalid</error_msg>"
     "<request_args list=\"true\"><arg><key>method</key><value>x</value></arg></request_args>"
     "</error_response>"},
};

const std::vector<Seed> kLayouts = {
    {"page.layout",
     "<layout version=\"1\">\n"
     "  <object id=\"page\" class=\"ViewController\" title=\"Page\">\n"
     "    <object role=\"view\" id=\"root\" class=\"View\" frame=\"0 0 320 416\" autoresizing=\"width "
     "height\"\n"
     "            backgroundColor=\"white:0.8/1\" contentMode=\"center\">\n"
     "      <object id=\"go\" class=\"Button\" frame=\"60 260 200 44\" tag=\"3\" enabled=\"false\">\n"
     "        <state for=\"highlighted selected\" title=\"Go\" titleColor=\"#ff8800cc\"/>\n"
     "      </object>\n"
     "      <object class=\"Label\" text=\"Hi\" frame=\"1.5 2 30 20\" alpha=\"0.5\"/>\n"
     "      <object class=\"Unknown\" fallback=\"Label\"/>\n"
     "    </object>\n"
     "  </object>\n"
     "  <connect outlet=\"view\" of=\"page\" to=\"root\"/>\n"
     "  <connect action=\"missing\" of=\"go\" event=\"touchUpInside\" to=\"page\"/>\n"
     "</layout>\n"},
};

// Tile data of a 4 × 3 layer (gids 1..4, 0, one flipped gid): base64 of the
// little-endian numbers, and of their zlib and gzip streams.
constexpr const char* kTilesBase64 = "AQAAAAIAAAADAAAABAAAAAAAAAABAAAAAgAAAAMAAAABAACABAAAAAQAAAABAAAA";
constexpr const char* kTilesZlib = "eJxjZGBgYAJiZiBmYYAARiQxILuBBSoHEgcACSwAmw==";
constexpr const char* kTilesGzip = "H4sIAAAAAAACA2NkYGBgAmJmIGZhgABGJDEgu4EFKgcSBwAsXVDPMAAAAA==";

std::string tmx(const std::string& orientation, const std::string& dataAttributes, const char* data) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<map version=\"1.0\" orientation=\"" + orientation +
           "\" width=\"4\" height=\"3\" tilewidth=\"32\" tileheight=\"32\">\n"
           " <properties><property name=\"level\" value=\"1\"/></properties>\n"
           " <tileset name=\"tiles\" firstgid=\"1\" tilewidth=\"32\" tileheight=\"32\" spacing=\"1\" "
           "margin=\"1\">\n"
           "  <image source=\"tiles.png\"/>\n"
           "  <tile id=\"0\"><properties><property name=\"solid\" value=\"1\"/></properties></tile>\n"
           " </tileset>\n"
           " <layer name=\"ground\" width=\"4\" height=\"3\" opacity=\"0.5\" visible=\"1\">\n"
           "  <data encoding=\"base64\"" +
           dataAttributes + ">" + data +
           "</data>\n </layer>\n"
           " <objectgroup name=\"things\" x=\"1\" y=\"2\">\n"
           "  <object name=\"car\" type=\"player\" x=\"10\" y=\"20\" width=\"32\" height=\"16\">\n"
           "   <properties><property name=\"speed\" value=\"3\"/></properties>\n  </object>\n"
           " </objectgroup>\n</map>\n";
}

void writeFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

// Larger reproducers (built to exhaust time or memory) would only slow the
// fuzzers down; their small relatives are in the tables too.
constexpr size_t kMaxReproducerBytes = 256 * 1024;

std::string fileName(const std::string& name, const char* extension) {
    std::string safe = "hostile-";
    for (char c : name) safe += (std::isalnum(static_cast<unsigned char>(c)) || c == '-') ? c : '_';
    return safe + extension;
}

// The web view's hostile pages as seeds of fuzz/html: those of at most
// 16 KiB. The larger ones (tens of thousands of tags or attributes, cloned
// formatting elements) each go through the checking parse four times in a
// run of the target, to the parse's budget: 0.1 to 0.19 s each in Release,
// seconds each under the fuzzer's instrumentation on a busy machine, so a
// run of a few seconds never got past its seeds. Those kept take 0.2 s in
// all in Release, the slowest 0.06 s; the tests keep the large ones.
constexpr size_t kMaxHtmlReproducerBytes = 16 * 1024;
constexpr size_t kHostileSheetSeedBytes = 16 * 1024;

void writeReproducer(const std::filesystem::path& out, const std::string& name, const std::string& bytes,
                     const char* extension, size_t maxBytes = kMaxReproducerBytes) {
    if (bytes.size() <= maxBytes) writeFile(out / fileName(name, extension), bytes);
}

const char* imageExtension(const std::string& bytes) {
    if (bytes.rfind("\x89PNG", 0) == 0) return ".png";
    if (bytes.rfind("\xFF\xD8", 0) == 0) return ".jpg";
    if (bytes.rfind("GIF8", 0) == 0) return ".gif";
    return nullptr;
}

// A GIF of two frames: an interlaced first with a transparent index, placed
// inside its screen, and a second the decoder passes over.
std::string sampleGif() {
    assets::GifFrame first;
    first.left = 2, first.top = 1, first.width = 12, first.height = 10;
    for (int i = 0; i < 120; ++i) first.indices.push_back(uint8_t(i % 5));
    first.transparent = 4;
    first.interlaced = true;
    assets::GifFrame second = first;
    second.interlaced = false;
    const assets::Bytes gif = assets::encodeGif(
        16, 12, {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}, {0, 0, 0, 255}},
        {first, second});
    return std::string(gif.begin(), gif.end());
}

void writeReproducers(const std::filesystem::path& out) {
    for (const auto& [name, bytes] : core::testing::hostilePropertyLists())
        writeReproducer(out, name, bytes, bytes.rfind("bplist", 0) == 0 ? ".bplist" : ".plist");
    for (const auto& [name, bytes] : core::testing::hostileUserDefaults())
        writeReproducer(out, name, bytes, bytes.rfind("bplist", 0) == 0 ? ".bplist" : ".plist");
    for (const auto& [name, bytes] : gfx::testing::hostileImages())
        if (const char* extension = imageExtension(bytes)) writeReproducer(out, name, bytes, extension);
    for (const auto& row : enginetest::hostileTgaFiles()) writeReproducer(out, row.name, row.bytes, ".tga");
    for (const auto& row : enginetest::hostileTmxMaps()) writeReproducer(out, row.name, row.bytes, ".tmx");
    for (const auto& [name, bytes] : kernel::testing::hostileXmlDocuments())
        writeReproducer(out, name, bytes, ".xml");
    for (const auto& [name, bytes] : fanbase::testing::hostileFanbaseReplies())
        writeReproducer(out, "fanbase-" + name, bytes, ".xml");
    for (const auto& [name, bytes] : json::testing::hostileJsonTexts())
        writeReproducer(out, name, bytes, ".json");
    for (const auto& [name, bytes] : kernel::testing::hostileKeyedBinaryStreams())
        writeReproducer(out, name, bytes, ".kbin");
    for (const auto& [name, bytes] : kernel::testing::hostileKeyedBinaryCounts())
        writeReproducer(out, name, bytes, ".kbin");
    for (const auto& [name, bytes] : kernel::testing::hostileSerializerScripts())
        writeReproducer(out, name, bytes, ".script");
    for (const auto& page : web::testing::hostileHtmlPages())
        writeReproducer(out, page.name, page.html, ".html", kMaxHtmlReproducerBytes);
    // Style sheets whose media rewriting once took time quadratic in their
    // length, each in a page's style element.
    for (const auto& sheet : web::testing::hostileStyleSheets(kHostileSheetSeedBytes))
        writeReproducer(
            out, "sheet-" + sheet.name,
            "<html><head><style>" + sheet.css + "</style></head><body><p>styled</p></body></html>", ".html");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    try {
        const std::filesystem::path out = argv[1];
        std::filesystem::create_directories(out);
        for (const auto& [name, text] : kJson) writeFile(out / name, text);
        for (const auto& [name, text] : kXml) writeFile(out / name, text);
        for (const auto& [name, text] : kLayouts) writeFile(out / name, text);
        for (const auto& [name, text] : kReplies) writeFile(out / name, text);
        for (const auto& [name, text] : kFanbaseReplies) writeFile(out / name, text);
        for (const auto& [name, text] : kStomp) writeFile(out / name, text);
        for (const auto& [name, text] : kCharsetPages) writeFile(out / name, text);
        for (const auto& [name, text] : kTexts) writeFile(out / name, text);
        for (const auto& parting : gfx::testing::kPartingCharacters)
            writeFile(out / ("marks-" + std::string(parting.name) + ".text"),
                      gfx::testing::marksPartedBy(parting.utf8, 100));
        writeFile(out / "sample.gif", sampleGif());
        writeFile(out / "help.html", web::testing::samplePageHtml("Help", web::testing::helpPageBlocks()));
        writeFile(out / "notes.html",
                  web::testing::samplePageHtml("Notes", web::testing::longPageBlocks(12)));
        writeFile(out / "orthogonal.tmx", tmx("orthogonal", "", kTilesBase64));
        writeFile(out / "isometric-zlib.tmx", tmx("isometric", " compression=\"gzip\"", kTilesZlib));
        writeFile(out / "hexagonal-gzip.tmx", tmx("hexagonal", " compression=\"gzip\"", kTilesGzip));

        using core::Value;
        const Value list(Value::Dictionary{
            {"name", "car"},
            {"score", Value(int64_t{1250})},
            {"ratio", 0.5},
            {"on", true},
            {"when", Value::Date{1.0e9}},
            {"bytes", Value::Data{0, 1, 2, 255}},
            {"frames", Value::Array{Value("a.png"), Value(Value::Dictionary{{"rotated", false}})}},
        });
        for (auto [format, name] : {std::pair{core::PropertyListFormat::XML, "values.plist"},
                                    std::pair{core::PropertyListFormat::Binary, "values.bplist"}}) {
            std::string bytes;
            if (!core::writePropertyList(list, format, &bytes))
                throw std::runtime_error("cannot write a plist");
            writeFile(out / name, bytes);
        }
        // Keyed binary streams of both key variants, and a script of a
        // high-score batch for the query-string writer.
        writeFile(out / "sample-byte-names.kbin", kernel::testing::sampleKeyedBinaryStream(false));
        writeFile(out / "sample-hashed-names.kbin", kernel::testing::sampleKeyedBinaryStream(true));
        using kernel::testing::ScriptOp;
        writeFile(out / "high-scores.script",
                  kernel::testing::encodeScript({{ScriptOp::PushSeries, "high_scores", {}, 0},
                                                 {ScriptOp::Push, "entry", {}, 0},
                                                 {ScriptOp::Bytes, "leaderboard_id", "623114", 0},
                                                 {ScriptOp::Int, "score", {}, 2},
                                                 {ScriptOp::Text, "name", "Zo\xC3\xAB", 0},
                                                 {ScriptOp::Unsigned, "kms", {}, 3000000000u},
                                                 {ScriptOp::Pop, {}, {}, 0},
                                                 {ScriptOp::Pop, {}, {}, 0}}));
        // Blob containers: a well-packed one, a raw block, a short header
        // and one that states a larger size than its stream holds.
        const std::string packed = OFCompressableData::serializedDataFromData(std::string(10000, 'z'));
        writeFile(out / "zeros.ofz", OFCompressableData::serializedDataFromData(std::string(10000, '\0')));
        writeFile(out / "raw.ofz", "ABC");
        writeFile(out / "short-header.ofz", "OFZLHDR0\x01\x02");
        writeFile(out / "lying-size.ofz", packed.substr(0, 8) + "\x11\x27" + packed.substr(10));
        // Address books: one 2.1 card, and nine cards of every version with a photo.
        writeFile(out / "one-card.vcf", ui::testing::sampleVCards(1));
        writeFile(out / "contacts.vcf", ui::testing::sampleVCards(9));
        // A phone's export: a byte-order mark, lines ending in CR CR LF, a
        // tel: link with an extension and a card whose FN is blank.
        std::string phoneExport = "\xEF\xBB\xBF";
        for (const char c : ui::testing::sampleVCards(3) +
                                "BEGIN:VCARD\nVERSION:4.0\nFN: \nORG:Harbour Design\n"
                                "TEL;VALUE=uri;TYPE=work:tel:+1-418-656-9254;ext=102\nEND:VCARD\n")
            if (c == '\n')
                phoneExport += "\r\r\n";
            else if (c != '\r')
                phoneExport += c;
        writeFile(out / "phone-export.vcf", phoneExport);
        writeReproducers(out);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_fuzz_seeds: %s\n", e.what());
        return 1;
    }
    std::printf("fuzz seeds written to %s\n", argv[1]);
    return 0;
}
