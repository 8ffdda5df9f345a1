/*
 * Checks how content types are worked out: parsing and writing back a MIME type string, guessing a
 * type from leading bytes, and choosing a type for an asset from its content and path together.
 * Each test runs a table of inputs, with nullopt where no type should come out. The asset choice
 * builds on the guess and turns to the file extension where the content says too little.
 */
#include "bridge/mime.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace morvik::bridge {
namespace {

using namespace std::string_view_literals;

TEST(MimeType, ParsesAndSerialisesAsTheSniffingStandardDoes) {
    // Names are lowercased while values keep their case, and quotes stay only where the value
    // needs them. Of a repeated parameter the first wins, so a=1;A=2 leaves a=1. A broken
    // parameter is dropped without losing the type, but a fault in the type or subtype rejects the
    // whole text.
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases{
        {"text/html", "text/html"},
        {"  Text/HTML ; Charset=UTF-8 ", "text/html;charset=UTF-8"},
        {"application/json;charset=\"utf-8\"", "application/json;charset=utf-8"},
        {"text/plain;a=\"b\\\"c\"", "text/plain;a=\"b\\\"c\""},
        {"text/plain;a=\"x y\"", "text/plain;a=\"x y\""},
        {"text/plain;;a=b", "text/plain;a=b"},
        {"text/plain;a=1;A=2", "text/plain;a=1"},
        {"text/plain;a", "text/plain"},
        {"text/plain;a=", "text/plain"},
        {"text/plain;a=\"unterminated", "text/plain;a=unterminated"},
        {"text/plain;b@d=1", "text/plain"},
        {"image/svg+xml", "image/svg+xml"},
        {"", std::nullopt},
        {"text", std::nullopt},
        {"text/", std::nullopt},
        {"/html", std::nullopt},
        {"te xt/html", std::nullopt},
        {"text/ht ml", std::nullopt},
        {"text/html(x)", std::nullopt},
    };
    for (const auto& [text, serialised] : cases) {
        const auto mime = parse_mime_type(text);
        // Stops here on a mismatch, so that both optionals are known to be filled when they are
        // read below.
        ASSERT_EQ(mime.has_value(), serialised.has_value()) << '"' << text << '"';
        if (mime) {
            EXPECT_EQ(mime->serialize(), *serialised) << text;
        }
    }
    EXPECT_EQ(parse_mime_type("Application/JSON; q=1")->essence(), "application/json");
}

// Only a view: the text must outlive the span.
std::span<const std::uint8_t> bytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

TEST(MimeSniffing, RecognisesSignaturesTextAndBinary) {
    // The sv suffix keeps zero bytes that would otherwise end the literal. WEBP at offset 8 counts
    // only after RIFF, and <htmlx> is plain text because the tag name must end after "html". Empty
    // content counts as text.
    const std::vector<std::pair<std::string_view, std::optional<std::string>>> cases{
        {"\x89PNG\r\n\x1a\n...."sv, "image/png"},
        {"\xff\xd8\xff\xe0"sv, "image/jpeg"},
        {"GIF89a...."sv, "image/gif"},
        {"RIFF\x10\0\0\0WEBPVP8 "sv, "image/webp"},
        {"RIFF\x10\0\0\0WAVEfmt "sv, "audio/wav"},
        {"XXXX\x10\0\0\0WEBP"sv, std::nullopt},
        {"%PDF-1.7"sv, "application/pdf"},
        {"\0asm\x01\0\0\0"sv, "application/wasm"},
        {"wOF2...."sv, "font/woff2"},
        {"  <!DOCTYPE html><html>"sv, "text/html"},
        {"<HTML>"sv, "text/html"},
        {"<htmlx>"sv, "text/plain"},
        {"body { color: red }\n"sv, "text/plain"},
        {""sv, "text/plain"},
        {"\x01\x02\x03"sv, std::nullopt},
    };
    for (const auto& [content, type] : cases) {
        EXPECT_EQ(sniff_mime_type(bytes(content)), type) << content;
    }
}

TEST(MimeSniffing, AssetTypeFallsBackToTheExtension) {
    // A signature beats the extension, so PNG bytes named picture.jpg give image/png, but .svg
    // wins even over those bytes. Content that looks like plain text takes its type from a known
    // extension. In dir.v2/readme the dot belongs to the directory, so there is no extension to
    // use.
    const std::vector<std::tuple<std::string_view, std::string_view, std::string_view>> cases{
        {"app.js", "let x = 1;", "text/javascript"},
        {"style.CSS", "a{}", "text/css"},
        {"data.json", "{}", "application/json"},
        {"logo.svg", "\x89PNG\r\n\x1a\n"sv, "image/svg+xml"},
        {"picture.jpg", "\x89PNG\r\n\x1a\n"sv, "image/png"},
        {"notes", "plain words", "text/plain"},
        {"blob.bin", "\x01\x02"sv, "application/octet-stream"},
        {"dir.v2/readme", "text", "text/plain"},
        {"font.woff2", "\x01\x02"sv, "font/woff2"},
    };
    for (const auto& [path, content, type] : cases) {
        EXPECT_EQ(asset_mime_type(path, bytes(content)), type) << path;
    }
}

}  // namespace
}  // namespace morvik::bridge
