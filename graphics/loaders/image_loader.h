#pragma once
// The three picture file loaders: one shape, each with its decoder and its name as the
// source of the errors it reports (to the error information and to the process's
// error reporter).
#include "graphics/loaders/decoded_image.h"
#include "graphics/loaders/image_loader_internal.h"
#include "module/object.h"

namespace kz {

// What every loader does around its decoder: reading the file's bytes and reporting a
// failure. load_into decodes bytes into the caller's sink; load_to_buffers a mapped file
// into new buffers that it hands out (the pixels as new uint8_t[], the palette as new
// uint32_t[256]).
HRESULT load_into(const uint8_t* data, size_t size, const WCHAR* source, loaders::Decoder decode,
                  loaders::ImageSink* sink);
HRESULT load_to_buffers(IMemoryMappedFile* file, const WCHAR* source, loaders::Decoder decode, long* surface,
                        long* width, long* height, long* rowBytes, long* depth, long* redMask, long* greenMask,
                        long* blueMask, long* palette);

template <class Derived>
class ImageLoaderClass : public IImageLoaderInternal,
                         public ObjectBase,
                         public Dispatch<IImageLoader>,
                         public ErrorSupport<IImageLoader>,
                         public ClassInformation<Derived, IImageLoaderInternal> {
 public:
  static constexpr ModuleSlot kSlot = ModuleSlot::None;
  static constexpr InterfaceEntry<Derived> kInterfaces[] = {
      {IID_IUnknown, as<Derived, IImageLoaderInternal>},
      {__uuidof(IImageLoaderInternal), as<Derived, IImageLoaderInternal>},
      {IID_IDispatch, as<Derived, IImageLoader>},
      {IID_IImageLoader, as<Derived, IImageLoader>},
      {IID_ISupportErrorInfo, as<Derived, ISupportErrorInfo>},
      {IID_IClassInformation, as<Derived, IClassInformation>},
  };
  explicit ImageLoaderClass(Module* module) : ObjectBase(module) {}

  // IImageLoaderInternal
  STDMETHODIMP LoadImageInto(const uint8_t* data, size_t size, loaders::ImageSink* sink) override {
    return load_into(data, size, Derived::kSource, Derived::decode, sink);
  }
  // IImageLoader
  STDMETHODIMP LoadImageMapped(IMemoryMappedFile* file, long* surface, long* Width, long* Height, long* rowBytes,
                               long* Depth, long* redMask, long* greenMask, long* blueMask, long* Palette) override {
    return load_to_buffers(file, Derived::kSource, Derived::decode, surface, Width, Height, rowBytes, Depth, redMask,
                           greenMask, blueMask, Palette);
  }
};

class CBmpLoader : public ImageLoaderClass<CBmpLoader> {
 public:
  static constexpr const WCHAR* kSource = L"CBmpLoader";
  static loaders::DecodeResult decode(const uint8_t* data, size_t size, loaders::ImageSink* sink);
  using ImageLoaderClass::ImageLoaderClass;
};

class CRgxLoader : public ImageLoaderClass<CRgxLoader> {
 public:
  static constexpr const WCHAR* kSource = L"CRgxLoader";
  static loaders::DecodeResult decode(const uint8_t* data, size_t size, loaders::ImageSink* sink);
  using ImageLoaderClass::ImageLoaderClass;
};

class CPngLoader : public ImageLoaderClass<CPngLoader> {
 public:
  static constexpr const WCHAR* kSource = L"CPngLoader";
  static loaders::DecodeResult decode(const uint8_t* data, size_t size, loaders::ImageSink* sink);
  using ImageLoaderClass::ImageLoaderClass;
};

}  // namespace kz
