/*
 * Keeps the size of each block it allocates, keyed by address, so that later calls can be checked
 * against it and leftover blocks are freed at destruction.
 */
#include "host/kzrun/script_blocks.h"

namespace kzrun {

namespace {

void* pointer_of(long address) { return reinterpret_cast<void*>(static_cast<INT_PTR>(address)); }

}  // namespace

ScriptBlocks::~ScriptBlocks() {
  for (const auto& block : sizes_) {
    void* pointer = pointer_of(block.first);
    runtime_.FreeBlock(&pointer);
  }
}

HRESULT ScriptBlocks::allocate(long size, long* address) {
  if (!address) return E_POINTER;
  *address = 0;
  if (size < 0) return E_INVALIDARG;
  void* block = nullptr;
  HRESULT hr = runtime_.AllocBlock(&block, static_cast<DWORD>(size));
  if (FAILED(hr)) return hr;
  long at = static_cast<long>(reinterpret_cast<INT_PTR>(block));
  sizes_[at] = size;
  *address = at;
  return S_OK;
}

HRESULT ScriptBlocks::free(long address) {
  auto block = sizes_.find(address);
  if (block == sizes_.end()) return E_INVALIDARG;
  // Forgotten before it is freed, so neither a second free nor the destructor releases it again.
  sizes_.erase(block);
  void* pointer = pointer_of(address);
  return runtime_.FreeBlock(&pointer);
}

BYTE* ScriptBlocks::bytes(long address, long offset, long length) const {
  auto block = sizes_.find(address);
  // Subtracting avoids overflow in offset + length: in a 16-byte block, 4 bytes fit at offset 12
  // but not at 13.
  if (block == sizes_.end() || offset < 0 || length < 0 || offset > block->second - length) return nullptr;
  return static_cast<BYTE*>(pointer_of(address)) + offset;
}

}  // namespace kzrun
