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
  Ref<IWin32CanvasInternal> win32;
  if (!canvas || FAILED(canvas->QueryInterface(__uuidof(IWin32CanvasInternal), win32.put_void()))) {
    return E_INVALIDARG;  // not a canvas of this module
  }
  win32->get_xOffsetter(&shift->x_offsetter);
  win32->get_yOffsetter(&shift->y_offsetter);
  canvas->get_XOffset(&shift->x_offset);
  canvas->get_YOffset(&shift->y_offset);
  return S_OK;
}

HRESULT take_shift_and_clip(ICanvas* temp, ICanvas* paint) {
  Shift shift;
  HRESULT hr = shift_of(paint, &shift);
  Ref<IWin32CanvasInternal> win32;
  if (SUCCEEDED(hr)) hr = temp->QueryInterface(__uuidof(IWin32CanvasInternal), win32.put_void());
  if (FAILED(hr)) return hr;
  win32->put_xOffsetter(shift.x_offsetter);
  win32->put_yOffsetter(shift.y_offsetter);
  temp->put_XOffset(shift.x_offset);
  temp->put_YOffset(shift.y_offset);
  short x = 0, y = 0, w = 0, h = 0;
  paint->GetClipRect(&x, &y, &w, &h);
  return temp->SetClipRect(x, y, w, h);
}

}  // namespace

TempBuffer::~TempBuffer() { reset(); }

// The canvas goes before the image it draws on.
void TempBuffer::reset() {
  canvas_.reset();
  image_.reset();
  width_ = height_ = 0;
}

HRESULT TempBuffer::grow(Module* module, ICanvas* paint, short width, short height) {
  reset();
  Ref<IImageFactoryInternal> factory;
  HRESULT hr = module->ImageFactory(__uuidof(IImageFactoryInternal), factory.put_void());
  if (FAILED(hr)) return hr;
  hr = factory->CreateCompatibleImage(width, height, paint, image_.put());
  CImage* core = SUCCEEDED(hr) ? self_of<CImage>(image_.get()) : nullptr;
  // The shell keeps the buffer, so its canvas must not keep the shell.
  if (SUCCEEDED(hr)) hr = core ? core->canvas(OwnerHold::NotReferenced, canvas_.put()) : E_FAIL;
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
  hr = take_shift_and_clip(canvas_.get(), paint);
  if (FAILED(hr)) return hr;
  return copy_out(canvas_, temp);
}

HRESULT TempBuffer::copy_back(ICanvas* paint, ICanvas* temp, short left, short top, short width, short height) {
  if (!paint || !temp) return E_POINTER;
  if (canvas_ != temp) return E_INVALIDARG;  // only the shell's own buffer is copied back
  Shift shift;
  HRESULT hr = shift_of(temp, &shift);
  if (FAILED(hr)) return hr;
  // The paint canvas applies its own shift and clip; the source is where the buffer
  // drew the same point.
  return paint->DrawImage(left, top, width, height, image_.get(), static_cast<short>(shift.x() + left),
                          static_cast<short>(shift.y() + top), KZ_ROP_COPY);
}

}  // namespace kz
