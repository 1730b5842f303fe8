// The module object without its classes, for tests of the module's own services.
#include "module/class_table.h"

namespace kz {

const ClassEntry* class_table(size_t* count) {
  *count = 0;
  return nullptr;
}

const ClassEntry* find_class(REFCLSID) { return nullptr; }

}  // namespace kz
