#pragma once
// One move-only owner for every kind of handle the program holds. The closer is a type, so a
// wrapper costs nothing beyond the handle itself and cannot be copied by accident.
#include <utility>

namespace tarnwick {

// Which value means "no handle": null for most kinds; file handles use INVALID_HANDLE_VALUE,
// which cannot be a template argument, hence a policy type.
template <typename T>
struct NullIsInvalid {
  static T invalid() noexcept { return T{}; }
};

template <typename T, typename Closer, typename InvalidPolicy = NullIsInvalid<T>>
class UniqueHandle {
 public:
  UniqueHandle() noexcept = default;
  explicit UniqueHandle(T value) noexcept : value_(value) {}
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;
  UniqueHandle(UniqueHandle&& other) noexcept : value_(other.release()) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  ~UniqueHandle() { reset(); }

  T get() const noexcept { return value_; }
  bool valid() const noexcept { return value_ != InvalidPolicy::invalid(); }
  explicit operator bool() const noexcept { return valid(); }
  T release() noexcept { return std::exchange(value_, InvalidPolicy::invalid()); }
  void reset() noexcept { reset(InvalidPolicy::invalid()); }
  void reset(T value) noexcept {
    T old = std::exchange(value_, value);
    if (old != InvalidPolicy::invalid()) Closer{}(old);
  }
  // For APIs that fill an out-parameter: the old handle is closed first.
  T* put() noexcept {
    reset();
    return &value_;
  }

 private:
  T value_ = InvalidPolicy::invalid();
};

}  // namespace tarnwick
