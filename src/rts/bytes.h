#pragma once
// Bounds-checked little-endian reading over a byte span. Every check is of the
// form n > remaining(), so it cannot overflow.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace vorlix {

class ByteReader {
public:
    explicit ByteReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    std::size_t position() const { return pos_; }
    std::size_t remaining() const { return bytes_.size() - pos_; }
    bool atEnd() const { return pos_ == bytes_.size(); }

    bool skip(std::size_t n) {
        if (n > remaining()) return false;
        pos_ += n;
        return true;
    }
    std::optional<std::span<const std::uint8_t>> take(std::size_t n) {
        if (n > remaining()) return std::nullopt;
        auto s = bytes_.subspan(pos_, n);
        pos_ += n;
        return s;
    }
    std::optional<std::uint8_t> u8() {
        if (1 > remaining()) return std::nullopt;
        return bytes_[pos_++];
    }
    std::optional<std::uint16_t> u16() { return uint<std::uint16_t>(2); }
    std::optional<std::uint32_t> u24() { return uint<std::uint32_t>(3); }
    std::optional<std::uint32_t> u32() { return uint<std::uint32_t>(4); }

private:
    template <class T> std::optional<T> uint(std::size_t n) {
        if (n > remaining()) return std::nullopt;
        T v = 0;
        for (std::size_t i = 0; i < n; ++i) v |= static_cast<T>(T(bytes_[pos_ + i]) << (8 * i));
        pos_ += n;
        return v;
    }

    std::span<const std::uint8_t> bytes_;
    std::size_t pos_ = 0;
};

} // namespace vorlix
