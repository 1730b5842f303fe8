#pragma once
// CCmfFoundry: the CMF bitmap fonts of the process (CmfLibrary); a local handle is
// the font's index (only the low 24 bits count).
#include "fonts/foundry/foundry_object.h"

namespace kz {

class CCmfFoundry : public FoundryObject<CCmfFoundry> {
 public:
  explicit CCmfFoundry(Module* module) : FoundryObject(module) {}
  KZ_FOUNDRY_OPERATIONS
};

// What DrawText does, without an object: the canvas's text path calls it directly.
HRESULT draw_cmf_text_of(long handle, IUnknown* canvas, short x, short y, HostString* text, long offset, long length);

}  // namespace kz
