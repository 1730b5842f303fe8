/*
 * Stores an image's pixels and shares them with GDI. initialize checks the request and
 * make_pixel_store then picks a DIB section or a plain buffer, with bits_ pointing at whichever it
 * is. The image's own canvas is made on first request and the bitmap selected into it; a non-null
 * saved_object_ records that. Another canvas uses device_bitmap, between lend_bitmap and
 * take_back_bitmap. MakeCompatible swaps the whole store, so the bitmap must leave the canvas
 * first and go back in afterwards.
 */
#include "graphics/image/image.h"

#include <cstring>
#include <new>

#include "graphics/canvas/canvas.h"
#include "graphics/image/dib_section.h"
#include "graphics/image/image_layout.h"
#include "graphics/image/palette.h"
#include "graphics/image/pixel_conversion.h"
#include "module/module.h"
#include "module/automation.h"
#include "module/unique.h"

namespace kz {

namespace {

constexpr uint64_t kLargestImage = 0x40000000;  // bytes; beyond this a buffer is refused

// Only packed pixels need masks. Other depths pass through with zero masks, and initialize decides
// whether to accept them.
PixelFormat compatible_format(uint8_t depth) {
  switch (depth) {
    case 16: return {16, 0xF800, 0x07E0, 0x001F};
    case 24:
    case 32: return {depth, 0xFF0000, 0x00FF00, 0x0000FF};
    default: return {depth, 0, 0, 0};
  }
}

// An entry 0x00RRGGBB lies in memory as blue, green, red, zero, which is the field order of
// RGBQUAD, so a plain copy converts it.
void to_rgbquads(const uint32_t* entries, RGBQUAD* colors) { std::memcpy(colors, entries, 256 * sizeof(RGBQUAD)); }

void from_rgbquads(const RGBQUAD* colors, uint32_t* entries) { std::memcpy(entries, colors, 256 * sizeof(RGBQUAD)); }

// Copies one bitmap onto another through GDI, which converts the pixels.
void copy_bitmap(HBITMAP from, HBITMAP to, int width, int height) {
  // A bitmap can be selected into only one device context at a time, so both must be free of any
  // other when this runs.
  BitmapDc source(nullptr, from);
  BitmapDc target(nullptr, to);
  BitBlt(target.get(), 0, 0, width, height, source.get(), 0, 0, SRCCOPY);
}

}  // namespace

// GDI does not delete a bitmap that is still selected, so it leaves the canvas before
// free_pixel_store. Callers may hold the canvas longer than the image lives, hence the surface
// pointer set in canvas() is cleared.
CImage::~CImage() {
  if (canvas_) {
    deselect_from_own_canvas();
    canvas_core_->set_surface(nullptr);
    canvas_.reset();
  }
  free_pixel_store();
}

HRESULT CImage::initialize(long kind, std::unique_ptr<uint8_t[]> pixels, short width, short height,
                           const PixelFormat& format, std::unique_ptr<uint32_t[]> palette) {
  if (width < 1 || height < 1 || !is_image_depth(format.depth)) return E_INVALIDARG;
  // The masks split packed pixels only; lower depths are grey or indexed whatever they say.
  if (format.depth >= 16 && !masks_fit_pixel(format.depth, format.red_mask, format.green_mask, format.blue_mask))
    return E_INVALIDARG;
  uint64_t bytes = uint64_t(row_length(width, format.depth)) * uint64_t(height);
  // A 32767 x 32767 image at 32 bits would need about 4 GB and is refused here. Up to this point
  // no field has changed, so a refused call leaves the image as it was.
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
    // One copy suffices because the caller's rows have the same pitch and order as the store.
    std::memcpy(bits_, pixels.get(), static_cast<size_t>(bytes));
    if (bitmap_) GdiFlush();
  }
  return S_OK;
}

HRESULT CImage::initialize_compatible(long kind, short width, short height, HDC device) {
  // Both factors count: 4 planes of 1 bit make depth 4.
  uint8_t depth = static_cast<uint8_t>(GetDeviceCaps(device, BITSPIXEL) * GetDeviceCaps(device, PLANES));
  return initialize(kind, nullptr, width, height, compatible_format(depth), nullptr);
}

// The DIB section (or plain buffer) of the current size and format, replacing any old one.
HRESULT CImage::make_pixel_store(std::unique_ptr<uint32_t[]> palette) {
  RGBQUAD colors[256] = {};
  if (format_.depth == 8) {
    // The palette comes first because it also fills colors, which the DIB section needs at
    // creation.
    HRESULT hr = make_palette(std::move(palette), colors);
    if (FAILED(hr)) return hr;
  } else if (format_.depth < 8) {
    grey_ramp(format_.depth, colors);
  }
  void* bits = nullptr;
  bitmap_.reset(create_dib_section(width_, height_, format_, colors, &bits));
  if (bitmap_) {
    bits_ = static_cast<uint8_t*>(bits);
    return S_OK;
  }
  // Reached for 2-bit images and whenever GDI could not make the section.
  size_t bytes = size_t(pitch_) * size_t(height_);
  if (!plain_bits_.allocate(bytes)) return E_OUTOFMEMORY;
  bits_ = plain_bits_.data();
  return S_OK;
}

// A new 256-entry palette object: the given entries, or the screen's system palette.
HRESULT CImage::make_palette(std::unique_ptr<uint32_t[]> entries, RGBQUAD* colors) {
  if (entries) {
    to_rgbquads(entries.get(), colors);
  } else {
    screen_palette(colors);
  }
  uint32_t table[256];
  from_rgbquads(colors, table);
  Ref<IPalette> palette;
  HRESULT hr = create_object<CPalette>(module(), nullptr, IID_IPalette, palette.put_void());
  if (FAILED(hr)) return hr;
  CPalette* core = self_of<CPalette>(palette.get());
  if (!core || !core->assign(table, 256)) return E_OUTOFMEMORY;
  // The old palette is replaced only once the new one is complete. palette_core_ is a bare pointer
  // that palette_ keeps alive.
  palette_ = std::move(palette);
  palette_core_ = core;
  return S_OK;
}

void CImage::free_pixel_store() {
  converted_.reset();
  bitmap_.reset();
  plain_bits_.reset();
  bits_ = nullptr;
}

HBITMAP CImage::device_bitmap() const {
  if (bitmap_) return bitmap_.get();
  // The table is rebuilt on each call, so a changed palette entry shows up in the comparison
  // inside converted_.
  RGBQUAD colors[256] = {};
  if (format_.depth == 8 && palette_core_) {
    to_rgbquads(palette_core_->entries(), colors);
  } else if (format_.depth < 8) {
    grey_ramp(format_.depth, colors);
  }
  // Only pixels whose address is out can change behind the image's back, and only in pages
  // written since the copy last looked.
  const bool may_have_changed = exposed_ && plain_bits_.written();
  HBITMAP copy =
      const_cast<ConvertedCopy&>(converted_).get(bits_, pitch_, width_, height_, format_, colors, may_have_changed);
  // Writes are forgotten only after get has compared the pixels. If get failed, converted_ is
  // empty and the next call converts anyway.
  if (may_have_changed) const_cast<WatchedStore&>(plain_bits_).forget_writes();
  return copy;
}

HDC CImage::own_canvas_dc(const CCanvas* borrower) const {
  return canvas_core_ && canvas_core_ != borrower && saved_object_ ? canvas_core_->dc() : nullptr;
}

// False means there is nothing to take back. On a loan saved_object_ stays set, since
// take_back_bitmap will restore the selection.
bool CImage::lend_bitmap(const CCanvas* borrower) {
  if (!canvas_core_ || canvas_core_ == borrower || !saved_object_) return false;
  SelectObject(canvas_core_->dc(), saved_object_);
  return true;
}

// Call only after lend_bitmap returned true, which proves that the canvas exists and the bitmap
// was selected there.
void CImage::take_back_bitmap() { SelectObject(canvas_core_->dc(), bitmap_.get()); }

void CImage::select_into_own_canvas() {
  // A second selection would return the bitmap itself and overwrite the original object kept in
  // saved_object_, hence the test.
  if (canvas_core_ && bitmap_ && !saved_object_) saved_object_ = SelectObject(canvas_core_->dc(), bitmap_.get());
}

void CImage::deselect_from_own_canvas() {
  if (canvas_core_ && saved_object_) SelectObject(canvas_core_->dc(), saved_object_);
  saved_object_ = nullptr;
}

STDMETHODIMP CImage::get_Width(short* result) { return value_out(result, width_); }

STDMETHODIMP CImage::get_Height(short* result) { return value_out(result, height_); }

STDMETHODIMP CImage::get_Masked(uint8_t* result) { return value_out(result, masked_); }

STDMETHODIMP CImage::put_Masked(uint8_t value) {
  // Any non-zero value is stored as 0xFF, so 1 reads back as 0xFF.
  masked_ = value ? 0xFF : 0;
  return S_OK;
}

STDMETHODIMP CImage::get_TransparentColor(long* result) { return value_out(result, transparent_color_); }

STDMETHODIMP CImage::put_TransparentColor(long value) {
  transparent_color_ = value;
  return S_OK;
}

STDMETHODIMP CImage::MakeCompatible(IUnknown* canvas) {
  if (!canvas) return E_POINTER;
  Ref<IWin32CanvasInternal> win32;
  if (FAILED(canvas->QueryInterface(__uuidof(IWin32CanvasInternal), win32.put_void()))) return E_FAIL;
  HDC device = nullptr;
  HRESULT hr = win32->get_DC(&device);
  if (FAILED(hr) || !device) return E_FAIL;

  // Fetched before the store is taken apart. For an image with a plain buffer this is the copy
  // owned by converted_, which must therefore last until copy_bitmap is done.
  HBITMAP old_bitmap = device_bitmap();
  // copy_bitmap has to select the old bitmap into a device context of its own.
  deselect_from_own_canvas();
  UniqueBitmap own_bitmap(bitmap_.release());  // out of the canvas now, deleted with the call
  WatchedStore old_plain = std::move(plain_bits_);
  hr = initialize_compatible(kind_, width_, height_, device);
  if (SUCCEEDED(hr) && !bitmap_) hr = E_FAIL;  // a plain buffer is no use on this device
  if (SUCCEEDED(hr) && old_bitmap) copy_bitmap(old_bitmap, bitmap_.get(), width_, height_);
  converted_.reset();  // the image has a bitmap of its own from now on
  // The old store goes with this call, so after a failure bits_ is null and the selection below
  // does nothing. Pixel addresses taken before the call end in either case.
  if (FAILED(hr)) free_pixel_store();
  select_into_own_canvas();
  return hr;
}

STDMETHODIMP CImage::Optimize(IUnknown* canvas) {
  // Only the first success counts: later calls ignore their canvas, while a failed one can be
  // repeated.
  if (optimized_) return S_OK;
  HRESULT hr = MakeCompatible(canvas);
  if (SUCCEEDED(hr)) optimized_ = 0xFF;
  return hr;
}

STDMETHODIMP CImage::GetCanvas(ICanvas** result) { return canvas(OwnerHold::Referenced, result); }

HRESULT CImage::canvas(OwnerHold hold, ICanvas** result) {
  if (!result) return E_POINTER;
  *result = nullptr;
  // hold matters only on the call that makes the canvas; later calls get the same canvas whatever
  // they pass.
  if (!canvas_) {
    UniqueMemoryDc dc(CreateCompatibleDC(nullptr));
    if (!dc) return E_OUTOFMEMORY;
    HRESULT hr = create_canvas(module(), IID_ICanvas, canvas_.put_void(), &canvas_core_);
    if (FAILED(hr)) return hr;
    // The canvas owns a memory device context given to it.
    canvas_core_->attach(module()->slot(ModuleSlot::Shell), hold, dc.release(), 0, 0, width_, height_);
    canvas_core_->set_surface(this);
    // Must follow attach, which gives the canvas the device context to select into.
    select_into_own_canvas();
  }
  return copy_out(canvas_, result);
}

STDMETHODIMP CImage::get_Palette(IPalette** result) {
  HRESULT hr = copy_out(palette_, result);
  // An error from copy_out passes through unchanged; only success without a palette becomes
  // E_FAIL.
  if (SUCCEEDED(hr) && !palette_) return E_FAIL;  // only 8-bit images have one
  return hr;
}

// IImage where it differs from the internal interface.

STDMETHODIMP CImage::get_Masked(VARIANT_BOOL* result) {
  if (!result) return E_POINTER;
  // The stored flag is a byte, 0 or 0xFF, which widened to a VARIANT_BOOL would be 255 instead of
  // VARIANT_TRUE (-1), so to_bool converts it.
  uint8_t flag = 0;
  HRESULT hr = get_Masked(&flag);
  *result = to_bool(flag);
  return hr;
}

STDMETHODIMP CImage::put_Masked(VARIANT_BOOL value) { return put_Masked(to_flag(value)); }
// The cast picks the IUnknown overload; without it this method would call itself without end.
STDMETHODIMP CImage::MakeCompatible(ICanvas* canvas) { return MakeCompatible(static_cast<IUnknown*>(canvas)); }
STDMETHODIMP CImage::Optimize(ICanvas* canvas) { return Optimize(static_cast<IUnknown*>(canvas)); }

HRESULT create_image(Module* module, REFIID iid, void** result, CImage** image) {
  *image = nullptr;
  HRESULT hr = create_object<CImage>(module, nullptr, iid, result);
  // image carries no reference of its own and is valid only while the one in result is held.
  if (SUCCEEDED(hr)) *image = self_of<CImage>(static_cast<IUnknown*>(*result));
  return hr;
}

}  // namespace kz
