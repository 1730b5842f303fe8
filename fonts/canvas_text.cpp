/*
 * Draws a canvas's text, either directly in a font or wrapped into a box by a CWrappedString made
 * for that one call, with the module's empty string standing in for a null text.
 */
#include "fonts/canvas_text.h"

#include "fonts/manager/font_services.h"
#include "fonts/wrap/wrapped_string.h"
#include "module/module.h"
#include "module/ref.h"

namespace kz {

HRESULT draw_canvas_text(Module* module, IUnknown* canvas, long font, short x, short y, HostString* text, long offset,
                         long length) {
  if (!text) text = module->empty_string();
  return draw_text_in_font(font, canvas, x, y, text, offset, length);
}

HRESULT draw_canvas_wrapped_text(Module* module, IUnknown* canvas, long font, short x, short y, short w, short h,
                                 HorizontalJustificationConstants hJustification,
                                 VerticalJustificationConstants vJustification, HostString* text) {
  Ref<IWrappedStringInternal> wrapped;
  HRESULT hr = create_object<CWrappedString>(module, nullptr, __uuidof(IWrappedStringInternal), wrapped.put_void());
  if (FAILED(hr)) return hr;
  // Draw is given only the position and the justifications, so text, font and box size must be set
  // before it.
  wrapped->put_WrappedString(text ? text : module->empty_string());
  wrapped->put_CurrentFont(font);
  wrapped->SetBounds(w, h);
  return wrapped->Draw(canvas, x, y, hJustification, vJustification);
}

}  // namespace kz
