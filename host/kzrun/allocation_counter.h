#pragma once
// Counts the task-memory blocks (BSTRs among them) allocated and not yet freed, so
// that a script can show that repeated calls leave nothing behind. Once installed
// it stays for the life of the process; blocks from before it are not counted.
#include <windows.h>
#include <objidl.h>

#include "module/com_object.h"

namespace kzrun {

class AllocationCounter : public IMallocSpy {
 public:
  static constexpr kz::InterfaceEntry<AllocationCounter> kInterfaces[] = {
      {IID_IUnknown, kz::as<AllocationCounter, IMallocSpy>},
      {IID_IMallocSpy, kz::as<AllocationCounter, IMallocSpy>},
  };
  static HRESULT install();
  static long outstanding();

  STDMETHODIMP_(SIZE_T) PreAlloc(SIZE_T bytes) override { return bytes; }
  STDMETHODIMP_(void*) PostAlloc(void* block) override;
  STDMETHODIMP_(void*) PreFree(void* block, BOOL spied) override;
  STDMETHODIMP_(void) PostFree(BOOL) override {}
  STDMETHODIMP_(SIZE_T) PreRealloc(void* block, SIZE_T bytes, void** request, BOOL spied) override;
  STDMETHODIMP_(void*) PostRealloc(void* block, BOOL) override;
  STDMETHODIMP_(void*) PreGetSize(void* block, BOOL) override { return block; }
  STDMETHODIMP_(SIZE_T) PostGetSize(SIZE_T bytes, BOOL) override { return bytes; }
  STDMETHODIMP_(void*) PreDidAlloc(void* block, BOOL) override { return block; }
  STDMETHODIMP_(int) PostDidAlloc(void*, BOOL, int actual) override { return actual; }
  STDMETHODIMP_(void) PreHeapMinimize() override {}
  STDMETHODIMP_(void) PostHeapMinimize() override {}

 private:
  long outstanding_ = 0;
  bool reallocating_new_block_ = false;
};

}  // namespace kzrun
