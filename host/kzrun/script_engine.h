#pragma once
// The system's VBScript engine: one for each run, and trial ones that tell which of the
// language's functions the engine has only in name (answering every call of it as not
// supported, as Wine's does for ChrW), so that such a failure is not blamed on the module.
#include <activscp.h>
#include <string>

namespace kzrun {

HRESULT create_script_engine(IActiveScript** engine);

// Whether the engine answers every call of the built-in function as not supported. Tried
// in an engine of its own with plain values of each kind, so the run's script is left as
// it was; false for a function whose call does more than compute a value (MsgBox,
// CreateObject, Execute, ...), which is never tried.
bool engine_lacks(const std::wstring& function);

}  // namespace kzrun
