/*
 * Builds a multipart body in two passes: the first checks the parts and adds up a size, the second
 * appends the text, so a refused list costs no body. Fresh boundaries are drawn at random until
 * one is found in no part. Both sides use the same partHolds() test, so a fresh boundary is not
 * refused as held by the parts it was drawn for. The caller has to give the same boundary to the
 * body and to the content type.
 */
#include "platform/net/MultipartBody.h"

#include <openssl/rand.h>

#include <array>
#include <random>

namespace net {
namespace {

constexpr size_t kRandomBoundaryChars = 24;
constexpr std::string_view kBoundaryAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

bool breaksHeaderParameter(std::string_view text) {
    return text.find_first_of("\"\r\n") != std::string_view::npos;
}

bool partHolds(const MultipartPart& part, std::string_view text) {
    return part.name.find(text) != std::string::npos || part.filename.find(text) != std::string::npos ||
           part.bytes.find(text) != std::string::npos;
}

std::string randomBoundary() {
    std::array<unsigned char, kRandomBoundaryChars> noise{};
    if (RAND_bytes(noise.data(), int(noise.size())) != 1) {
        // The library's generator failing to seed: the kernel's source directly.
        std::random_device device;
        for (unsigned char& byte : noise) byte = static_cast<unsigned char>(device());
    }
    std::string boundary(kFreshBoundaryPrefix);
    // The remainder picks the character: byte 200 gives 200 % 62 = 14, the letter 'O'.
    for (unsigned char byte : noise) boundary += kBoundaryAlphabet[byte % kBoundaryAlphabet.size()];
    return boundary;
}

}  // namespace

std::optional<std::string> multipartBody(const std::vector<MultipartPart>& parts, std::string_view boundary) {
    size_t size = boundary.size() + 8;
    for (const MultipartPart& part : parts) {
        // An empty boundary is found in any string, so a list with parts is refused for it too.
        if (breaksHeaderParameter(part.name) || breaksHeaderParameter(part.filename) ||
            part.contentType.find_first_of("\r\n") != std::string::npos || partHolds(part, boundary))
            return std::nullopt;
        // A part's fixed text with all its headers is 78 characters; 96 leaves 18 for the content
        // type, whose length is not counted. A longer one can only cost a reallocation.
        size += part.bytes.size() + part.name.size() + part.filename.size() + boundary.size() + 96;
    }
    std::string body;
    body.reserve(size);
    for (const MultipartPart& part : parts) {
        body += "--";
        body += boundary;
        body += "\r\nContent-Disposition: form-data";
        // Appended piece by piece: a joined temporary would cost an allocation per part.
        if (!part.name.empty()) body.append("; name=\"").append(part.name).append("\"");
        if (!part.filename.empty()) body.append("; filename=\"").append(part.filename).append("\"");
        body += "\r\n";
        if (!part.contentType.empty()) body.append("Content-Type: ").append(part.contentType).append("\r\n");
        body += "\r\n";
        body += part.bytes;
        body += "\r\n";
    }
    body += "--";
    body += boundary;
    body += "--\r\n";
    return body;
}

std::string freshMultipartBoundary(const std::vector<MultipartPart>& parts) {
    while (true) {
        std::string boundary = randomBoundary();
        bool held = false;
        for (const MultipartPart& part : parts) held = held || partHolds(part, boundary);
        // Without parts the first candidate is taken.
        if (!held) return boundary;
    }
}

std::string multipartContentType(std::string_view boundary) {
    return "multipart/form-data; boundary=" + std::string(boundary);
}

}  // namespace net
