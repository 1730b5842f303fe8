#pragma once
// The scriptable canvas: ICanvas2 over the embedded core.
#include "graphics/canvas/canvas_core.h"
#include "module/object.h"

namespace kz {

class CCanvas : public CCanvasCore,
                public ObjectBase,
                public Dispatch<ICanvas2>,
                public ErrorSupport<ICanvas2>,
                public ClassInformation<CCanvas, ICanvasInternal> {
 public:
  static constexpr ModuleSlot kSlot = ModuleSlot::None;
  static constexpr InterfaceEntry<CCanvas> kInterfaces[] = {
      {IID_IUnknown, as<CCanvas, ICanvasInternal>},
      {__uuidof(ICanvasInternal), as<CCanvas, ICanvasInternal>},
      {__uuidof(ICanvasImplementation), as<CCanvas, ICanvasImplementation>},
      {__uuidof(IWin32CanvasInternal), as<CCanvas, IWin32CanvasInternal>},
      {IID_IDispatch, as<CCanvas, ICanvas2>},
      {IID_ICanvas, as<CCanvas, ICanvas2>},
      {IID_ICanvas2, as<CCanvas, ICanvas2>},
      {IID_ISupportErrorInfo, as<CCanvas, ISupportErrorInfo>},
      {IID_IClassInformation, as<CCanvas, IClassInformation>},
  };
  explicit CCanvas(Module* module) : CCanvasCore(module), ObjectBase(module) {}

  // ICanvas2: the same operations as the core, except for texts and images.
  STDMETHODIMP get_Left(short* result) override { return CCanvasCore::get_Left(result); }
  STDMETHODIMP put_Left(short value) override { return CCanvasCore::put_Left(value); }
  STDMETHODIMP get_Top(short* result) override { return CCanvasCore::get_Top(result); }
  STDMETHODIMP put_Top(short value) override { return CCanvasCore::put_Top(value); }
  STDMETHODIMP get_Width(short* result) override { return CCanvasCore::get_Width(result); }
  STDMETHODIMP put_Width(short value) override { return CCanvasCore::put_Width(value); }
  STDMETHODIMP get_Height(short* result) override { return CCanvasCore::get_Height(result); }
  STDMETHODIMP put_Height(short value) override { return CCanvasCore::put_Height(value); }
  STDMETHODIMP get_XOffset(short* result) override { return CCanvasCore::get_XOffset(result); }
  STDMETHODIMP put_XOffset(short value) override { return CCanvasCore::put_XOffset(value); }
  STDMETHODIMP get_YOffset(short* result) override { return CCanvasCore::get_YOffset(result); }
  STDMETHODIMP put_YOffset(short value) override { return CCanvasCore::put_YOffset(value); }
  STDMETHODIMP get_Palette(IPalette** result) override { return CCanvasCore::get_Palette(result); }
  STDMETHODIMP get_PenColor(long* result) override { return CCanvasCore::get_PenColor(result); }
  STDMETHODIMP put_PenColor(long value) override { return CCanvasCore::put_PenColor(value); }
  STDMETHODIMP get_PenWidth(long* result) override { return CCanvasCore::get_PenWidth(result); }
  STDMETHODIMP put_PenWidth(long value) override { return CCanvasCore::put_PenWidth(value); }
  STDMETHODIMP get_PenPattern(PenPatternConstants* result) override { return CCanvasCore::get_PenPattern(result); }
  STDMETHODIMP put_PenPattern(PenPatternConstants value) override { return CCanvasCore::put_PenPattern(value); }
  STDMETHODIMP get_BrushColor(long* result) override { return CCanvasCore::get_BrushColor(result); }
  STDMETHODIMP put_BrushColor(long value) override { return CCanvasCore::put_BrushColor(value); }
  STDMETHODIMP get_BrushStyle(BrushStyleConstants* result) override { return CCanvasCore::get_BrushStyle(result); }
  STDMETHODIMP put_BrushStyle(BrushStyleConstants value) override { return CCanvasCore::put_BrushStyle(value); }
  STDMETHODIMP get_CurrentFont(long* result) override { return CCanvasCore::get_CurrentFont(result); }
  STDMETHODIMP put_CurrentFont(long value) override { return CCanvasCore::put_CurrentFont(value); }
  STDMETHODIMP get_Pixel(short x, short y, long* result) override { return CCanvasCore::get_Pixel(x, y, result); }
  STDMETHODIMP put_Pixel(short x, short y, long value) override { return CCanvasCore::put_Pixel(x, y, value); }
  STDMETHODIMP DrawImage(short x, short y, short w, short h, IImage* source, short xSrc, short ySrc,
                         RasterOpConstants rasterOp) override;
  STDMETHODIMP DrawLine(short x1, short y1, short x2, short y2) override {
    return CCanvasCore::DrawLine(x1, y1, x2, y2);
  }
  STDMETHODIMP DrawHorizontalLine(short y, short x1, short x2) override {
    return CCanvasCore::DrawHorizontalLine(y, x1, x2);
  }
  STDMETHODIMP DrawVerticalLine(short x, short y1, short y2) override {
    return CCanvasCore::DrawVerticalLine(x, y1, y2);
  }
  STDMETHODIMP DrawEllipse(short x, short y, short w, short h) override {
    return CCanvasCore::DrawEllipse(x, y, w, h);
  }
  STDMETHODIMP DrawRectangle(short x, short y, short w, short h) override {
    return CCanvasCore::DrawRectangle(x, y, w, h);
  }
  STDMETHODIMP Erase() override { return CCanvasCore::Erase(); }
  STDMETHODIMP Blit(short xSrc, short ySrc, short xDst, short yDst, short w, short h) override {
    return CCanvasCore::Blit(xSrc, ySrc, xDst, yDst, w, h);
  }
  STDMETHODIMP DrawRoundRectangle(short x, short y, short w, short h, short d) override {
    return CCanvasCore::DrawRoundRectangle(x, y, w, h, d);
  }
  STDMETHODIMP DrawTriangle(short x0, short y0, short x1, short y1, short x2, short y2) override {
    return CCanvasCore::DrawTriangle(x0, y0, x1, y1, x2, y2);
  }
  STDMETHODIMP DrawText(short x, short y, BSTR string) override;
  STDMETHODIMP DrawTextRange(short x, short y, BSTR string, long offset, long length) override;
  STDMETHODIMP DrawTextWrapped(short x, short y, short w, short h, HorizontalJustificationConstants hJustification,
                               VerticalJustificationConstants vJustification, BSTR string) override;
  STDMETHODIMP GetClipRect(short* x, short* y, short* w, short* h) override {
    return CCanvasCore::GetClipRect(x, y, w, h);
  }
  STDMETHODIMP SetClipRect(short x, short y, short w, short h) override {
    return CCanvasCore::SetClipRect(x, y, w, h);
  }
  STDMETHODIMP IntersectClipRect(short x, short y, short w, short h) override {
    return CCanvasCore::IntersectClipRect(x, y, w, h);
  }
  STDMETHODIMP GetSurface(long* result) override { return CCanvasCore::GetSurface(result); }
  STDMETHODIMP ReleaseSurface() override { return CCanvasCore::ReleaseSurface(); }
  STDMETHODIMP get_SurfacePitch(long* result) override { return CCanvasCore::get_SurfacePitch(result); }
  STDMETHODIMP get_SurfaceDepth(long* result) override { return CCanvasCore::get_SurfaceDepth(result); }
  STDMETHODIMP get_SurfaceRedMask(long* result) override { return CCanvasCore::get_SurfaceRedMask(result); }
  STDMETHODIMP get_SurfaceGreenMask(long* result) override { return CCanvasCore::get_SurfaceGreenMask(result); }
  STDMETHODIMP get_SurfaceBlueMask(long* result) override { return CCanvasCore::get_SurfaceBlueMask(result); }
  STDMETHODIMP Reset() override { return CCanvasCore::Reset(); }
  STDMETHODIMP InvertRectangle(short x, short y, short w, short h) override {
    return CCanvasCore::InvertRectangle(x, y, w, h);
  }
  STDMETHODIMP DrawScaledImage(short x, short y, short w, short h, IImage* source, short xSrc, short ySrc,
                               short srcWidth, short srcHeight, RasterOpConstants rasterOp) override;
};

}  // namespace kz
