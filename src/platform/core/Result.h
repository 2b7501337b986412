#pragma once
// What an operation that can fail with a message gives back: Status (done, or why not) and
// Result<T> (a value, or why there is none). Both are [[nodiscard]]: a caller that drops one has
// dropped an error. Loaders and the runner use them; the message names where the fault is
// ("content/guns/guns.json:12:7: guns[3].radius: expected a number").
//
//   Result<Gun> ReadGun(const JsonValue& v) {
//       if (!v.isObject()) return Fail(v.Error("expected an object"));
//       ...
//       return gun;
//   }
#include <optional>
#include <string>
#include <utility>

#include "platform/core/Assert.h"

namespace demolab {

// A failure on its way to a Status or a Result<T>: `return Fail("why");` fits either.
struct [[nodiscard]] Failure {
    std::string message;
};
inline Failure Fail(std::string message) {
    return Failure{std::move(message)};
}

class [[nodiscard]] Status {
  public:
    Status() = default;  // done
    Status(Failure f) : message_(std::move(f.message)), failed_(true) {}
    static Status Ok() { return Status(); }

    bool ok() const { return !failed_; }
    explicit operator bool() const { return ok(); }
    // What went wrong; empty when ok().
    const std::string& message() const { return message_; }

  private:
    std::string message_;
    bool failed_ = false;
};

template <typename T>
class [[nodiscard]] Result {
  public:
    Result(T value) : value_(std::move(value)) {}
    Result(Failure f) : message_(std::move(f.message)) {}
    // Passes on the failure of an earlier step; a Status that is ok carries no value to pass on.
    Result(const Status& failed) : message_(failed.message()) {
        DEMOLAB_ASSERT(!failed.ok(), "a Result made from a Status that did not fail has no value");
    }

    bool ok() const { return value_.has_value(); }
    explicit operator bool() const { return ok(); }
    const std::string& message() const { return message_; }
    Status status() const { return ok() ? Status() : Status(Fail(message_)); }

    // The value; only when ok().
    T& value() & {
        DEMOLAB_ASSERT(ok(), "value() of a failed Result");
        return *value_;
    }
    const T& value() const& {
        DEMOLAB_ASSERT(ok(), "value() of a failed Result");
        return *value_;
    }
    T&& value() && {
        DEMOLAB_ASSERT(ok(), "value() of a failed Result");
        return std::move(*value_);
    }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T valueOr(T fallback) const& { return ok() ? *value_ : std::move(fallback); }

  private:
    std::optional<T> value_;
    std::string message_;
};

}  // namespace demolab
