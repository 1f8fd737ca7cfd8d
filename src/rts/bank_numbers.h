#pragma once
// The four-byte integers of bank files (the entry count, offsets, sizes): 32
// bits, lowest byte first, read and written through the little-endian reader
// and writer.

#include <cstdint>
#include <optional>

#include "base/bytes.h"

namespace vorlix {

// Every 32-bit value has exactly one form; negatives come out as two's complement.
void writeLong(LittleEndianWriter& out, std::int32_t value);

// 0 .. 2^31-1; nullopt when fewer than four bytes are left, or (overflow) when
// the fourth byte is 0x80 or more: values of 2^31 and up are refused, never
// read as negative numbers.
std::optional<std::int32_t> readLong(LittleEndianReader& in);

} // namespace vorlix
