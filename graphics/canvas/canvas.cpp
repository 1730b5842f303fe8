#include "graphics/canvas/canvas.h"

#include "module/automation.h"

namespace kz {

STDMETHODIMP CCanvas::DrawImage(short x, short y, short w, short h, IImage* source, short xSrc, short ySrc,
                                RasterOpConstants rasterOp) {
  return CCanvasCore::DrawImage(x, y, w, h, source, xSrc, ySrc, rasterOp);
}

STDMETHODIMP CCanvas::DrawScaledImage(short x, short y, short w, short h, IImage* source, short xSrc, short ySrc,
                                      short srcWidth, short srcHeight, RasterOpConstants rasterOp) {
  return CCanvasCore::DrawScaledImage(x, y, w, h, source, xSrc, ySrc, srcWidth, srcHeight, rasterOp);
}

STDMETHODIMP CCanvas::DrawText(short x, short y, BSTR string) {
  HostText text(module(), string);
  if (FAILED(text.status())) return text.status();
  return CCanvasCore::DrawText(x, y, text);
}

STDMETHODIMP CCanvas::DrawTextRange(short x, short y, BSTR string, long offset, long length) {
  HostText text(module(), string);
  if (FAILED(text.status())) return text.status();
  return CCanvasCore::DrawTextRange(x, y, text, offset, length);
}

STDMETHODIMP CCanvas::DrawTextWrapped(short x, short y, short w, short h,
                                      HorizontalJustificationConstants hJustification,
                                      VerticalJustificationConstants vJustification, BSTR string) {
  HostText text(module(), string);
  if (FAILED(text.status())) return text.status();
  return CCanvasCore::DrawTextWrapped(x, y, w, h, hJustification, vJustification, text);
}

HRESULT create_canvas(Module* module, REFIID iid, void** result, CCanvasCore** core) {
  if (core) *core = nullptr;
  HRESULT hr = create_object<CCanvas>(module, nullptr, iid, result);
  if (SUCCEEDED(hr) && core) {
    *core = core_of<CCanvasCore, ICanvasImplementation>(static_cast<IUnknown*>(*result));
  }
  return hr;
}

}  // namespace kz
