/*
 * Keeps one running count through the hooks COM calls around its task allocator: up after a
 * successful allocation, down before a free, with a reallocation judged in two halves.
 */
#include "host/kzrun/allocation_counter.h"

namespace kzrun {

namespace {

AllocationCounter& counter() {
  static kz::Object<AllocationCounter, kz::Freed::ByScope> instance;  // a process-wide object
  return instance;
}

bool g_installed = false;

}  // namespace

HRESULT AllocationCounter::install() {
  // COM holds one spy at a time and refuses a second registration; a failed attempt leaves the
  // flag false, so it can be retried.
  if (g_installed) return S_OK;
  HRESULT hr = CoRegisterMallocSpy(&counter());
  g_installed = SUCCEEDED(hr);
  return hr;
}

long AllocationCounter::outstanding() { return counter().outstanding_; }

void* AllocationCounter::PostAlloc(void* block) {
  if (block) ++outstanding_;
  return block;
}

void* AllocationCounter::PreFree(void* block, BOOL spied) {
  if (block && spied) --outstanding_;
  return block;
}

// A reallocation of nothing allocates; one to zero bytes frees.
SIZE_T AllocationCounter::PreRealloc(void* block, SIZE_T bytes, void** request, BOOL spied) {
  *request = block;
  // Kept for PostRealloc, which is given only the resulting block and not whether there was one
  // before.
  reallocating_new_block_ = !block;
  if (block && spied && bytes == 0) --outstanding_;
  return bytes;
}

void* AllocationCounter::PostRealloc(void* block, BOOL) {
  if (reallocating_new_block_ && block) ++outstanding_;
  reallocating_new_block_ = false;
  return block;
}

}  // namespace kzrun
