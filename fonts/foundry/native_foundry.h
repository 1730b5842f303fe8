#pragma once
// CNativeFoundry: the Win32 fonts of the system (NativeLibrary); a local handle is
// face index << 12 | variant << 10 (bit 10 italic, bit 11 bold) | pixel size.
#include "fonts/foundry/foundry_object.h"

namespace kz {

class CNativeFoundry : public FoundryObject<CNativeFoundry> {
 public:
  explicit CNativeFoundry(Module* module) : FoundryObject(module) {}
  KZ_FOUNDRY_OPERATIONS
};

// What DrawText does, without an object: the canvas's text path calls it directly.
HRESULT draw_native_text_of(long handle, IUnknown* canvas, short x, short y, HostString* string, long offset,
                            long length);

}  // namespace kz
