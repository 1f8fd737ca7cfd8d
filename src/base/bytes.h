/*
 * Reads integers and byte runs through a cursor over borrowed bytes, and appends them to a
 * borrowed vector. Neither class owns its storage, so the span's bytes and the vector must outlive
 * the reader or writer. A read that does not fit returns nullopt and leaves the cursor where it
 * was, so a shorter read can still follow.
 */
#pragma once
// The one way bytes of a file format are read and written: little-endian, as
// the bank, VOC and WAV formats all are. Every read check is of the form
// n > remaining(), so it cannot overflow.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace vorlix {

class LittleEndianReader {
  public:
    explicit LittleEndianReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    // The cursor moves only after a successful check, so pos_ never exceeds the size and this
    // subtraction cannot wrap.
    std::size_t remaining() const { return bytes_.size() - pos_; }

    // The span returned is a view into the source, not a copy. Taking 0 bytes succeeds even at the
    // end.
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
        // The first byte is the lowest: 34 12 (hex) gives 0x34 | 0x12 << 8 = 0x1234. For u24 the
        // top byte of the result stays 0.
        for (std::size_t i = 0; i < n; ++i)
            v |= static_cast<T>(T(bytes_[pos_ + i]) << (8 * i));
        pos_ += n;
        return v;
    }

    std::span<const std::uint8_t> bytes_;
    std::size_t pos_ = 0;
};

// Appends to a byte vector.
class LittleEndianWriter {
  public:
    explicit LittleEndianWriter(std::vector<std::uint8_t>& out) : out_(out) {}

    LittleEndianWriter& u8(std::uint8_t v) {
        out_.push_back(v);
        return *this;
    }
    LittleEndianWriter& u16(std::uint16_t v) { return uint(v, 2); }
    LittleEndianWriter& u24(std::uint32_t v) { return uint(v, 3); }
    LittleEndianWriter& u32(std::uint32_t v) { return uint(v, 4); }
    LittleEndianWriter& bytes(std::span<const std::uint8_t> b) {
        out_.insert(out_.end(), b.begin(), b.end());
        return *this;
    }
    LittleEndianWriter& text(std::string_view s) {
        out_.insert(out_.end(), s.begin(), s.end());
        return *this;
    }

  private:
    // Only the low n bytes are written, so u24 of 0x01020304 appends 04 03 02 and drops the 01.
    LittleEndianWriter& uint(std::uint32_t v, int n) {
        for (int i = 0; i < n; ++i)
            out_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
        return *this;
    }

    std::vector<std::uint8_t>& out_;
};

} // namespace vorlix
