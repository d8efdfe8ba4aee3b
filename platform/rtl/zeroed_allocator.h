// Memory that comes zeroed from the system (calloc) and is not cleared a second time: a vector
// of n elements made with this allocator costs no pass over its bytes, and the pages of a large
// one are first touched, and so faulted in, by whichever thread first writes them (often the
// engine's pool). Value-initialised elements are taken as they lie: zero in a fresh block. Only
// a vector that grows within the room it already has would keep old bytes in its new elements;
// use it where buffers are made anew, or written before they are read.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <new>
#include <utility>

namespace rtl {

template <class T>
struct ZeroedAllocator {
  using value_type = T;

  ZeroedAllocator() = default;
  template <class U>
  ZeroedAllocator(const ZeroedAllocator<U>&) noexcept {}

  T* allocate(size_t n) {
    void* p = std::calloc(n, sizeof(T));
    if (!p) throw std::bad_alloc();
    return static_cast<T*>(p);
  }
  void deallocate(T* p, size_t) noexcept { std::free(p); }

  // Value-initialisation: the memory already holds zeros.
  template <class U>
  void construct(U*) noexcept {}
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }

  template <class U>
  bool operator==(const ZeroedAllocator<U>&) const noexcept {
    return true;
  }
};

}  // namespace rtl
