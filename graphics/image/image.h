#pragma once
// The scriptable image: IImage over the embedded core.
#include "graphics/image/image_core.h"
#include "module/automation.h"
#include "module/object.h"

namespace kz {

class CImage : public CImageCore,
               public ObjectBase,
               public Dispatch<IImage>,
               public ErrorSupport<IImage>,
               public ClassInformation<CImage, IImageInternal> {
 public:
  static constexpr ModuleSlot kSlot = ModuleSlot::None;
  static constexpr InterfaceEntry<CImage> kInterfaces[] = {
      {IID_IUnknown, as<CImage, IImageInternal>},
      {__uuidof(IImageInternal), as<CImage, IImageInternal>},
      {__uuidof(IImageImplementation), as<CImage, IImageImplementation>},
      {IID_IDispatch, as<CImage, IImage>},
      {IID_IImage, as<CImage, IImage>},
      {IID_ISupportErrorInfo, as<CImage, ISupportErrorInfo>},
      {IID_IClassInformation, as<CImage, IClassInformation>},
  };
  explicit CImage(Module* module) : CImageCore(module), ObjectBase(module) {}

  // IImage
  STDMETHODIMP get_Width(short* result) override { return CImageCore::get_Width(result); }
  STDMETHODIMP get_Height(short* result) override { return CImageCore::get_Height(result); }
  STDMETHODIMP get_Masked(VARIANT_BOOL* result) override;
  STDMETHODIMP put_Masked(VARIANT_BOOL value) override { return CImageCore::put_Masked(to_flag(value)); }
  STDMETHODIMP get_TransparentColor(long* result) override { return CImageCore::get_TransparentColor(result); }
  STDMETHODIMP put_TransparentColor(long value) override { return CImageCore::put_TransparentColor(value); }
  STDMETHODIMP MakeCompatible(ICanvas* canvas) override { return CImageCore::MakeCompatible(canvas); }
  STDMETHODIMP Optimize(ICanvas* canvas) override { return CImageCore::Optimize(canvas); }
  STDMETHODIMP GetCanvas(ICanvas** result) override { return CImageCore::GetCanvas(result); }
  STDMETHODIMP get_Palette(IPalette** result) override { return CImageCore::get_Palette(result); }
};

}  // namespace kz
