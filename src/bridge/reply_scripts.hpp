#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "bridge/call.hpp"

namespace morvik::bridge {

// The scripts the message carrier evaluates in the page to answer a call.

// "window.__CORVA_INTERNALS__.runCallback(N, EXPR)"; fails when `json_value`
// is not valid JSON.
Expected<std::string> callback_script(std::uint32_t id, std::string_view json_value);

// The callback script for a value text that this side wrote itself (a dump or
// a byte array), which is JSON by construction.
std::string trusted_callback_script(std::uint32_t id, std::string_view json);

// The error callback `error` with `message` as a string.
std::string error_script(std::uint32_t error, std::string_view message);

// The callback `id` with the bytes as an array of numbers.
std::string byte_array_callback_script(std::uint32_t id, std::string_view bytes);

// The callback `id` with the bytes as an ArrayBuffer.
std::string array_buffer_callback_script(std::uint32_t id, std::string_view bytes);

// Fetches the body kept under `channel_id` with the channel-fetch command and
// hands its value to the callback `callback`.
std::string channel_fetch_script(std::uint32_t channel_id, std::uint32_t callback);

// Writes `message` to the page's console as an error.
std::string console_error_script(std::string_view message);

}  // namespace morvik::bridge
