#pragma once
#include <windows.h>

namespace kz {

enum class Registration : int { Unregister = 0, Register = -1 };

// Hands registration to the run-time's registration library named in the registry.
HRESULT run_registration(Registration what);

}  // namespace kz
