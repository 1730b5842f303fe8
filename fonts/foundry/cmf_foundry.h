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

}  // namespace kz
