/*
 * Declares a purely abstract COM interface and binds its interface id to the type, so that
 * __uuidof can name it. CCanvas implements it, and where a signature matches ICanvas2 one override
 * answers both. The drawing calls carry no colour, pen, brush or font, so a caller sets those
 * through the put_ methods first. Results come back through the out pointers, while the HRESULT
 * tells success or failure.
 */
#pragma once
// The canvas operations as the module's own classes call them: plain values,
// HostString texts and image pointers of any interface.
#include <windows.h>

#include "kzcore.h"

namespace kz {

// The order of the methods is the vtable layout, so inserting or moving one breaks callers that
// are not rebuilt with it. CCanvas has several IUnknown bases and answers IID_IUnknown through
// this one, which makes this pointer its COM identity.
struct ICanvasInternal : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE get_Left(short* result) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Left(short value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Top(short* result) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Top(short value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Width(short* result) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Width(short value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Height(short* result) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Height(short value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_XOffset(short* result) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_XOffset(short value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_YOffset(short* result) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_YOffset(short value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Palette(IPalette** result) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_PenColor(long* result) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_PenColor(long value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_PenWidth(long* result) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_PenWidth(long value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_PenPattern(PenPatternConstants* result) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_PenPattern(PenPatternConstants value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_BrushColor(long* result) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_BrushColor(long value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_BrushStyle(BrushStyleConstants* result) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_BrushStyle(BrushStyleConstants value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_CurrentFont(long* result) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_CurrentFont(long value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Pixel(short x, short y, long* result) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Pixel(short x, short y, long value) = 0;
  // IUnknown lets a caller pass an image by whichever interface it holds. CCanvas also has the
  // ICanvas2 overload taking IImage, and the static type of the argument decides which of the two
  // is called.
  virtual HRESULT STDMETHODCALLTYPE DrawImage(short x, short y, short w, short h, IUnknown* source, short xSrc,
                                              short ySrc, RasterOpConstants rasterOp) = 0;
  virtual HRESULT STDMETHODCALLTYPE DrawLine(short x1, short y1, short x2, short y2) = 0;
  // The fixed coordinate comes first, here y and in DrawVerticalLine x; swapped arguments still
  // compile because all three are short.
  virtual HRESULT STDMETHODCALLTYPE DrawHorizontalLine(short y, short x1, short x2) = 0;
  virtual HRESULT STDMETHODCALLTYPE DrawVerticalLine(short x, short y1, short y2) = 0;
  virtual HRESULT STDMETHODCALLTYPE DrawEllipse(short x, short y, short w, short h) = 0;
  // Coordinates are 16 bits wide: a caller that passes x + w with 30000 and 10000 has 40000
  // narrowed to -25536.
  virtual HRESULT STDMETHODCALLTYPE DrawRectangle(short x, short y, short w, short h) = 0;
  virtual HRESULT STDMETHODCALLTYPE Erase() = 0;
  // The source point comes before the destination, the reverse of DrawImage.
  virtual HRESULT STDMETHODCALLTYPE Blit(short xSrc, short ySrc, short xDst, short yDst, short w, short h) = 0;
  virtual HRESULT STDMETHODCALLTYPE DrawRoundRectangle(short x, short y, short w, short h, short d) = 0;
  virtual HRESULT STDMETHODCALLTYPE DrawTriangle(short x0, short y0, short x1, short y1, short x2, short y2) = 0;
  // windows.h normally defines DrawText as a macro for DrawTextA or DrawTextW, which renames this
  // member too, so implementers and callers must see the same macro state.
  virtual HRESULT STDMETHODCALLTYPE DrawText(short x, short y, HostString* string) = 0;
  virtual HRESULT STDMETHODCALLTYPE DrawTextRange(short x, short y, HostString* string, long offset, long length) = 0;
  virtual HRESULT STDMETHODCALLTYPE DrawTextWrapped(short x, short y, short w, short h,
                                                    HorizontalJustificationConstants hJustification,
                                                    VerticalJustificationConstants vJustification,
                                                    HostString* string) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetClipRect(short* x, short* y, short* w, short* h) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetClipRect(short x, short y, short w, short h) = 0;
  virtual HRESULT STDMETHODCALLTYPE IntersectClipRect(short x, short y, short w, short h) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetSurface(long* result) = 0;
  virtual HRESULT STDMETHODCALLTYPE ReleaseSurface() = 0;
  virtual HRESULT STDMETHODCALLTYPE get_SurfacePitch(long* result) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_SurfaceDepth(long* result) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_SurfaceRedMask(long* result) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_SurfaceGreenMask(long* result) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_SurfaceBlueMask(long* result) = 0;
  virtual HRESULT STDMETHODCALLTYPE Reset() = 0;
  virtual HRESULT STDMETHODCALLTYPE InvertRectangle(short x, short y, short w, short h) = 0;
  virtual HRESULT STDMETHODCALLTYPE DrawScaledImage(short x, short y, short w, short h, IUnknown* source, short xSrc,
                                                    short ySrc, short srcWidth, short srcHeight,
                                                    RasterOpConstants rasterOp) = 0;
};

}  // namespace kz

// Stays outside namespace kz because the macro specialises templates declared at global scope.
// CCanvas lists this id in kInterfaces through __uuidof.
__CRT_UUID_DECL(kz::ICanvasInternal, 0xAA839C5F, 0xE792, 0x474D, 0xAB, 0x26, 0xBA, 0x7C, 0xB2, 0x4E, 0xC5, 0x31)
