#pragma once
// The scriptable image: the pixels of an image, a DIB section when Win32 has one for
// the depth (a plain buffer otherwise, always for 2 bits), the transparency settings,
// the palette of 8-bit images and the canvas that draws into it. One object answers
// the internal interfaces and IImage.
#include <windows.h>
#include <cstdint>
#include <memory>

#include "graphics/image/converted_copy.h"
#include "graphics/image/image_internal.h"
#include "graphics/image/pixel_format.h"
#include "graphics/image/watched_store.h"
#include "module/object.h"
#include "module/ref.h"
#include "module/unique.h"

namespace kz {

enum class OwnerHold;

class CCanvas;
class CPalette;

class CImage : public IImageInternal,
               public ObjectBase,
               public Dispatch<IImage>,
               public ErrorSupport<IImage>,
               public ClassInformation<CImage, IImageInternal> {
 public:
  static constexpr ModuleSlot kSlot = ModuleSlot::None;
  static constexpr InterfaceEntry<CImage> kInterfaces[] = {
      {IID_IUnknown, as<CImage, IImageInternal>},
      {__uuidof(IImageInternal), as<CImage, IImageInternal>},
      {IID_IDispatch, as<CImage, IImage>},
      {IID_IImage, as<CImage, IImage>},
      {IID_ISupportErrorInfo, as<CImage, ISupportErrorInfo>},
      {IID_IClassInformation, as<CImage, IClassInformation>},
  };
  explicit CImage(Module* module) : ObjectBase(module) {}
  ~CImage() override;

  // Makes the pixel store. pixels (pitch x height bytes in this image's layout, rows
  // top first) and palette (256 entries 0x00RRGGBB, for 8 bits) pass to the image.
  HRESULT initialize(long kind, std::unique_ptr<uint8_t[]> pixels, short width, short height, const PixelFormat& format,
                     std::unique_ptr<uint32_t[]> palette);
  // A blank image at the depth of device's pixels.
  HRESULT initialize_compatible(long kind, short width, short height, HDC device);

  // The bitmap to select for drawing: the image's own, or for an image without one
  // (2 bits) its 24-bit copy, made again only when the pixels or colours have changed
  // since the last call. Either belongs to the image; null when no copy can be made.
  HBITMAP device_bitmap() const;
  // While a canvas other than the image's own draws it, the bitmap leaves the own
  // canvas's device context (a bitmap can be selected into only one).
  // The device context of the image's own canvas while its bitmap is selected there, for
  // another canvas to copy from as it is; null otherwise.
  HDC own_canvas_dc(const CCanvas* borrower) const;
  bool lend_bitmap(const CCanvas* borrower);
  void take_back_bitmap();

  short width() const { return width_; }
  short height() const { return height_; }
  uint8_t depth() const { return format_.depth; }
  uint32_t pitch() const { return pitch_; }
  uint8_t* bits() const { return bits_; }
  // The pixel address leaves the module (the canvas's GetSurface): from now on anyone may
  // write the pixels, and the 24-bit copy checks them before each use where a page of them
  // was written.
  uint8_t* expose_bits() {
    exposed_ = true;
    return bits_;
  }
  const PixelFormat& format() const { return format_; }
  bool masked() const { return masked_ != 0; }
  COLORREF transparent_color() const { return static_cast<COLORREF>(transparent_color_); }

  // IImageInternal and IImage: one method answers both where they agree.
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

  // IImage where it differs: automation Booleans, canvases as ICanvas.
  STDMETHODIMP get_Masked(VARIANT_BOOL* result) override;
  STDMETHODIMP put_Masked(VARIANT_BOOL value) override;
  STDMETHODIMP MakeCompatible(ICanvas* canvas) override;
  STDMETHODIMP Optimize(ICanvas* canvas) override;

 private:
  HRESULT make_pixel_store(std::unique_ptr<uint32_t[]> palette);
  HRESULT make_palette(std::unique_ptr<uint32_t[]> entries, RGBQUAD* colors);
  void free_pixel_store();
  void select_into_own_canvas();
  void deselect_from_own_canvas();

  Ref<ICanvas> canvas_;
  CCanvas* canvas_core_ = nullptr;
  long kind_ = 0;
  short width_ = 0, height_ = 0;
  PixelFormat format_ = {};
  uint8_t indexed_ = 0;
  uint32_t pitch_ = 0;
  uint8_t* bits_ = nullptr;
  WatchedStore plain_bits_;  // when there is no DIB section
  uint8_t masked_ = 0;
  long transparent_color_ = 0;
  UniqueBitmap bitmap_;
  HGDIOBJ saved_object_ = nullptr;
  Ref<IPalette> palette_;
  CPalette* palette_core_ = nullptr;
  uint8_t optimized_ = 0;
  ConvertedCopy converted_;  // the 24-bit copy of an image without a bitmap of its own
  bool exposed_ = false;
};

// Makes an empty image and queries it for iid; image receives the object itself.
HRESULT create_image(Module* module, REFIID iid, void** result, CImage** image);

}  // namespace kz
