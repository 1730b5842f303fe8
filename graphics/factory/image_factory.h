/*
 * Declares one object that serves both the module's internal callers and automation clients. The
 * two interfaces declare the same method for built-in images, so a single override answers both.
 * The other creation methods are reached through the internal interface alone, and the only state
 * kept here is the cache of built-in images.
 */
#pragma once
// The module's one image factory: blank images, images of device bitmaps and the
// built-in control images.
#include "graphics/factory/image_factory_internal.h"
#include "module/object.h"
#include "module/ref.h"

namespace kz {

class CImageFactory : public IImageFactoryInternal,
                      public ObjectBase,
                      public Dispatch<IImageFactory>,
                      public ErrorSupport<IImageFactory>,
                      public ClassInformation<CImageFactory, IImageFactoryInternal> {
 public:
  static constexpr ModuleSlot kSlot = ModuleSlot::ImageFactory;
  // IUnknown and the internal interface give the same pointer, which keeps the object's COM
  // identity stable; IDispatch goes to the scriptable side.
  static constexpr InterfaceEntry<CImageFactory> kInterfaces[] = {
      {IID_IUnknown, as<CImageFactory, IImageFactoryInternal>},
      {__uuidof(IImageFactoryInternal), as<CImageFactory, IImageFactoryInternal>},
      {IID_IDispatch, as<CImageFactory, IImageFactory>},
      {IID_IImageFactory, as<CImageFactory, IImageFactory>},
      {IID_ISupportErrorInfo, as<CImageFactory, ISupportErrorInfo>},
      {IID_IClassInformation, as<CImageFactory, IClassInformation>},
  };
  explicit CImageFactory(Module* module) : ObjectBase(module) {}

  // IImageFactoryInternal
  STDMETHODIMP CreateImage(short width, short height, short bitDepth, uint8_t indexed, long redMask, long greenMask,
                           long blueMask, IImage** result) override;
  STDMETHODIMP CreateCompatibleImage(short width, short height, IUnknown* canvas, IImage** result) override;
  STDMETHODIMP CreateImageFromDevice(HBITMAP deviceBitmap, IImage** result) override;
  STDMETHODIMP LoadPicture(const WCHAR* path, IImage** result) override;
  // IImageFactoryInternal and IImageFactory
  STDMETHODIMP image(ImageFactoryIdConstants id, IImage** result) override;

 private:
  // Indexed by identifier; a slot is empty until its image is first asked for.
  Ref<IImage> built_in_[IMAGEFACTORY_NUM_IMAGES];
};

}  // namespace kz
