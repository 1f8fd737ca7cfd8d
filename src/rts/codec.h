#pragma once
// The four-byte integer codec of bank files: 32 bits, lowest byte first.

#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace vorlix {

using Str4 = std::array<std::uint8_t, 4>;

// Every 32-bit value has exactly one form; negatives come out as two's complement.
Str4 LongToStr4(std::int32_t value);

// 0 .. 2^31-1; nullopt (overflow) when the fourth byte is 0x80 or more. Values of
// 2^31 and up are refused, never read as negative numbers.
std::optional<std::int32_t> Str4ToLong(std::span<const std::uint8_t, 4> bytes);

} // namespace vorlix
