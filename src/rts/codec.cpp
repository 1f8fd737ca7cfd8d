#include "rts/codec.h"

namespace vorlix {

Str4 LongToStr4(std::int32_t value) {
    Str4 out{};
    std::int64_t v = value;
    for (auto& b : out) {
        b = static_cast<std::uint8_t>(v & 255);
        // Floor division, so negative values walk down through two's complement.
        v = (v >= 0) ? v / 256 : -((-v + 255) / 256);
    }
    return out;
}

std::optional<std::int32_t> Str4ToLong(std::span<const std::uint8_t, 4> bytes) {
    std::int64_t result = 0;
    std::int64_t scale = 1;
    for (std::uint8_t b : bytes) {
        result += std::int64_t{b} * scale;
        scale *= 256;
    }
    if (result > INT32_MAX) return std::nullopt;
    return static_cast<std::int32_t>(result);
}

} // namespace vorlix
