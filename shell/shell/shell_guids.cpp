// The identifiers of the shell's internal interfaces; test programs that talk to the
// shell's internal interface compile this file too.
#include "shell/shell/shell_internal.h"

namespace kz {

// {1B6F0C43-7D2E-4A55-9E31-5C0A7D8E9F10}
extern "C" const IID IID_IShellInternal = {0x1B6F0C43, 0x7D2E, 0x4A55, {0x9E, 0x31, 0x5C, 0x0A, 0x7D, 0x8E, 0x9F, 0x10}};

}  // namespace kz
