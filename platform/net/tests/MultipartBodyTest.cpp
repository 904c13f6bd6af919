// multipart/form-data bodies: the layout of parts, what is refused, and
// fresh boundaries that no part holds.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/net/MultipartBody.h"

namespace {

using net::MultipartPart;

TEST(MultipartBody, PartsBetweenDelimitersThenTheClosingOne) {
    EXPECT_EQ(*net::multipartBody({}, "B"), "--B--\r\n");
    EXPECT_EQ(*net::multipartBody({{"a", {}, {}, "1"}, {{}, "photo", "image/png", "\x89PNG"}}, "B"),
              "--B\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n1\r\n"
              "--B\r\nContent-Disposition: form-data; filename=\"photo\"\r\nContent-Type: image/png\r\n\r\n"
              "\x89PNG\r\n--B--\r\n");
    EXPECT_EQ(net::multipartContentType("B"), "multipart/form-data; boundary=B");
}

TEST(MultipartBody, RefusesWhatWouldCutTheBodyOrItsHeaders) {
    const MultipartPart refused[] = {
        {"a", {}, {}, "x\r\n--B\r\nContent-Disposition: form-data; name=\"admin\"\r\n\r\n1"},
        {"a--Bc", {}, {}, "1"},
        {{}, "--B", {}, "1"},
        {"a\"b", {}, {}, "1"},
        {"a\rb", {}, {}, "1"},
        {"a\nb", {}, {}, "1"},
        {{}, "f\"", {}, "1"},
        {"a", {}, "text/plain\r\nX-Evil: 1", "1"},
    };
    for (const MultipartPart& part : refused)
        EXPECT_FALSE(net::multipartBody({{"ok", {}, {}, "1"}, part}, "B")) << part.name << part.filename;
}

TEST(MultipartBody, FreshBoundariesDifferAndAvoidEveryPart) {
    std::set<std::string> seen;
    for (int i = 0; i < 50; ++i) seen.insert(net::freshMultipartBoundary({}));
    EXPECT_EQ(seen.size(), 50u);
    // A value made of every boundary seen so far, and one that holds the
    // prefix: the next boundary is none of them and the body builds.
    std::string value;
    for (const std::string& b : seen) value += b;
    const std::vector<MultipartPart> parts{{"a", {}, {}, value},
                                           {std::string(net::kFreshBoundaryPrefix), {}, {}, ""}};
    const std::string boundary = net::freshMultipartBoundary(parts);
    EXPECT_TRUE(boundary.starts_with(net::kFreshBoundaryPrefix));
    EXPECT_EQ(value.find(boundary), std::string::npos);
    EXPECT_TRUE(net::multipartBody(parts, boundary));
}

}  // namespace
