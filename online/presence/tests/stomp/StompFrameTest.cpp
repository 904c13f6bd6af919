// The STOMP frame format: bytes written for each shape of frame, frames
// refused because they would inject headers or cut the frame, and how
// received blocks are split into command, headers and body.
#include <gtest/gtest.h>

#include "online/presence/StompFrame.h"
#include "platform/core/testing/AllocFailure.h"

namespace presence {
namespace {

using namespace std::string_literals;

// One row for both the writing and the refusing test; only the meaning of `bytes` differs between
// them.
struct WriteCase {
    const char* name;
    std::string command;
    StompHeaderList headers;
    // No value is passed to the writer as a null pointer, "" as a pointer to an empty string. The
    // two give different frames: without a body the blank line is followed by NUL, with an empty
    // one an extra LF comes before the NUL.
    std::optional<std::string> body;
    // The whole expected frame in the writing test; in the refusing test, a word the error text
    // must contain.
    std::string bytes;
};

// The expected bytes need the s suffix: a plain literal turned into a std::string would stop at
// its first NUL and lose the frame's end. With the body "ping" the order is command line, header
// lines, blank line, "ping", LF, NUL.
TEST(StompFrameTest, WritesEachShapeOfFrame) {
    const WriteCase cases[] = {
        {"no headers, no body", "DISCONNECT", {}, std::nullopt, "DISCONNECT\n\n\0"s},
        {"headers in the order given",
         "CONNECT",
         {{"login", "7"}, {"passcode", "tok"}},
         std::nullopt,
         "CONNECT\nlogin:7\npasscode:tok\n\n\0"s},
        {"empty body counts as a body",
         "SEND",
         {{"destination", "mcp"}},
         "",
         "SEND\ndestination:mcp\n\n\n\0"s},
        {"body", "SEND", {{"destination", "mcp"}}, "ping", "SEND\ndestination:mcp\n\nping\n\0"s},
        {"colon in a value kept",
         "SUBSCRIBE",
         {{"destination", "/q/a:b"}},
         std::nullopt,
         "SUBSCRIBE\ndestination:/q/a:b\n\n\0"s},
        {"multi-line body", "SEND", {}, "a\n\nb", "SEND\n\na\n\nb\n\0"s},
    };
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        auto bytes = writeStompFrame(c.command, c.headers, c.body ? &*c.body : nullptr, &error);
        // The next line dereferences the result, so a refusal has to end the test here; the
        // writer's reason is printed with it.
        ASSERT_TRUE(bytes) << error;
        EXPECT_EQ(*bytes, c.bytes);
    }
}

// Each row puts a byte or a length where it would change the frame's structure. The value
// "1\nevil:yes", written as it stands, would give two header lines, message-id:1 and evil:yes; the
// body "ab\0cd" would end after "ab" for a reader that stops at NUL.
TEST(StompFrameTest, RefusesFramesThatWouldInjectOrTruncate) {
    const WriteCase cases[] = {
        {"LF in a value", "ACK", {{"message-id", "1\nevil:yes"}}, std::nullopt, "value"},
        {"CR in a value", "CONNECT", {{"passcode", "tok\r"}}, std::nullopt, "value"},
        {"NUL in a value", "CONNECT", {{"passcode", "t\0k"s}}, std::nullopt, "value"},
        {"LF in a name", "SEND", {{"a\nb", "v"}}, std::nullopt, "name"},
        {"NUL in the body", "SEND", {{"destination", "mcp"}}, "ab\0cd"s, "body"},
        {"LF in the command", "SEND\nX", {}, std::nullopt, "command"},
        {"empty command", "", {}, std::nullopt, "command"},
        // A length the body does not have would make the reader cut the
        // frame elsewhere than its end.
        {"content-length longer than the body", "SEND", {{"content-length", "1"}}, ""s, "content-length"},
        {"content-length without a body", "SEND", {{"content-length", "0"}}, std::nullopt, "content-length"},
    };
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_FALSE(writeStompFrame(c.command, c.headers, c.body ? &*c.body : nullptr, &error));
        // Looks only for the name of the offending part, so the wording of the error can change as
        // long as it still says which part was refused.
        EXPECT_NE(error.find(c.bytes), std::string::npos) << error;
    }
}

struct ParseCase {
    const char* name;
    std::string block;
    std::string command;
    // A map holds one value per key, so of the lines "k: 1" and "k: 2" one value remains: the
    // later, with its leading space, " 2".
    std::map<std::string, std::string> headers;
    // The body as the parser leaves it, not the text a user sees: the closing NUL is still there
    // and one LF follows it. A block ending in "x\n\0" gives "x\n\0\n", and a frame without a body
    // gives "\0\n".
    std::string body;
};

// Head lines are split at their first colon and lose one CR at the end: "MESSAGE\r\r" becomes
// "MESSAGE\r", and the CR inside "1\r2" stays. Body lines keep their CR. A line without a colon
// becomes a key with an empty value.
TEST(StompFrameTest, ParsesBlocksAsTheServerSendsThem) {
    const ParseCase cases[] = {
        {"no body", "CONNECTED\nsession:S1\n\n\0"s, "CONNECTED", {{"session", "S1"}}, "\0\n"s},
        {"leading LF from the previous frame",
         "\nRECEIPT\nreceipt-id:9\n\n\0"s,
         "RECEIPT",
         {{"receipt-id", "9"}},
         "\0\n"s},
        {"colons in a value",
         "MESSAGE\ndestination:/queue/a:b:c\n\nx\n\0"s,
         "MESSAGE",
         {{"destination", "/queue/a:b:c"}},
         "x\n\0\n"s},
        {"body lines with empty ones", "MESSAGE\n\na\n\nb\n\0"s, "MESSAGE", {}, "a\n\nb\n\0\n"s},
        {"line without colon, duplicate key, spaces kept",
         "ERROR\nflag\nk: 1\nk: 2\n\n\0"s,
         "ERROR",
         {{"flag", ""}, {"k", " 2"}},
         "\0\n"s},
        {"CR LF ends command and header lines",
         "MESSAGE\r\nid:1\r\n\r\nbody\r\n\0"s,
         "MESSAGE",
         {{"id", "1"}},
         "body\r\n\0\n"s},
        {"only the last CR of a head line goes",
         "MESSAGE\r\r\nid:1\r2\n\n\0"s,
         "MESSAGE\r",
         {{"id", "1\r2"}},
         "\0\n"s},
        {"unknown command parses", "HELLO\n\n\0"s, "HELLO", {}, "\0\n"s},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto frame = parseStompFrame(c.block);
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->command, c.command);
        EXPECT_EQ(frame->headers, c.headers);
        EXPECT_EQ(frame->body, c.body);
    }
}

// Body and headers are both checked. The bytes ff and fe occur nowhere in UTF-8; c3 opens a
// two-byte sequence, which the LF after it cannot complete.
TEST(StompFrameTest, InvalidUtf8GivesNoFrame) {
    EXPECT_FALSE(parseStompFrame("MESSAGE\n\n\xff\xfe\n\0"s));
    EXPECT_FALSE(parseStompFrame("MESSAGE\nk:\xc3\n\n\0"s));
}

TEST(StompFrameTest, WrittenFramesParseBack) {
    const std::string body = "<resources>\n<user/>\n</resources>";
    auto bytes = writeStompFrame("MESSAGE", {{"message-id", "S1-1"}, {"destination", "/q:x"}}, &body);
    ASSERT_TRUE(bytes);
    auto frame = parseStompFrame(*bytes);
    ASSERT_TRUE(frame);
    EXPECT_EQ(*frame->header("destination"), "/q:x");
    // The parsed body still carries the LF and NUL the writer added and the LF the parser added,
    // so it equals the original only after stompBodyText; the line feeds inside the text must
    // survive.
    EXPECT_EQ(stompBodyText(frame->body), body);
}

// A frame with content-length is read by its length: a NUL inside the body
// belongs to it (the reader goes on to the next NUL); a length that is not a
// decimal number below 10^9 is ignored.
TEST(StompFrameTest, AContentLengthFrameKeepsTheNulBytesOfItsBody) {
    struct Case {
        const char* name;
        std::string firstBlock;  // up to the first NUL
        // Whether the block up to the first NUL is still short of its frame. With content-length:5
        // and "ab" before the NUL, only 3 body bytes are there counting the NUL, so the reader
        // must go on; with content-length:2 and "hi" it is done.
        bool needsMore;
        std::string whole;
        // A body read by its length is exact, with no NUL or LF after it: "ab\0cd" for length 5,
        // though the block goes on with "\n\0". When the length is missing or ignored, the raw
        // form "ab\0\n" comes back.
        std::string body;
        std::string text;  // stompMessageText
    };
    const Case cases[] = {
        {"NUL inside the body", "MESSAGE\ncontent-length:5\n\nab\0"s, true,
         "MESSAGE\ncontent-length:5\n\nab\0cd\n\0"s, "ab\0cd"s, "ab\0cd"s},
        {"two NULs inside", "MESSAGE\ncontent-length:4\n\n\0"s, true,
         "MESSAGE\ncontent-length:4\n\n\0\0xy\0"s, "\0\0xy"s, "\0\0xy"s},
        {"exact, no NUL inside", "MESSAGE\ncontent-length:2\n\nhi\0"s, false,
         "MESSAGE\ncontent-length:2\n\nhi\0"s, "hi", "hi"},
        {"empty body", "MESSAGE\ncontent-length:0\n\n\0"s, false, "MESSAGE\ncontent-length:0\n\n\0"s, "", ""},
        {"CR LF head, leading LF", "\nMESSAGE\r\ncontent-length:3\r\n\r\na\0"s, true,
         "\nMESSAGE\r\ncontent-length:3\r\n\r\na\0b\0"s, "a\0b"s, "a\0b"s},
        {"length not a number: read to the first NUL", "MESSAGE\ncontent-length:5x\n\nab\0"s, false,
         "MESSAGE\ncontent-length:5x\n\nab\0"s, "ab\0\n"s, "ab"},
        {"length of ten digits ignored", "MESSAGE\ncontent-length:1000000000\n\nab\0"s, false,
         "MESSAGE\ncontent-length:1000000000\n\nab\0"s, "ab\0\n"s, "ab"},
        {"no length", "MESSAGE\n\nab\n\0"s, false, "MESSAGE\n\nab\n\0"s, "ab\n\0\n"s, "ab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(stompFrameNeedsMore(c.firstBlock), c.needsMore);
        // The completed block must ask for nothing more, or the reader would run on into the next
        // frame.
        EXPECT_FALSE(stompFrameNeedsMore(c.whole));
        auto frame = parseStompFrame(c.whole);
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->command, "MESSAGE");
        EXPECT_EQ(frame->body, c.body);
        // The text of a body read by its length is that body unchanged, inner NULs included; other
        // bodies lose their closing NUL and line feeds, "ab\0\n" giving "ab".
        EXPECT_EQ(stompMessageText(frame->body, frame->headers), c.text);
    }
}

// At most one LF before the NUL belongs to the format. From "a\n\nb\n\n\0\n" the ending "\n\0\n"
// goes and "a\n\nb\n" remains, so a line feed that ends the text itself is kept.
TEST(StompFrameTest, BodyTextDropsTheNulAndTheFramesOwnLineFeeds) {
    const std::pair<std::string, std::string> cases[] = {
        {"hello\n\0\n"s, "hello"},  // written with the format's LF before NUL
        {"hello\0\n"s, "hello"},    // a peer that puts none
        {"\0\n"s, ""},              // no body
        {"a\n\nb\n\n\0\n"s, "a\n\nb\n"},
    };
    for (const auto& [body, text] : cases) EXPECT_EQ(stompBodyText(body), text);
}

// Memory running out at each allocation of a parse in turn: the parse lets
// std::bad_alloc out, or gives the whole frame; never a frame with headers
// or body missing, nothing leaked.
TEST(StompFrameTest, RunningOutOfMemoryAnywhereIsReported) {
    // The long values and the 300-byte body are meant to need heap blocks of their own, so that
    // copying them can fail too; the repeated k takes the parse through its duplicate-key path.
    const std::string block =
        "MESSAGE\ndestination:/queue/a destination long enough to own a block\n"
        "message-id:a message id long enough to own a block of its own\nk:1\nk:2\n\n" +
        std::string(300, 'b') + "\n\0"s;
    // Parsed before any allocation is made to fail, as the measure for the runs below.
    const std::optional<StompFrame> whole = parseStompFrame(block);
    ASSERT_TRUE(whole);
    std::optional<StompFrame> read;
    const core::testing::AllocationSweep sweep = core::testing::failEachAllocationInTurn(
        [&] {
            // A parse that throws never reaches the assignment, so without this the frame of an
            // earlier run would stay in `read`.
            read.reset();
            read = parseStompFrame(block);
        },
        [&](const core::testing::FailedAllocationRun& run) {
            // A run that threw has reported the failure and needs no more checks. One that did not
            // must hold the full frame: an empty result would pass off lack of memory as a
            // malformed block.
            if (!run.threwBadAlloc) {
                EXPECT_TRUE(read) << "allocation " << run.nth;
                // EXPECT_TRUE does not leave the lambda, so the comparisons need their own guard
                // against an empty result.
                if (read) {
                    EXPECT_EQ(read->command, whole->command) << "allocation " << run.nth;
                    EXPECT_EQ(read->headers, whole->headers) << "allocation " << run.nth;
                    EXPECT_EQ(read->body, whole->body) << "allocation " << run.nth;
                }
            }
            return !::testing::Test::HasFailure();
        });
    EXPECT_TRUE(sweep) << sweep.fault();
}

}  // namespace
}  // namespace presence
