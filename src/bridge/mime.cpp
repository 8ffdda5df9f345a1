/*
 * Works out MIME types in three ways: by parsing a type string, by looking at the first bytes of
 * the content, and by the extension of a path. asset_mime_type joins the last two; it lets the
 * bytes decide unless they are unknown or merely look like text, and then turns to the extension.
 * The parser reads through a cursor that only moves forward and hands out views into the caller's
 * text, which are copied before they are stored in the result.
 */
#include "bridge/mime.hpp"

#include <algorithm>
#include <array>

namespace morvik::bridge {
namespace {

bool is_http_whitespace(char c) noexcept {
    return c == '\t' || c == '\n' || c == '\r' || c == ' ';
}

bool is_token_char(char c) noexcept {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

// Empty text is not a token. That rejects an empty type or subtype, and makes serialize write an
// empty parameter value as a pair of quotes.
bool is_token(std::string_view text) noexcept {
    return !text.empty() && std::all_of(text.begin(), text.end(), is_token_char);
}

// Tab, 0x20-0x7E and 0x80-0xFF (bytes read as Latin-1 code points).
bool is_quoted_string_token(std::string_view text) noexcept {
    // Empty text passes, so a parameter with an empty quoted value is kept.
    return std::all_of(text.begin(), text.end(), [](char c) {
        const auto b = static_cast<unsigned char>(c);
        return b == '\t' || (b >= 0x20 && b != 0x7F);
    });
}

// Changes ASCII letters only, whatever the locale; bytes from 0x80 up stay as they are.
char ascii_lower(char c) noexcept {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}

std::string lowered(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), ascii_lower);
    return out;
}

std::string_view trim_trailing_whitespace(std::string_view text) noexcept {
    while (!text.empty() && is_http_whitespace(text.back())) text.remove_suffix(1);
    return text;
}

class Cursor {
  public:
    explicit Cursor(std::string_view text) : text_(text) {}
    bool done() const noexcept { return pos_ >= text_.size(); }
    // Does not check the position, so call it only while done() is false.
    char peek() const noexcept { return text_[pos_]; }
    void advance() noexcept { ++pos_; }
    template <class Stop>
    std::string_view collect_until(Stop stop) noexcept {
        // Stops in front of the matching character without consuming it; the caller has to peek at
        // it or advance past it. At the end of the text the result may be empty.
        const std::size_t start = pos_;
        while (!done() && !stop(peek())) ++pos_;
        return text_.substr(start, pos_ - start);
    }
    // The standard's "collect an HTTP quoted string" with extract-value set.
    std::string collect_quoted_string() {
        // For `"a\"b"` the first pass appends a, the backslash makes the next quote literal, the
        // second pass appends b, and the closing quote ends the loop with a"b. Without a closing
        // quote, everything up to the end of the text is the value.
        std::string value;
        advance();  // the opening quote
        while (true) {
            value.append(collect_until([](char c) { return c == '"' || c == '\\'; }));
            if (done()) break;
            const char quote_or_backslash = peek();
            advance();
            if (quote_or_backslash == '\\') {
                if (done()) {
                    // A backslash at the very end has nothing to escape and stands for itself.
                    value.push_back('\\');
                    break;
                }
                value.push_back(peek());
                advance();
            } else {
                break;
            }
        }
        return value;
    }

  private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

bool starts_with_bytes(std::span<const std::uint8_t> bytes, std::size_t offset,
                       std::string_view signature) noexcept {
    // Input too short for the signature is no match, and the test keeps the indexes below in
    // range.
    if (bytes.size() < offset + signature.size()) return false;
    for (std::size_t i = 0; i < signature.size(); ++i) {
        // The cast is needed because char may be signed: 0x89 would otherwise compare as a
        // negative number.
        if (bytes[offset + i] != static_cast<unsigned char>(signature[i])) return false;
    }
    return true;
}

bool starts_with_ignoring_case(std::span<const std::uint8_t> bytes, std::size_t offset,
                               std::string_view lower_signature) noexcept {
    if (bytes.size() < offset + lower_signature.size()) return false;
    for (std::size_t i = 0; i < lower_signature.size(); ++i) {
        // Only the input is lowered, so the signature must be given in lower case.
        if (ascii_lower(static_cast<char>(bytes[offset + i])) != lower_signature[i]) return false;
    }
    return true;
}

struct Signature {
    // Offset 8 has a second meaning: sniff_mime_type then also requires the bytes to begin with
    // `RIFF`. A signature at 8 for any other container would not be found.
    std::size_t offset;
    // A view keeps its length, so signatures may contain zero bytes. The one for wasm is written
    // as two literals because the `a` would otherwise be read as part of the hex escape.
    std::string_view bytes;
    std::string_view type;
};

using namespace std::string_view_literals;

// Checked in order; the first match wins.
constexpr std::array signatures{
    Signature{0, "\x89PNG\r\n\x1a\n"sv, "image/png"sv},
    Signature{0, "\xff\xd8\xff"sv, "image/jpeg"sv},
    Signature{0, "GIF87a"sv, "image/gif"sv},
    Signature{0, "GIF89a"sv, "image/gif"sv},
    Signature{8, "WEBP"sv, "image/webp"sv},  // after "RIFF" and a length
    Signature{8, "WAVE"sv, "audio/wav"sv},
    Signature{8, "AVI "sv, "video/x-msvideo"sv},
    Signature{4, "ftypavif"sv, "image/avif"sv},
    Signature{4, "ftyp"sv, "video/mp4"sv},
    Signature{0, "\x00\x00\x01\x00"sv, "image/vnd.microsoft.icon"sv},
    Signature{0, "BM"sv, "image/bmp"sv},
    Signature{0, "%PDF-"sv, "application/pdf"sv},
    Signature{0, "PK\x03\x04"sv, "application/zip"sv},
    Signature{0, "\x1f\x8b\x08"sv, "application/gzip"sv},
    Signature{0, "wOFF"sv, "font/woff"sv},
    Signature{0, "wOF2"sv, "font/woff2"sv},
    Signature{0, "\x00\x01\x00\x00\x00"sv, "font/ttf"sv},
    Signature{0, "OTTO"sv, "font/otf"sv},
    Signature{0,
              "\x00"
              "asm"sv,
              "application/wasm"sv},
    Signature{0, "OggS"sv, "audio/ogg"sv},
    Signature{0, "fLaC"sv, "audio/flac"sv},
    Signature{0, "ID3"sv, "audio/mpeg"sv},
    Signature{0, "\x1a\x45\xdf\xa3"sv, "video/webm"sv},
};

bool riff_container(std::span<const std::uint8_t> bytes) noexcept {
    return starts_with_bytes(bytes, 0, "RIFF");
}

// Control bytes that never occur in text (the standard's "binary data byte").
bool is_binary_byte(std::uint8_t b) noexcept {
    // Tab, line feed, form feed, carriage return and escape (0x1B) are not in these ranges, nor is
    // any byte from 0x80 up, so UTF-8 text does not count as binary.
    return b <= 0x08 || b == 0x0B || (b >= 0x0E && b <= 0x1A) || (b >= 0x1C && b <= 0x1F);
}

struct Extension {
    // Lower case and without the dot, since the lookup compares it with a lowered extension.
    std::string_view extension;
    std::string_view type;
};

constexpr std::array extensions{
    Extension{"avif", "image/avif"},       Extension{"bmp", "image/bmp"},
    Extension{"css", "text/css"},          Extension{"csv", "text/csv"},
    Extension{"flac", "audio/flac"},       Extension{"gif", "image/gif"},
    Extension{"gz", "application/gzip"},   Extension{"htm", "text/html"},
    Extension{"html", "text/html"},        Extension{"ico", "image/vnd.microsoft.icon"},
    Extension{"jpeg", "image/jpeg"},       Extension{"jpg", "image/jpeg"},
    Extension{"js", "text/javascript"},    Extension{"json", "application/json"},
    Extension{"map", "application/json"},  Extension{"mjs", "text/javascript"},
    Extension{"mp3", "audio/mpeg"},        Extension{"mp4", "video/mp4"},
    Extension{"oga", "audio/ogg"},         Extension{"ogg", "audio/ogg"},
    Extension{"otf", "font/otf"},          Extension{"pdf", "application/pdf"},
    Extension{"png", "image/png"},         Extension{"svg", "image/svg+xml"},
    Extension{"ttf", "font/ttf"},          Extension{"txt", "text/plain"},
    Extension{"wasm", "application/wasm"}, Extension{"wav", "audio/wav"},
    Extension{"webm", "video/webm"},       Extension{"webmanifest", "application/manifest+json"},
    Extension{"webp", "image/webp"},       Extension{"woff", "font/woff"},
    Extension{"woff2", "font/woff2"},      Extension{"xml", "application/xml"},
    Extension{"zip", "application/zip"},
};

}  // namespace

std::string MimeType::essence() const {
    std::string out = type;
    out.push_back('/');
    out.append(subtype);
    return out;
}

std::string MimeType::serialize() const {
    std::string out = essence();
    for (const auto& [name, value] : parameters) {
        out.push_back(';');
        out.append(name);
        out.push_back('=');
        // A token is written bare, as in `charset=utf-8`; a value with a space or other special
        // character needs quotes.
        if (is_token(value)) {
            out.append(value);
            continue;
        }
        out.push_back('"');
        for (char c : value) {
            // Undoes what collect_quoted_string does, so that a quote or backslash in a value
            // survives writing and parsing again.
            if (c == '"' || c == '\\') out.push_back('\\');
            out.push_back(c);
        }
        out.push_back('"');
    }
    return out;
}

// ` Text/HTML ; Charset="UTF-8"` gives type text, subtype html and the parameter charset with the
// value UTF-8: type, subtype and parameter names are lowered, values keep their case. A bad type
// or subtype fails the whole parse, while a bad parameter is only left out.
std::optional<MimeType> parse_mime_type(std::string_view text) {
    while (!text.empty() && is_http_whitespace(text.front())) text.remove_prefix(1);
    text = trim_trailing_whitespace(text);

    Cursor cursor(text);
    const std::string_view type = cursor.collect_until([](char c) { return c == '/'; });
    // Being at the end here means there was no slash, as in `text`.
    if (!is_token(type) || cursor.done()) return std::nullopt;
    cursor.advance();
    const std::string_view subtype =
        trim_trailing_whitespace(cursor.collect_until([](char c) { return c == ';'; }));
    if (!is_token(subtype)) return std::nullopt;

    MimeType mime{lowered(type), lowered(subtype), {}};
    while (!cursor.done()) {
        // Each round starts on a semicolon: every collect above and below that can lead back here
        // stops at one or at the end.
        cursor.advance();  // the ';'
        cursor.collect_until([](char c) { return !is_http_whitespace(c); });
        const std::string name =
            lowered(cursor.collect_until([](char c) { return c == ';' || c == '='; }));
        if (!cursor.done()) {
            // A name without a value, like the first one in `;a;b=1`, is dropped; the cursor stays
            // on the semicolon for the next round.
            if (cursor.peek() == ';') continue;
            cursor.advance();  // the '='
        }
        if (cursor.done()) break;

        std::string value;
        if (cursor.peek() == '"') {
            value = cursor.collect_quoted_string();
            // Skips whatever stands between the closing quote and the next semicolon, so `a="x"y`
            // still gives x.
            cursor.collect_until([](char c) { return c == ';'; });
        } else {
            value = std::string(
                trim_trailing_whitespace(cursor.collect_until([](char c) { return c == ';'; })));
            // An empty value is dropped only when it is unquoted: `a=;b=1` keeps just b.
            if (value.empty()) continue;
        }
        // The first of several parameters with the same name wins; as names are lowered, `Charset`
        // repeats `charset`.
        const bool known = std::any_of(mime.parameters.begin(), mime.parameters.end(),
                                       [&](const auto& p) { return p.first == name; });
        if (is_token(name) && is_quoted_string_token(value) && !known) {
            mime.parameters.emplace_back(name, std::move(value));
        }
    }
    return mime;
}

std::optional<std::string> sniff_mime_type(std::span<const std::uint8_t> bytes) {
    // The order of the table matters: `ftypavif` stands before the shorter `ftyp`, or AVIF images
    // would come out as video/mp4.
    for (const auto& signature : signatures) {
        if (signature.offset == 8 && !riff_container(bytes)) continue;
        if (starts_with_bytes(bytes, signature.offset, signature.bytes)) {
            return std::string(signature.type);
        }
    }

    // HTML may have white space in front of it, unlike the signatures above, which sit at fixed
    // offsets.
    std::size_t start = 0;
    while (start < bytes.size() && is_http_whitespace(static_cast<char>(bytes[start]))) ++start;
    for (std::string_view html : {"<!doctype html"sv, "<html"sv}) {
        if (!starts_with_ignoring_case(bytes, start, html)) continue;
        const std::size_t end = start + html.size();
        // The name has to end here, so `<htmlx` is not taken for HTML and goes on to the text
        // test.
        if (end < bytes.size() && (bytes[end] == ' ' || bytes[end] == '>')) return "text/html";
    }

    // The standard's resource header: enough to tell text from binary data.
    const auto header = bytes.first(std::min<std::size_t>(bytes.size(), 1445));
    // Empty input has no binary byte and therefore counts as text/plain.
    if (std::none_of(header.begin(), header.end(), is_binary_byte)) return "text/plain";
    return std::nullopt;
}

std::string mime_type_for_extension(std::string_view path) {
    const auto slash = path.rfind('/');
    // Only the part after the last slash is searched, so the dot in `a.b/file` is not taken for an
    // extension. In `a.tar.gz` the last dot counts, which gives application/gzip.
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos) return "application/octet-stream";
    const std::string extension = lowered(name.substr(dot + 1));
    for (const auto& entry : extensions) {
        if (entry.extension == extension) return std::string(entry.type);
    }
    return "application/octet-stream";
}

std::string asset_mime_type(std::string_view path, std::span<const std::uint8_t> bytes) {
    // The signature table has no entry for SVG, so the name settles it without a look at the
    // bytes.
    if (path.ends_with(".svg")) return mime_type_for_extension(path);
    auto sniffed = sniff_mime_type(bytes);
    // Scripts, styles and JSON normally sniff as plain text, so the extension says more: `app.js`
    // becomes text/javascript. PNG bytes under that name stay image/png.
    if (!sniffed || *sniffed == "text/plain") {
        const std::string by_extension = mime_type_for_extension(path);
        // A text file of unknown kind is still text.
        if (sniffed && by_extension == "application/octet-stream") return *sniffed;
        // Bytes that were not recognised end up here as well, and may still give
        // application/octet-stream.
        return by_extension;
    }
    return std::move(*sniffed);
}

}  // namespace morvik::bridge
