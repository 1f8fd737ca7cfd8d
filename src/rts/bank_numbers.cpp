#include "rts/bank_numbers.h"

namespace vorlix {

void writeLong(LittleEndianWriter& out, std::int32_t value) {
    out.u32(static_cast<std::uint32_t>(value));
}

std::optional<std::int32_t> readLong(LittleEndianReader& in) {
    const auto v = in.u32();
    if (!v || *v > static_cast<std::uint32_t>(INT32_MAX)) return std::nullopt;
    return static_cast<std::int32_t>(*v);
}

} // namespace vorlix
