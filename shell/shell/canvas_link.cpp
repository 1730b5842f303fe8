/*
 * Makes a canvas on a device context without referencing the owner: the shell holds its canvases,
 * and a reference back would form a cycle.
 */
#include "shell/shell/canvas_link.h"

#include "graphics/canvas/canvas.h"

namespace kz {

HRESULT make_attached_canvas(Module* module, IUnknown* owner, HDC dc, short x, short y, short w, short h,
                             ICanvas** canvas) {
  *canvas = nullptr;
  CCanvas* core = nullptr;
  HRESULT hr = create_canvas(module, IID_ICanvas, reinterpret_cast<void**>(canvas), &core);
  if (FAILED(hr)) return hr;
  core->attach(owner, OwnerHold::NotReferenced, dc, x, y, w, h);
  return S_OK;
}

}  // namespace kz
