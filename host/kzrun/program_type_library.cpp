// The object pattern reads type information from the binary that holds it. In a
// program that uses the pattern for objects of its own (the runner, its tests),
// that binary is the program, which carries its own type library.
#include <windows.h>

namespace kz {

HINSTANCE module_instance() { return GetModuleHandleW(nullptr); }

}  // namespace kz
