/*
 * Holds an image's pixels in a DIB section, or in plain memory when no section can be made, and
 * lets a canvas draw on them. Initialization checks the size, then make_pixel_store builds the
 * storage and, for 8-bit images, the palette; MakeCompatible runs the same path again for a
 * device's depth and copies the old picture across. The bitmap is selected into the image's own
 * canvas whenever both exist, with saved_object_ marking that state. GDI allows a bitmap in one
 * device context at a time and won't delete a selected one, so it must be deselected before it is
 * lent or freed.
 */
#include "graphics/image/image_core.h"

#include <cstring>
#include <new>

#include "graphics/canvas/canvas_core.h"
#include "graphics/image/dib_section.h"
#include "graphics/image/image_layout.h"
#include "graphics/image/palette.h"
#include "graphics/image/pixel_conversion.h"
#include "module/module.h"
#include "module/object.h"

namespace kz {

namespace {

constexpr uint64_t kLargestImage = 0x40000000;  // bytes; beyond this a buffer is refused

// Gives the pixel layout for a device's depth: 5-6-5 at 16 bits, one byte per channel at 24 and
// 32. Depths of 8 and below get zero masks because their pixels are table indices.
PixelFormat compatible_format(uint8_t depth) {
  switch (depth) {
    case 16: return {16, 0xF800, 0x07E0, 0x001F};
    case 24: case 32: return {depth, 0xFF0000, 0x00FF00, 0x0000FF};
    default: return {depth, 0, 0, 0};
  }
}

// A plain copy works because a little-endian 0x00RRGGBB has the byte order of RGBQUAD: 0x00FF8000
// is stored as 00 80 FF 00, which reads as blue 0, green 128, red 255. Both arrays must hold 256
// entries.
void to_rgbquads(const uint32_t* entries, RGBQUAD* colors) { std::memcpy(colors, entries, 256 * sizeof(RGBQUAD)); }

void from_rgbquads(const RGBQUAD* colors, uint32_t* entries) { std::memcpy(entries, colors, 256 * sizeof(RGBQUAD)); }

// Copies one bitmap onto another through GDI, which converts the pixels.
void copy_bitmap(HBITMAP from, HBITMAP to, int width, int height) {
  HDC source = CreateCompatibleDC(nullptr);
  HDC target = CreateCompatibleDC(nullptr);
  HGDIOBJ old_source = SelectObject(source, from);
  HGDIOBJ old_target = SelectObject(target, to);
  BitBlt(target, 0, 0, width, height, source, 0, 0, SRCCOPY);
  // The former objects go back first, so that neither bitmap is still selected when the contexts
  // are deleted and the caller can delete or reselect them.
  SelectObject(source, old_source);
  SelectObject(target, old_target);
  DeleteDC(source);
  DeleteDC(target);
}

}  // namespace

CImageCore::CImageCore(Module* module) : module_(module) {}

CImageCore::~CImageCore() {
  // Others may still hold the canvas after this release, so it is told that its surface is gone.
  // The bitmap leaves the canvas first, or DeleteObject would fail on it.
  if (canvas_) {
    deselect_from_own_canvas();
    canvas_core_->set_surface(nullptr);
    canvas_->Release();
  }
  free_pixel_store();
  if (palette_) palette_->Release();
}

// A given pixel buffer must already have this image's row layout, padding included, and hold
// height rows. Bad sizes and depths are refused before any field changes. A null palette gives an
// 8-bit image the system colours.
HRESULT CImageCore::initialize(long kind, std::unique_ptr<uint8_t[]> pixels, short width, short height,
                               const PixelFormat& format, std::unique_ptr<uint32_t[]> palette) {
  if (width < 1 || height < 1 || !is_image_depth(format.depth)) return E_INVALIDARG;
  // Worked out in 64 bits because short sides can still be large: 32767 x 32767 at 32 bits is
  // about 4.29e9 bytes, well over the limit.
  uint64_t bytes = uint64_t(row_length(width, format.depth)) * uint64_t(height);
  if (bytes > kLargestImage) return E_OUTOFMEMORY;
  kind_ = kind;
  width_ = width;
  height_ = height;
  format_ = format;
  indexed_ = format.depth == 8 ? 0xFF : 0;
  pitch_ = row_length(width, format.depth);
  HRESULT hr = make_pixel_store(std::move(palette));
  if (FAILED(hr)) return hr;
  if (pixels) {
    std::memcpy(bits_, pixels.get(), static_cast<size_t>(bytes));
    if (bitmap_) GdiFlush();
  }
  return S_OK;
}

HRESULT CImageCore::initialize_compatible(long kind, short width, short height, HDC device) {
  // Depth is bits per plane times planes, so 4 planes of 1 bit count as 4.
  uint8_t depth = static_cast<uint8_t>(GetDeviceCaps(device, BITSPIXEL) * GetDeviceCaps(device, PLANES));
  return initialize(kind, nullptr, width, height, compatible_format(depth), nullptr);
}

// The DIB section (or plain buffer) of the current size and format, replacing any old one.
HRESULT CImageCore::make_pixel_store(std::unique_ptr<uint32_t[]> palette) {
  RGBQUAD colors[256] = {};
  if (format_.depth == 8) {
    HRESULT hr = make_palette(std::move(palette), colors);
    if (FAILED(hr)) return hr;
  } else if (format_.depth < 8) {
    grey_ramp(format_.depth, colors);
  }
  void* bits = nullptr;
  // This overwrites bitmap_ without deleting it, so a caller that replaces the storage must take
  // the old handle away first, as MakeCompatible does.
  bitmap_ = create_dib_section(width_, height_, format_, colors, &bits);
  if (bitmap_) {
    bits_ = static_cast<uint8_t*>(bits);
    return S_OK;
  }
  size_t bytes = size_t(pitch_) * size_t(height_);
  // The trailing parentheses zero the buffer, so an image created without pixels has defined
  // contents.
  plain_bits_.reset(new (std::nothrow) uint8_t[bytes]());
  bits_ = plain_bits_.get();
  return bits_ ? S_OK : E_OUTOFMEMORY;
}

// A new 256-entry palette object: the given entries, or the screen's system palette.
HRESULT CImageCore::make_palette(std::unique_ptr<uint32_t[]> entries, RGBQUAD* colors) {
  if (entries) {
    to_rgbquads(entries.get(), colors);
  } else {
    screen_palette(colors);
  }
  uint32_t table[256];
  from_rgbquads(colors, table);
  IPalette* palette = nullptr;
  // A fresh object is made instead of changing the old one, so whoever got the old palette from
  // get_Palette keeps its colours. The old one is released only once the new one is filled; a
  // failure leaves it in place.
  HRESULT hr = create_object<CPalette>(module_, nullptr, IID_IPalette, reinterpret_cast<void**>(&palette));
  if (FAILED(hr)) return hr;
  CPalette* core = static_cast<CPalette*>(internal_of<IPaletteInternal>(palette));
  if (!core || !core->assign(table, 256)) {
    palette->Release();
    return E_OUTOFMEMORY;
  }
  if (palette_) palette_->Release();
  palette_ = palette;
  // The same object as palette_, kept without a reference of its own; the two must change
  // together.
  palette_core_ = core;
  return S_OK;
}

void CImageCore::free_pixel_store() {
  if (bitmap_) DeleteObject(bitmap_);
  bitmap_ = nullptr;
  plain_bits_.reset();
  bits_ = nullptr;
}

// Gives a bitmap GDI can read, converting plain storage to 24 bits on demand. When temporary comes
// back true the caller owns the result, which may be null.
HBITMAP CImageCore::device_bitmap(bool* temporary) const {
  *temporary = !bitmap_;
  if (bitmap_) return bitmap_;
  RGBQUAD colors[256] = {};
  if (format_.depth == 8 && palette_core_) {
    to_rgbquads(palette_core_->entries(), colors);
  } else if (format_.depth < 8) {
    grey_ramp(format_.depth, colors);
  }
  return convert_to_24bit(bits_, pitch_, width_, height_, format_, colors);
}

// Takes the bitmap out of the image's own canvas so that another canvas can select it. True means
// it was taken out and take_back_bitmap must follow; false means there was nothing to undo,
// including when the borrower is that very canvas.
bool CImageCore::lend_bitmap(const CCanvasCore* borrower) {
  if (!canvas_core_ || canvas_core_ == borrower || !saved_object_) return false;
  SelectObject(canvas_core_->dc(), saved_object_);
  return true;
}

void CImageCore::take_back_bitmap() { SelectObject(canvas_core_->dc(), bitmap_); }

void CImageCore::select_into_own_canvas() {
  // The saved_object_ test keeps a second call from saving the image's own bitmap as the object to
  // restore.
  if (canvas_core_ && bitmap_ && !saved_object_) saved_object_ = SelectObject(canvas_core_->dc(), bitmap_);
}

void CImageCore::deselect_from_own_canvas() {
  if (canvas_core_ && saved_object_) SelectObject(canvas_core_->dc(), saved_object_);
  saved_object_ = nullptr;
}

STDMETHODIMP CImageCore::get_Width(short* result) {
  if (!result) return E_POINTER;
  *result = width_;
  return S_OK;
}

STDMETHODIMP CImageCore::get_Height(short* result) {
  if (!result) return E_POINTER;
  *result = height_;
  return S_OK;
}

STDMETHODIMP CImageCore::get_Masked(uint8_t* result) {
  if (!result) return E_POINTER;
  *result = masked_;
  return S_OK;
}

STDMETHODIMP CImageCore::put_Masked(uint8_t value) {
  masked_ = value ? 0xFF : 0;
  return S_OK;
}

STDMETHODIMP CImageCore::get_TransparentColor(long* result) {
  if (!result) return E_POINTER;
  *result = transparent_color_;
  return S_OK;
}

STDMETHODIMP CImageCore::put_TransparentColor(long value) {
  transparent_color_ = value;
  return S_OK;
}

STDMETHODIMP CImageCore::MakeCompatible(IUnknown* canvas) {
  if (!canvas) return E_POINTER;
  IWin32CanvasInternal* win32 = nullptr;
  if (FAILED(canvas->QueryInterface(__uuidof(IWin32CanvasInternal), reinterpret_cast<void**>(&win32)))) {
    return E_FAIL;
  }
  HDC device = nullptr;
  HRESULT hr = win32->get_DC(&device);
  win32->Release();
  if (FAILED(hr) || !device) return E_FAIL;

  bool temporary = false;
  // The old picture is captured before initialize_compatible changes the format and palette that
  // describe it.
  HBITMAP old_bitmap = device_bitmap(&temporary);
  deselect_from_own_canvas();
  HBITMAP own_bitmap = bitmap_;
  std::unique_ptr<uint8_t[]> old_plain = std::move(plain_bits_);
  // Cleared so that the test after initialization sees only a newly made section, not the old
  // handle.
  bitmap_ = nullptr;
  hr = initialize_compatible(kind_, width_, height_, device);
  if (SUCCEEDED(hr) && !bitmap_) hr = E_FAIL;  // a plain buffer is no use on this device
  if (SUCCEEDED(hr) && old_bitmap) copy_bitmap(old_bitmap, bitmap_, width_, height_);
  // A converted copy differs from own_bitmap and is deleted here; when both are the same handle,
  // only the next line deletes it.
  if (old_bitmap && old_bitmap != own_bitmap) DeleteObject(old_bitmap);
  if (own_bitmap) DeleteObject(own_bitmap);
  // Also clears bits_, which could otherwise still point into the storage just given up.
  if (FAILED(hr)) free_pixel_store();
  select_into_own_canvas();
  return hr;
}

STDMETHODIMP CImageCore::Optimize(IUnknown* canvas) {
  // The conversion is done once; a failed attempt leaves the flag unset, so a later call tries
  // again.
  if (optimized_) return S_OK;
  HRESULT hr = MakeCompatible(canvas);
  if (SUCCEEDED(hr)) optimized_ = 0xFF;
  return hr;
}

STDMETHODIMP CImageCore::GetCanvas(ICanvas** result) { return canvas(OwnerHold::Referenced, result); }

// The canvas is made on first request and reused afterwards, so hold matters only on the call that
// creates it. The image keeps one reference and each caller gets another.
HRESULT CImageCore::canvas(OwnerHold hold, ICanvas** result) {
  if (!result) return E_POINTER;
  *result = nullptr;
  if (!canvas_) {
    HDC dc = CreateCompatibleDC(nullptr);
    if (!dc) return E_OUTOFMEMORY;
    HRESULT hr = create_canvas(module_, IID_ICanvas, reinterpret_cast<void**>(&canvas_), &canvas_core_);
    if (FAILED(hr)) {
      DeleteDC(dc);
      return hr;
    }
    canvas_core_->attach(module_->slot(ModuleSlot::Shell), hold, dc, 0, 0, width_, height_);
    canvas_core_->set_surface(this);
    // Must follow attach, since the bitmap is selected into the canvas's device context.
    select_into_own_canvas();
  }
  canvas_->AddRef();
  *result = canvas_;
  return S_OK;
}

STDMETHODIMP CImageCore::get_Palette(IPalette** result) {
  if (!result) return E_POINTER;
  *result = palette_;
  if (!palette_) return E_FAIL;  // only 8-bit images have one
  palette_->AddRef();
  return S_OK;
}

STDMETHODIMP CImageCore::GetImplementation(void** core) {
  // Hands out the bare object pointer without adding a reference, so it is good only while the
  // caller holds the image some other way.
  if (!core) return E_POINTER;
  *core = this;
  return S_OK;
}

}  // namespace kz
