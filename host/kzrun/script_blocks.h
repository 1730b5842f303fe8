#pragma once
// The memory blocks a script allocated through the Host object. Only their
// addresses are accepted back, and only bytes inside them are reachable, so that a
// script cannot touch other memory or free a block twice.
#include <windows.h>
#include <map>

#include "kzcore.h"

namespace kzrun {

class ScriptBlocks {
 public:
  explicit ScriptBlocks(HostRuntime& runtime) : runtime_(runtime) {}
  ~ScriptBlocks();  // frees what the script left allocated
  ScriptBlocks(const ScriptBlocks&) = delete;
  ScriptBlocks& operator=(const ScriptBlocks&) = delete;

  // A new zero-filled block of size bytes.
  HRESULT allocate(long size, long* address);
  HRESULT free(long address);
  // The length bytes at offset in a live block, or null when any of them lies outside it.
  BYTE* bytes(long address, long offset, long length) const;

 private:
  HostRuntime& runtime_;
  std::map<long, long> sizes_;  // by address
};

}  // namespace kzrun
