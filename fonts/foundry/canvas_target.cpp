/*
 * Resolves a canvas into the plain device values a drawing routine works with, failing when the
 * object lacks either of the two internal interfaces it is asked for.
 */
#include "fonts/foundry/canvas_target.h"

#include "graphics/canvas/canvas_internal.h"
#include "graphics/canvas/win32_canvas_internal.h"
#include "module/ref.h"

namespace kz {

HRESULT canvas_target(IUnknown* canvas, CanvasTarget* target) {
  if (!canvas) return E_FAIL;
  Ref<ICanvasInternal> drawing;
  Ref<IWin32CanvasInternal> device;
  if (FAILED(canvas->QueryInterface(__uuidof(ICanvasInternal), drawing.put_void())) ||
      FAILED(canvas->QueryInterface(__uuidof(IWin32CanvasInternal), device.put_void()))) {
    return E_FAIL;
  }
  short left = 0, top = 0, x = 0, y = 0, w = 0, h = 0, dx = 0, dy = 0;
  long pen = 0;
  drawing->get_Left(&left);
  drawing->get_Top(&top);
  drawing->GetClipRect(&x, &y, &w, &h);
  drawing->get_PenColor(&pen);
  device->get_xOffsetter(&dx);
  device->get_yOffsetter(&dy);
  device->get_DC(&target->dc);
  device->get_DeviceFacts(&target->facts);
  if (!target->dc || !target->facts) return E_FAIL;
  // With left 10, x 5 and dx 2, clip_x is 17; a w of 100 then puts the excluded right edge at 117,
  // and a negative w gives an empty rectangle.
  int clip_x = left + x + dx, clip_y = top + y + dy;
  target->clip = {clip_x, clip_y, clip_x + (w > 0 ? w : 0), clip_y + (h > 0 ? h : 0)};
  // A COLORREF's top byte can mark a palette form, so only the RGB bytes stay.
  target->pen = static_cast<COLORREF>(pen) & 0x00FFFFFF;
  return S_OK;
}

}  // namespace kz
