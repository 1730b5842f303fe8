#pragma once
// The scriptable canvas: the drawing state and primitives of a canvas, answering
// its internal interfaces and ICanvas2 at once. The shell and images reach it
// through create_canvas or self_of<CCanvas> and attach it to a device context.
#include <windows.h>
#include <cstdint>

#include "graphics/canvas/canvas_internal.h"
#include "graphics/canvas/drawing_tools.h"
#include "graphics/canvas/win32_canvas_internal.h"
#include "module/object.h"
#include "module/ref.h"
#include "module/unique.h"

namespace kz {

class CImage;

// Whether a canvas keeps its owner alive. The shell's own canvases (screen,
// off-screen buffer, frames) must not, or shell and canvas would keep each other.
enum class OwnerHold { Referenced, NotReferenced };

class CCanvas : public ICanvasInternal,
                public IWin32CanvasInternal,
                public ObjectBase,
                public Dispatch<ICanvas2>,
                public ErrorSupport<ICanvas2>,
                public ClassInformation<CCanvas, ICanvasInternal> {
 public:
  static constexpr ModuleSlot kSlot = ModuleSlot::None;
  static constexpr InterfaceEntry<CCanvas> kInterfaces[] = {
      {IID_IUnknown, as<CCanvas, ICanvasInternal>},
      {__uuidof(ICanvasInternal), as<CCanvas, ICanvasInternal>},
      {__uuidof(IWin32CanvasInternal), as<CCanvas, IWin32CanvasInternal>},
      {IID_IDispatch, as<CCanvas, ICanvas2>},
      {IID_ICanvas, as<CCanvas, ICanvas2>},
      {IID_ICanvas2, as<CCanvas, ICanvas2>},
      {IID_ISupportErrorInfo, as<CCanvas, ISupportErrorInfo>},
      {IID_IClassInformation, as<CCanvas, IClassInformation>},
  };
  explicit CCanvas(Module* module) : ObjectBase(module) {}
  ~CCanvas() override;

  // Stores dc (made transparent for text), the owner and the rectangle as origin,
  // size and clip, and selects a clip region of exactly that rectangle. A memory
  // device context passes to the canvas, which deletes it when it dies.
  void attach(IUnknown* owner, OwnerHold hold, HDC dc, short x, short y, short w, short h);
  // The image this canvas draws into (null for none); the image clears it before it dies.
  void set_surface(CImage* image) { surface_ = image; }
  HDC dc() const { return dc_; }

  // ICanvasInternal and ICanvas2: one method answers both where they agree.
  STDMETHODIMP get_Left(short* result) override;
  STDMETHODIMP put_Left(short value) override;
  STDMETHODIMP get_Top(short* result) override;
  STDMETHODIMP put_Top(short value) override;
  STDMETHODIMP get_Width(short* result) override;
  STDMETHODIMP put_Width(short value) override;
  STDMETHODIMP get_Height(short* result) override;
  STDMETHODIMP put_Height(short value) override;
  STDMETHODIMP get_XOffset(short* result) override;
  STDMETHODIMP put_XOffset(short value) override;
  STDMETHODIMP get_YOffset(short* result) override;
  STDMETHODIMP put_YOffset(short value) override;
  STDMETHODIMP get_Palette(IPalette** result) override;
  STDMETHODIMP get_PenColor(long* result) override;
  STDMETHODIMP put_PenColor(long value) override;
  STDMETHODIMP get_PenWidth(long* result) override;
  STDMETHODIMP put_PenWidth(long value) override;
  STDMETHODIMP get_PenPattern(PenPatternConstants* result) override;
  STDMETHODIMP put_PenPattern(PenPatternConstants value) override;
  STDMETHODIMP get_BrushColor(long* result) override;
  STDMETHODIMP put_BrushColor(long value) override;
  STDMETHODIMP get_BrushStyle(BrushStyleConstants* result) override;
  STDMETHODIMP put_BrushStyle(BrushStyleConstants value) override;
  STDMETHODIMP get_CurrentFont(long* result) override;
  STDMETHODIMP put_CurrentFont(long value) override;
  STDMETHODIMP get_Pixel(short x, short y, long* result) override;
  STDMETHODIMP put_Pixel(short x, short y, long value) override;
  STDMETHODIMP DrawImage(short x, short y, short w, short h, IUnknown* source, short xSrc, short ySrc,
                         RasterOpConstants rasterOp) override;
  STDMETHODIMP DrawLine(short x1, short y1, short x2, short y2) override;
  STDMETHODIMP DrawHorizontalLine(short y, short x1, short x2) override;
  STDMETHODIMP DrawVerticalLine(short x, short y1, short y2) override;
  STDMETHODIMP DrawEllipse(short x, short y, short w, short h) override;
  STDMETHODIMP DrawRectangle(short x, short y, short w, short h) override;
  STDMETHODIMP Erase() override;
  STDMETHODIMP Blit(short xSrc, short ySrc, short xDst, short yDst, short w, short h) override;
  STDMETHODIMP DrawRoundRectangle(short x, short y, short w, short h, short d) override;
  STDMETHODIMP DrawTriangle(short x0, short y0, short x1, short y1, short x2, short y2) override;
  STDMETHODIMP DrawText(short x, short y, HostString* string) override;
  STDMETHODIMP DrawTextRange(short x, short y, HostString* string, long offset, long length) override;
  STDMETHODIMP DrawTextWrapped(short x, short y, short w, short h, HorizontalJustificationConstants hJustification,
                               VerticalJustificationConstants vJustification, HostString* string) override;
  STDMETHODIMP GetClipRect(short* x, short* y, short* w, short* h) override;
  STDMETHODIMP SetClipRect(short x, short y, short w, short h) override;
  STDMETHODIMP IntersectClipRect(short x, short y, short w, short h) override;
  STDMETHODIMP GetSurface(long* result) override;
  STDMETHODIMP ReleaseSurface() override;
  STDMETHODIMP get_SurfacePitch(long* result) override;
  STDMETHODIMP get_SurfaceDepth(long* result) override;
  STDMETHODIMP get_SurfaceRedMask(long* result) override;
  STDMETHODIMP get_SurfaceGreenMask(long* result) override;
  STDMETHODIMP get_SurfaceBlueMask(long* result) override;
  STDMETHODIMP Reset() override;
  STDMETHODIMP InvertRectangle(short x, short y, short w, short h) override;
  STDMETHODIMP DrawScaledImage(short x, short y, short w, short h, IUnknown* source, short xSrc, short ySrc,
                               short srcWidth, short srcHeight, RasterOpConstants rasterOp) override;

  // ICanvas2 where it differs: images as IImage, texts as BSTR.
  STDMETHODIMP DrawImage(short x, short y, short w, short h, IImage* source, short xSrc, short ySrc,
                         RasterOpConstants rasterOp) override;
  STDMETHODIMP DrawScaledImage(short x, short y, short w, short h, IImage* source, short xSrc, short ySrc,
                               short srcWidth, short srcHeight, RasterOpConstants rasterOp) override;
  STDMETHODIMP DrawText(short x, short y, BSTR string) override;
  STDMETHODIMP DrawTextRange(short x, short y, BSTR string, long offset, long length) override;
  STDMETHODIMP DrawTextWrapped(short x, short y, short w, short h, HorizontalJustificationConstants hJustification,
                               VerticalJustificationConstants vJustification, BSTR string) override;

  // IWin32CanvasInternal
  STDMETHODIMP get_DC(HDC* result) override;
  STDMETHODIMP put_DC(HDC value) override;
  STDMETHODIMP get_xOffsetter(short* result) override;
  STDMETHODIMP put_xOffsetter(short value) override;
  STDMETHODIMP get_yOffsetter(short* result) override;
  STDMETHODIMP put_yOffsetter(short value) override;
  STDMETHODIMP get_DeviceFacts(DeviceFacts** result) override;

 private:
  // The pen and brush of the next drawing operation.
  DrawingStyle style() const;
  short device_x(short x) const;
  short device_y(short y) const;
  void apply_clip();
  HRESULT draw_polyline(short x1, short y1, short x2, short y2);
  HRESULT surface_value(long* result, long (*read)(const CImage&)) const;

  IUnknown* owner_ = nullptr;
  Ref<IUnknown> held_owner_;  // set when the owner is held (OwnerHold::Referenced)
  short left_ = 0, top_ = 0, width_ = 0, height_ = 0;
  short x_offset_ = 0, y_offset_ = 0;
  short clip_x_ = 0, clip_y_ = 0, clip_width_ = 0, clip_height_ = 0;
  long current_font_ = 0;
  long pen_color_ = 0;
  long pen_width_ = 1;
  PenPatternConstants pen_pattern_ = KZ_PEN_PATTERN_SOLID;
  BrushStyleConstants brush_style_ = KZ_BRUSH_FILLED;
  long brush_color_ = 0;
  CImage* surface_ = nullptr;
  HDC dc_ = nullptr;
  UniqueMemoryDc owned_dc_;  // the memory device context given to attach
  UniqueRegion clip_region_;
  short x_offsetter_ = 0, y_offsetter_ = 0;
  DrawingTools tools_;  // the pens and brushes drawn with, kept selected in dc_
  DeviceFacts facts_;   // what was learnt about dc_
};

// Makes a detached canvas and queries it for iid; canvas, when given, receives the
// object itself (no extra reference: it lives as long as the returned interface).
HRESULT create_canvas(Module* module, REFIID iid, void** result, CCanvas** canvas = nullptr);

}  // namespace kz
