// A vector of at most N items held in place: what a call's arguments, its
// layout and the like need, without an allocation. Items past size() are
// left as they were, so that a T without initialisers costs nothing until
// it is written. A copy copies the whole store as bytes, in a few moves the
// compiler sees the size of (items never written included, which bytes may
// be; a loop over the items in use would be a call of memmove).
#pragma once

#include <array>
#include <cassert>
#include <cstddef>
#include <cstring>
#include <type_traits>

namespace vidi {

template <typename T, size_t N> class FixedVector {
  static_assert(std::is_trivially_copyable_v<T>, "items are copied as bytes");

 public:
  FixedVector() = default;
  FixedVector(const FixedVector& other) { *this = other; }
  FixedVector& operator=(const FixedVector& other) {
    std::memcpy(static_cast<void*>(items_.data()), other.items_.data(), sizeof items_);
    count_ = other.count_;
    return *this;
  }

  static constexpr size_t capacity() { return N; }
  size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }

  T& operator[](size_t i) {
    assert(i < count_);
    return items_[i];
  }
  const T& operator[](size_t i) const {
    assert(i < count_);
    return items_[i];
  }
  T& back() { return (*this)[count_ - 1]; }
  const T& back() const { return (*this)[count_ - 1]; }
  T* data() { return items_.data(); }
  const T* data() const { return items_.data(); }
  T* begin() { return items_.data(); }
  T* end() { return items_.data() + count_; }
  const T* begin() const { return items_.data(); }
  const T* end() const { return items_.data() + count_; }

  void push_back(const T& item) {
    assert(count_ < N);
    items_[count_++] = item;
  }
  void clear() { count_ = 0; }
  // Makes the vector n items long, to be written through the pointer given:
  // items it gains are as they were.
  T* ResizeForOverwrite(size_t n) {
    assert(n <= N);
    count_ = n;
    return items_.data();
  }

 private:
  std::array<T, N> items_;
  size_t count_ = 0;
};

}  // namespace vidi
