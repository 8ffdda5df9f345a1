#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace morvik::downloads {

// The longest name a download is given, in bytes: with " (9999)" and the
// temporary file's ".XXXXXX.part" added it still fits the 255 bytes a Linux
// file system allows.
inline constexpr std::size_t max_name_bytes = 236;

// The name a download is saved under, made from the one the server or the
// page suggests. WebKit has already cut it down to its last path component;
// what is left that a file name cannot hold or a user would not see (a slash,
// control characters) becomes '_', and spaces around it go. A name that is
// then empty, "." or ".." becomes "download". A name longer than
// max_name_bytes is shortened before its extension, at a UTF-8 boundary.
std::string sanitized_file_name(std::string_view suggested);

// Where the extension begins: the last dot, or the one before it for a
// compressed tar archive ("a.tar.gz"). A name that only starts with a dot
// (".profile") has none: the result is the name's length.
std::size_t extension_start(std::string_view name) noexcept;

// "report.csv" numbered 2 is "report (2).csv"; 0 leaves the name as it is.
std::string numbered_file_name(std::string_view name, unsigned number);

// The first of name, "name (1)", "name (2)", ... that `taken` says is free;
// nullopt when all `limit` numbers are taken.
std::optional<std::string> first_free_name(std::string_view name,
                                           const std::function<bool(const std::string&)>& taken,
                                           unsigned limit = 9999);

// The template of the temporary file that receives the data, next to the
// final name: "report.csv.XXXXXX.part", with XXXXXX for mkstemp to fill.
std::string temporary_name_template(std::string_view final_name);

}  // namespace morvik::downloads
