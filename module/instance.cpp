/*
 * Holds the module handle that registration and type library loading read.
 */
#include "module/module.h"

namespace kz {

namespace {
HINSTANCE g_instance = nullptr;
}

HINSTANCE module_instance() { return g_instance; }

void set_module_instance(HINSTANCE instance) {
  if (!g_instance) g_instance = instance;
}

}  // namespace kz
