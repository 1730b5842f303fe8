#pragma once
// The pixels of an image: a DIB section when Win32 has one for the depth (a plain
// buffer otherwise, always for 2 bits), the transparency settings, the palette of
// 8-bit images and the canvas that draws into it. CImage embeds this core.
#include <windows.h>
#include <cstdint>
#include <memory>

#include "graphics/graphics_implementation.h"
#include "graphics/image/image_internal.h"

namespace kz {

enum class OwnerHold;

class Module;
class CCanvasCore;
class CPalette;

struct PixelFormat {
  uint8_t depth;  // 1, 2, 4, 8, 16, 24 or 32 bits per pixel
  uint32_t red_mask, green_mask, blue_mask;
};

class CImageCore : public IImageInternal, public IImageImplementation {
 public:
  // Makes the pixel store. pixels (pitch x height bytes in this image's layout, rows
  // top first) and palette (256 entries 0x00RRGGBB, for 8 bits) pass to the image.
  HRESULT initialize(long kind, std::unique_ptr<uint8_t[]> pixels, short width, short height,
                     const PixelFormat& format, std::unique_ptr<uint32_t[]> palette);
  // A blank image at the depth of device's pixels.
  HRESULT initialize_compatible(long kind, short width, short height, HDC device);

  // The bitmap to select for drawing: the image's own, or a temporary 24-bit copy
  // (*temporary set) that the caller deletes.
  HBITMAP device_bitmap(bool* temporary) const;
  // While a canvas other than the image's own draws it, the bitmap leaves the own
  // canvas's device context (a bitmap can be selected into only one).
  bool lend_bitmap(const CCanvasCore* borrower);
  void take_back_bitmap();

  short width() const { return width_; }
  short height() const { return height_; }
  uint8_t depth() const { return format_.depth; }
  uint32_t pitch() const { return pitch_; }
  uint8_t* bits() const { return bits_; }
  const PixelFormat& format() const { return format_; }
  bool masked() const { return masked_ != 0; }
  COLORREF transparent_color() const { return static_cast<COLORREF>(transparent_color_); }
  bool has_bitmap() const { return bitmap_ != nullptr; }

  // IImageInternal
  STDMETHODIMP get_Width(short* result) override;
  STDMETHODIMP get_Height(short* result) override;
  STDMETHODIMP get_Masked(uint8_t* result) override;
  STDMETHODIMP put_Masked(uint8_t value) override;
  STDMETHODIMP get_TransparentColor(long* result) override;
  STDMETHODIMP put_TransparentColor(long value) override;
  STDMETHODIMP MakeCompatible(IUnknown* canvas) override;
  STDMETHODIMP Optimize(IUnknown* canvas) override;
  STDMETHODIMP GetCanvas(ICanvas** result) override;
  // The image's one canvas; the first request decides whether it holds the shell
  // (a buffer that the shell itself keeps must not, or the two would keep each other).
  HRESULT canvas(OwnerHold hold, ICanvas** result);
  STDMETHODIMP get_Palette(IPalette** result) override;

  // IImageImplementation
  STDMETHODIMP GetImplementation(void** core) override;

 protected:
  explicit CImageCore(Module* module);
  virtual ~CImageCore();

 private:
  HRESULT make_pixel_store(std::unique_ptr<uint32_t[]> palette);
  HRESULT make_palette(std::unique_ptr<uint32_t[]> entries, RGBQUAD* colors);
  void free_pixel_store();
  void select_into_own_canvas();
  void deselect_from_own_canvas();

  ICanvas* canvas_ = nullptr;
  CCanvasCore* canvas_core_ = nullptr;
  long kind_ = 0;
  short width_ = 0, height_ = 0;
  PixelFormat format_ = {};
  uint8_t indexed_ = 0;
  uint32_t pitch_ = 0;
  uint8_t* bits_ = nullptr;
  std::unique_ptr<uint8_t[]> plain_bits_;  // when there is no DIB section
  uint8_t masked_ = 0;
  long transparent_color_ = 0;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ saved_object_ = nullptr;
  IPalette* palette_ = nullptr;
  CPalette* palette_core_ = nullptr;
  uint8_t optimized_ = 0;
  Module* module_;  // the embedding object holds the module's reference
};

// Makes an empty image and queries it for iid; core receives the raw core.
HRESULT create_image(Module* module, REFIID iid, void** result, CImageCore** core);

}  // namespace kz
