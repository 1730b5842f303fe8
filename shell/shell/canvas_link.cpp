#include "shell/shell/canvas_link.h"

#ifndef KZ_SHELL_NO_CANVAS
#include "graphics/canvas/canvas_core.h"
#endif

namespace kz {

HRESULT make_attached_canvas(Module* module, IUnknown* owner, HDC dc, short x, short y, short w, short h,
                             ICanvas** canvas) {
  *canvas = nullptr;
#ifdef KZ_SHELL_NO_CANVAS
  // Known gap while the graphics folder has no canvas class: windows paint with no canvas.
  (void)module, (void)owner, (void)dc, (void)x, (void)y, (void)w, (void)h;
  return E_NOTIMPL;
#else
  CCanvasCore* core = nullptr;
  HRESULT hr = create_canvas(module, IID_ICanvas, reinterpret_cast<void**>(canvas), &core);
  if (FAILED(hr)) return hr;
  core->attach(owner, OwnerHold::NotReferenced, dc, x, y, w, h);
  return S_OK;
#endif
}

}  // namespace kz
