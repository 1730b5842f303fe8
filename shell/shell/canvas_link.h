#pragma once
// The shell's one seam to the canvas class: a canvas attached to a device
// context over a rectangle, owned by the shell without a reference to it.
#include <windows.h>
#include <oaidl.h>

#include "kzcore.h"

namespace kz {

class Module;

// On success the canvas owns dc when it is a memory device context.
HRESULT make_attached_canvas(Module* module, IUnknown* owner, HDC dc, short x, short y, short w, short h,
                             ICanvas** canvas);

}  // namespace kz
