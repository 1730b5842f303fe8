#include "graphics/factory/image_factory.h"

#include <olectl.h>

#include "graphics/canvas/win32_canvas_internal.h"
#include "graphics/colors/logical_colors.h"
#include "graphics/factory/control_glyphs.h"
#include "graphics/image/image.h"
#include "graphics/image/image_layout.h"
#include "module/unique.h"

namespace kz {

namespace {

// Zero masks mean the usual layout of the depth.
// A script's &HF800 or &HFF00 is a 16-bit Integer, -2048 or -256, which reaches a long as
// 0xFFFFF800 or 0xFFFFFF00: a mask of -32768 to -1 is the 16-bit value the script wrote.
uint32_t mask_as_written(long mask) {
  return mask >= -32768 && mask < 0 ? static_cast<uint32_t>(mask) & 0xFFFF : static_cast<uint32_t>(mask);
}

PixelFormat format_of(short depth, long red, long green, long blue) {
  PixelFormat format = {static_cast<uint8_t>(depth), mask_as_written(red), mask_as_written(green),
                        mask_as_written(blue)};
  if (red || green || blue) return format;
  if (depth == 16) return {16, 0xF800, 0x07E0, 0x001F};
  if (depth == 24 || depth == 32) return {static_cast<uint8_t>(depth), 0xFF0000, 0x00FF00, 0x0000FF};
  return format;
}

// Runs initialise on a new image and hands it out only when that succeeded.
template <class Initialise>
HRESULT make_image(Module* module, IImage** result, Initialise initialise) {
  if (!result) return E_POINTER;
  *result = nullptr;
  Ref<IImage> image;
  CImage* object = nullptr;
  HRESULT hr = create_image(module, IID_IImage, image.put_void(), &object);
  if (FAILED(hr)) return hr;
  hr = object ? initialise(*object) : E_FAIL;
  if (FAILED(hr)) return hr;
  *result = image.detach();
  return S_OK;
}

// Null when canvas is null, is of another kind or yields no context. The context is borrowed: the
// caller must keep the canvas alive while using it.
HDC device_of(IUnknown* canvas) {
  Ref<IWin32CanvasInternal> win32;
  if (!canvas || FAILED(canvas->QueryInterface(__uuidof(IWin32CanvasInternal), win32.put_void()))) return nullptr;
  HDC dc = nullptr;
  win32->get_DC(&dc);
  return dc;
}

// Runs draw on the device context of the image's own canvas.
template <class Draw>
HRESULT draw_into(CImage& image, Draw draw) {
  Ref<ICanvas> canvas;
  HRESULT hr = image.GetCanvas(canvas.put());
  if (FAILED(hr)) return hr;
  // The image's bitmap is selected into this context, so what draw paints here lands in the
  // image's pixels.
  HDC target = device_of(canvas.get());
  return target ? draw(target) : E_FAIL;
}

HRESULT copy_device_bitmap(CImage& image, HBITMAP bitmap, int width, int height) {
  return draw_into(image, [&](HDC target) {
    BitmapDc source(target, bitmap);
    if (!source.ok()) return E_INVALIDARG;  // selected elsewhere, or not a bitmap
    BitBlt(target, 0, 0, width, height, source.get(), 0, 0, SRCCOPY);
    return S_OK;
  });
}

// A picture's size in HIMETRIC units and in pixels of the screen.
struct PictureSize {
  OLE_XSIZE_HIMETRIC x = 0;
  OLE_YSIZE_HIMETRIC y = 0;
  short width = 0;
  short height = 0;
};

bool measure_picture(IPicture* picture, PictureSize* size) {
  if (FAILED(picture->get_Width(&size->x)) || FAILED(picture->get_Height(&size->y))) return false;
  WindowDc screen(nullptr);
  int w = MulDiv(size->x, GetDeviceCaps(screen.get(), LOGPIXELSX), 2540);
  int h = MulDiv(size->y, GetDeviceCaps(screen.get(), LOGPIXELSY), 2540);
  if (w < 1 || h < 1 || w > 0x7FFF || h > 0x7FFF) return false;
  size->width = static_cast<short>(w);
  size->height = static_cast<short>(h);
  return true;
}

// The UIQ colour of each role of a control picture (0x00BBGGRR), as the shell translates it.
uint32_t role_color(Module* module, GlyphRole role) {
  uint32_t logical = KZ_LOGCOLOR_UIQ_WINDOWBACKGROUND;
  switch (role) {
    case GlyphRole::frame: logical = KZ_LOGCOLOR_UIQ_EXTRA1; break;
    case GlyphRole::shaft: logical = KZ_LOGCOLOR_UIQ_EXTRA2; break;
    case GlyphRole::light: logical = KZ_LOGCOLOR_UIQ_EXTRA3; break;
    case GlyphRole::shadow: logical = KZ_LOGCOLOR_UIQ_EXTRA4; break;
    case GlyphRole::face: logical = KZ_LOGCOLOR_UIQ_EXTRA6; break;
    default: break;
  }
  uint32_t rgb = 0;
  translate_color(logical, module->TargetStyle(), &rgb);
  return rgb;
}

// A 24-bit image of the picture, masked with white, or with green where the picture
// itself has white in it.
HRESULT make_built_in_image(Module* module, const Glyph& glyph, IImage** result) {
  constexpr uint32_t kWhite = 0xFFFFFF, kGreen = 0x00FF00;
  uint32_t colors[7] = {};
  bool white_used = false;
  // Slot 0 belongs to none and has to wait for the mask colour, which depends on the other six.
  for (int role = 1; role < 7; ++role) colors[role] = role_color(module, static_cast<GlyphRole>(role));
  for (GlyphRole role : glyph.pixels)
    white_used = white_used || (role != GlyphRole::none && colors[int(role)] == kWhite);
  // A visible white pixel would vanish under a white mask, so a glyph using a role that is now
  // 0xFFFFFF gets green. Both values read the same in either byte order, so one number serves as
  // pixel and as mask.
  const uint32_t mask = white_used ? kGreen : kWhite;
  colors[0] = mask;
  // initialize copies row_length times height bytes, so the rows here must have that same length.
  const uint32_t pitch = row_length(static_cast<uint32_t>(glyph.width), 24);
  std::unique_ptr<uint8_t[]> pixels(new (std::nothrow) uint8_t[pitch * glyph.height]());
  if (!pixels) return E_OUTOFMEMORY;
  for (int y = 0; y < glyph.height; ++y) {
    for (int x = 0; x < glyph.width; ++x) {
      const uint32_t c = colors[int(glyph.at(x, y))];
      uint8_t* p = pixels.get() + y * pitch + x * 3;
      // c holds blue in the highest of its three bytes: 0x00112233 is stored as 11, 22, 33.
      p[0] = uint8_t(c >> 16), p[1] = uint8_t(c >> 8), p[2] = uint8_t(c);  // blue, green, red
    }
  }
  return make_image(module, result, [&](CImage& image) {
    // An empty glyph is 0 by 0 and is refused here with E_INVALIDARG.
    HRESULT hr = image.initialize(0, std::move(pixels), static_cast<short>(glyph.width),
                                  static_cast<short>(glyph.height), {24, 0xFF0000, 0x00FF00, 0x0000FF}, nullptr);
    if (SUCCEEDED(hr)) hr = image.put_TransparentColor(static_cast<long>(mask));
    // The braces pick the uint8_t overload; put_Masked has one for VARIANT_BOOL too.
    if (SUCCEEDED(hr)) hr = image.put_Masked(uint8_t{0xFF});
    return hr;
  });
}

}  // namespace

STDMETHODIMP CImageFactory::CreateImage(short width, short height, short bitDepth, uint8_t, long redMask,
                                        long greenMask, long blueMask, IImage** result) {
  // The image works out its own indexed flag from the depth, so that argument goes unused. With no
  // palette passed on, an 8-bit image takes the screen's colours.
  return make_image(module(), result, [&](CImage& image) {
    return image.initialize(0, nullptr, width, height, format_of(bitDepth, redMask, greenMask, blueMask), nullptr);
  });
}

STDMETHODIMP CImageFactory::CreateCompatibleImage(short width, short height, IUnknown* canvas, IImage** result) {
  HDC device = device_of(canvas);
  if (!device) {
    // make_image is not reached on this path, so result has to be cleared here.
    if (result) *result = nullptr;
    return canvas ? E_FAIL : E_POINTER;
  }
  return make_image(module(), result,
                    [&](CImage& image) { return image.initialize_compatible(0, width, height, device); });
}

STDMETHODIMP CImageFactory::CreateImageFromDevice(HBITMAP deviceBitmap, IImage** result) {
  BITMAP info = {};
  if (!deviceBitmap || !GetObjectW(deviceBitmap, sizeof(info), &info)) {
    if (result) *result = nullptr;
    return E_INVALIDARG;
  }
  // Image sizes are short, so a side of 32768 or more is turned away before the casts could wrap
  // it.
  if (info.bmWidth > 0x7FFF || info.bmHeight > 0x7FFF) return E_INVALIDARG;
  short width = static_cast<short>(info.bmWidth), height = static_cast<short>(info.bmHeight);
  return make_image(module(), result, [&](CImage& image) {
    // The target is 24-bit whatever the bitmap's depth; BitBlt converts the pixels.
    HRESULT hr = image.initialize(0, nullptr, width, height, {24, 0xFF0000, 0x00FF00, 0x0000FF}, nullptr);
    return SUCCEEDED(hr) ? copy_device_bitmap(image, deviceBitmap, width, height) : hr;
  });
}

STDMETHODIMP CImageFactory::LoadPicture(const WCHAR* path, IImage** result) {
  if (!result) return E_POINTER;
  *result = nullptr;
  if (!path) return E_POINTER;
  Ref<IPicture> picture;
  HRESULT hr = OleLoadPicturePath(const_cast<LPOLESTR>(path), nullptr, 0, 0, IID_IPicture, picture.put_void());
  if (FAILED(hr)) return hr;
  PictureSize size;
  if (!measure_picture(picture.get(), &size)) return E_FAIL;
  hr = make_image(module(), result, [&](CImage& image) {
    HRESULT made = image.initialize(0, nullptr, size.width, size.height, {24, 0xFF0000, 0x00FF00, 0x0000FF}, nullptr);
    if (FAILED(made)) return made;
    // HIMETRIC runs upwards: the source rectangle starts at the bottom edge.
    return draw_into(image, [&](HDC target) {
      return picture->Render(target, 0, 0, size.width, size.height, 0, size.y, size.x, -size.y, nullptr);
    });
  });
  return hr;
}

// Built once per identifier with the colours in force then, and kept.
STDMETHODIMP CImageFactory::image(ImageFactoryIdConstants id, IImage** result) {
  if (!result) return E_POINTER;
  *result = nullptr;
  if (id < 0 || id >= IMAGEFACTORY_NUM_IMAGES) return E_FAIL;
  // This refers to the slot itself: a failed build leaves it empty, so the next call tries again.
  Ref<IImage>& cached = built_in_[id];
  if (!cached) {
    HRESULT hr = make_built_in_image(module(), control_glyph(id), cached.put());
    if (FAILED(hr)) return hr;
  }
  // Callers share this one object, so a change to its mask settings shows for all of them.
  return copy_out(cached, result);
}

}  // namespace kz
