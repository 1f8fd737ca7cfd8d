#pragma once
// A failure as a value: what kind of failure, which file, why, and where in
// it; and the result of anything that can fail, which holds either what it
// made or that Error.

#include <cstdint>
#include <string>
#include <utility>
#include <variant>

namespace vorlix {

// What kind of failure it is, for the code that has to decide what to do
// about it; the reason is for the user and never decides anything.
enum class ErrorCode {
    Failed,       // nothing more particular to say
    NotABank,     // the file does not begin with the bank signature
    NotFound,     // the file or folder is not there
    NoPermission, // the system refuses access (read-only included)
    NoSpace,      // the disk, a quota or the largest file size is full
    CutShort,     // the data end before their own sizes say
    BadData,      // the content cannot be used as what it claims to be
    ReadFailed,   // reading failed for another reason the system gave
    WriteFailed,  // writing failed for another reason the system gave
    Refused,      // Vorlix will not do it (a link, a device, a name taken)
};

struct Error {
    std::string file;         // the file concerned, as the user knows it
    std::string reason;       // one short sentence, no trailing full stop
    std::int64_t offset = -1; // byte offset in the file, when one applies
    int entry = -1;           // directory entry index, when one applies
    ErrorCode code = ErrorCode::Failed;
    int systemError = 0; // the errno behind it, 0 when the system gave none

    // "FILE: REASON (entry E, offset O)" with the parts that apply.
    std::string message() const;

    // The same failure with a code.
    Error with(ErrorCode c) && {
        code = c;
        return std::move(*this);
    }
    // The same failure, of the file named f (for errors of a layer that reads
    // bytes and does not know the file's name).
    Error about(std::string f) && {
        file = std::move(f);
        return std::move(*this);
    }
    // Whether the failure was in writing the output (a full disk), rather than
    // in reading what goes into it.
    bool inWriting() const { return code == ErrorCode::NoSpace || code == ErrorCode::WriteFailed; }
};

// A failure the system reported with errno err: the reason is what, when
// given, followed by the system's words for err; the code follows err, and
// is otherwise; ReadFailed or WriteFailed as the step was.
Error systemError(std::string file, int err, ErrorCode otherwise, std::string what = {});
// The code errno err falls under, or otherwise.
ErrorCode codeOf(int err, ErrorCode otherwise);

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
