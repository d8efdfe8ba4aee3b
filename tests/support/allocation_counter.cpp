#include "tests/support/allocation_counter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<int64_t> g_allocations{0};

void* Allocate(size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}

}  // namespace

namespace testhost {

int64_t AllocationCount() {
  return g_allocations.load(std::memory_order_relaxed);
}

}  // namespace testhost

// The replacements pair malloc with free; GCC cannot see that they belong together.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(size_t size) {
  return Allocate(size);
}
void* operator new[](size_t size) {
  return Allocate(size);
}
// The forms that answer nullptr instead of throwing (std::stable_sort's buffer takes one) must be
// replaced too, or their memory would come from the library and go back through free.
void* operator new(size_t size, const std::nothrow_t&) noexcept {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(size ? size : 1);
}
void* operator new[](size_t size, const std::nothrow_t& tag) noexcept {
  return operator new(size, tag);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, size_t) noexcept {
  std::free(p);
}
void operator delete[](void* p) noexcept {
  std::free(p);
}
void operator delete[](void* p, size_t) noexcept {
  std::free(p);
}
#pragma GCC diagnostic pop

namespace testhost {

int64_t FrameAllocations(TDXTransition& transition, const Picture& from, const Picture& to) {
  Picture stage = from, snapshot = from, source = to;
  const TRect rect{0, 0, from.width, from.height};
  transition.BeginTransition(snapshot.Surface(), from.width, from.height, rect);
  transition.StepTransition(source.Surface(), stage.Surface(), rect, 0, 255);
  transition.StepTransition(source.Surface(), stage.Surface(), rect, 0, 255);
  const int64_t before = AllocationCount();
  for (int32_t progress = 1; progress <= 255; progress = progress < 251 ? progress + 5 : 255) {
    transition.StepTransition(source.Surface(), stage.Surface(), rect, progress, 255);
    if (progress == 255) break;
  }
  const int64_t made = AllocationCount() - before;
  transition.EndTransition();
  return made;
}

}  // namespace testhost
