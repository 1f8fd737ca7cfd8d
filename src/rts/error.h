#pragma once
// A failure as a value: which file, why, and where in it; and the result of
// anything that can fail, which holds either what it made or that Error.

#include <cstdint>
#include <string>
#include <utility>
#include <variant>

namespace vorlix {

struct Error {
    std::string file;         // the file concerned, as the user knows it
    std::string reason;       // one short sentence, no trailing full stop
    std::int64_t offset = -1; // byte offset in the file, when one applies
    int entry = -1;           // directory entry index, when one applies

    // "FILE: REASON (entry E, offset O)" with the parts that apply.
    std::string message() const;
};

// What a Result holds when success carries nothing more.
struct Done {};

// The value, or the Error that stopped it. Test it before taking the value.
template <class T = Done> class [[nodiscard]] Result {
  public:
    Result(T value) : v_(std::in_place_index<0>, std::move(value)) {}
    Result(Error error) : v_(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return v_.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & { return std::get<0>(v_); }
    const T& value() const& { return std::get<0>(v_); }
    T&& value() && { return std::get<0>(std::move(v_)); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    const Error& error() const { return std::get<1>(v_); }

  private:
    std::variant<T, Error> v_;
};

// Success or the Error: for what makes nothing but can fail.
using Status = Result<Done>;

} // namespace vorlix
