#include "tests/storage/pdb/allocation_counter.h"

#include <cstdlib>
#include <new>

namespace {

// Counted only while a Counting scope is alive, so that the test framework's own
// allocations are not.
bool counting = false;
size_t counted = 0;

void* allocate(size_t size) {
  if (counting) ++counted;
  return std::malloc(size != 0 ? size : 1);
}

}  // namespace

// Every form but the aligned ones, which keep the runtime's own pair. Each goes to
// malloc and free, so the sanitizer still sees every block.
void* operator new(size_t size) {
  if (void* block = allocate(size)) return block;
  throw std::bad_alloc();
}
void* operator new[](size_t size) { return operator new(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, size_t) noexcept { std::free(block); }
void operator delete[](void* block, size_t) noexcept { std::free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { std::free(block); }

namespace kz::pdb::testing {

Counting::Counting() {
  counted = 0;
  counting = true;
}

Counting::~Counting() { counting = false; }

size_t Counting::allocations() const { return counted; }

}  // namespace kz::pdb::testing
