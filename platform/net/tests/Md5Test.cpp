// MD5: the reference digests, and feeding in pieces gives the digest of the whole.
#include <gtest/gtest.h>

#include <string>

#include "platform/net/Md5.h"

namespace {

// The 80-digit text is longer than MD5's 64-byte block, so its digest also covers carrying state
// from one block to the next.
TEST(Md5, ReferenceDigests) {
    const std::pair<std::string, const char*> cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& [text, hex] : cases) {
        EXPECT_EQ(net::Md5::hex(net::Md5::digest(text)), hex) << text;
    }
}

TEST(Md5, PiecesGiveTheDigestOfTheWhole) {
    net::Md5 md5;
    md5.update("ab");
    // An empty piece must leave the state alone: "c" still lands as the third byte and the digest
    // is that of "abc".
    md5.update("");
    md5.update("c");
    EXPECT_EQ(net::Md5::hex(md5.finish()), "900150983cd24fb0d6963f7d28e17f72");
    // The object starts over after finish().
    md5.update("a");
    EXPECT_EQ(net::Md5::hex(md5.finish()), "0cc175b9c0f1b6a831c399e269772661");
    // The length 3 is needed: without it the string would end at its leading NUL. The split then
    // puts that NUL alone in the first piece.
    std::string binary("\0\xff\x80", 3);
    net::Md5 parts;
    parts.update(binary.substr(0, 1));
    parts.update(binary.substr(1));
    EXPECT_EQ(parts.finish(), net::Md5::digest(binary));
}

}  // namespace
