#include "shell/shell/temp_buffer.h"

#include "graphics/canvas/canvas.h"
#include "graphics/factory/image_factory_internal.h"
#include "graphics/image/image.h"
#include "module/module.h"

namespace kz {

namespace {

// How a canvas shifts drawing: the offsets that scripts set and the module's offsetters.
struct Shift {
  short x_offset = 0, y_offset = 0, x_offsetter = 0, y_offsetter = 0;
  short x() const { return static_cast<short>(x_offset + x_offsetter); }
  short y() const { return static_cast<short>(y_offset + y_offsetter); }
};

HRESULT shift_of(ICanvas* canvas, Shift* shift) {
  IWin32CanvasInternal* win32 = nullptr;
  if (!canvas || FAILED(canvas->QueryInterface(__uuidof(IWin32CanvasInternal), reinterpret_cast<void**>(&win32)))) {
    return E_INVALIDARG;  // not a canvas of this module
  }
  win32->get_xOffsetter(&shift->x_offsetter);
  win32->get_yOffsetter(&shift->y_offsetter);
  win32->Release();
  canvas->get_XOffset(&shift->x_offset);
  canvas->get_YOffset(&shift->y_offset);
  return S_OK;
}

HRESULT take_shift_and_clip(ICanvas* temp, ICanvas* paint) {
  Shift shift;
  HRESULT hr = shift_of(paint, &shift);
  IWin32CanvasInternal* win32 = nullptr;
  if (SUCCEEDED(hr)) hr = temp->QueryInterface(__uuidof(IWin32CanvasInternal), reinterpret_cast<void**>(&win32));
  if (FAILED(hr)) return hr;
  win32->put_xOffsetter(shift.x_offsetter);
  win32->put_yOffsetter(shift.y_offsetter);
  win32->Release();
  temp->put_XOffset(shift.x_offset);
  temp->put_YOffset(shift.y_offset);
  short x = 0, y = 0, w = 0, h = 0;
  paint->GetClipRect(&x, &y, &w, &h);
  return temp->SetClipRect(x, y, w, h);
}

}  // namespace

TempBuffer::~TempBuffer() { reset(); }

void TempBuffer::reset() {
  if (canvas_) canvas_->Release();
  if (image_) image_->Release();
  canvas_ = nullptr;
  image_ = nullptr;
  width_ = height_ = 0;
}

HRESULT TempBuffer::grow(Module* module, ICanvas* paint, short width, short height) {
  reset();
  IImageFactoryInternal* factory = nullptr;
  HRESULT hr = module->ImageFactory(__uuidof(IImageFactoryInternal), reinterpret_cast<void**>(&factory));
  if (FAILED(hr)) return hr;
  hr = factory->CreateCompatibleImage(width, height, paint, &image_);
  factory->Release();
  CImage* core = SUCCEEDED(hr) ? core_of<CImage, IImageImplementation>(image_) : nullptr;
  // The shell keeps the buffer, so its canvas must not keep the shell.
  if (SUCCEEDED(hr)) hr = core ? core->canvas(OwnerHold::NotReferenced, &canvas_) : E_FAIL;
  if (FAILED(hr)) {
    reset();
    return hr;
  }
  width_ = width;
  height_ = height;
  return S_OK;
}

HRESULT TempBuffer::canvas_for(Module* module, ICanvas* paint, ICanvas** temp) {
  if (!temp) return E_POINTER;
  *temp = nullptr;
  Shift probe;
  HRESULT hr = shift_of(paint, &probe);
  if (FAILED(hr)) return paint ? hr : E_POINTER;
  short width = 0, height = 0;
  paint->get_Width(&width);
  paint->get_Height(&height);
  if (width > width_ || height > height_) {
    hr = grow(module, paint, width > width_ ? width : width_, height > height_ ? height : height_);
    if (FAILED(hr)) return hr;
  }
  hr = take_shift_and_clip(canvas_, paint);
  if (FAILED(hr)) return hr;
  canvas_->AddRef();
  *temp = canvas_;
  return S_OK;
}

HRESULT TempBuffer::copy_back(ICanvas* paint, ICanvas* temp, short left, short top, short width, short height) {
  if (!paint || !temp) return E_POINTER;
  if (temp != canvas_) return E_INVALIDARG;  // only the shell's own buffer is copied back
  Shift shift;
  HRESULT hr = shift_of(temp, &shift);
  if (FAILED(hr)) return hr;
  // The paint canvas applies its own shift and clip; the source is where the buffer
  // drew the same point.
  return paint->DrawImage(left, top, width, height, image_, static_cast<short>(shift.x() + left),
                          static_cast<short>(shift.y() + top), KZ_ROP_COPY);
}

}  // namespace kz
