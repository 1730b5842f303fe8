#include "graphics/loaders/picture_file.h"

#include <memory>

#include "graphics/image/image.h"
#include "graphics/image/image_layout.h"
#include "graphics/loaders/image_loader.h"
#include "module/ref.h"

namespace kz {

namespace {

enum class Format { none, bmp, rgx, png };

Format format_of(const WCHAR* path) {
  const WCHAR* dot = wcsrchr(path, L'.');
  if (!dot || wcspbrk(dot, L"\\/")) return Format::none;
  if (_wcsicmp(dot, L".bmp") == 0) return Format::bmp;
  if (_wcsicmp(dot, L".rgx") == 0) return Format::rgx;
  if (_wcsicmp(dot, L".png") == 0) return Format::png;
  return Format::none;
}

HRESULT create_loader(Module* module, Format format, IImageLoaderInternal** loader) {
  const IID& iid = __uuidof(IImageLoaderInternal);
  void** out = reinterpret_cast<void**>(loader);
  switch (format) {
    case Format::bmp: return create_object<CBmpLoader>(module, nullptr, iid, out);
    case Format::rgx: return create_object<CRgxLoader>(module, nullptr, iid, out);
    case Format::png: return create_object<CPngLoader>(module, nullptr, iid, out);
    default: return E_INVALIDARG;
  }
}

HRESULT open_mapped(Module* module, const WCHAR* path, IMemoryMappedFile** file) {
  Ref<IFileManager2> files;
  HRESULT hr = module->CreateInstance(CLSID_CFileManager, nullptr, IID_IFileManager2, files.put_void());
  if (FAILED(hr)) return hr;
  BSTR name = SysAllocString(path);
  if (!name) return E_OUTOFMEMORY;
  hr = files->OpenMapped(name, file);
  SysFreeString(name);
  return hr;
}

// What a loader handed out, held until an image takes it.
struct Loaded {
  long surface = 0, width = 0, height = 0, row_bytes = 0, depth = 0;
  long red = 0, green = 0, blue = 0, palette = 0, transparent = -1;
  std::unique_ptr<uint8_t[]> pixels() { return std::unique_ptr<uint8_t[]>(reinterpret_cast<uint8_t*>(surface)); }
  std::unique_ptr<uint32_t[]> colours() { return std::unique_ptr<uint32_t[]>(reinterpret_cast<uint32_t*>(palette)); }
};

}  // namespace

HRESULT load_picture_file(Module* module, const WCHAR* path, IImage** result) {
  if (!result) return E_POINTER;
  *result = nullptr;
  if (!path) return E_POINTER;
  Ref<IImageLoaderInternal> loader;
  HRESULT hr = create_loader(module, format_of(path), loader.put());
  if (FAILED(hr)) return hr;
  Ref<IMemoryMappedFile> file;
  hr = open_mapped(module, path, file.put());
  if (FAILED(hr)) return hr;
  Loaded got;
  hr = loader->LoadImageMapped(file.get(), &got.surface, &got.width, &got.height, &got.row_bytes, &got.depth, &got.red,
                               &got.green, &got.blue, &got.palette, &got.transparent);
  std::unique_ptr<uint8_t[]> pixels = got.pixels();
  std::unique_ptr<uint32_t[]> colours = got.colours();
  if (FAILED(hr)) return hr;
  if (got.width < 1 || got.width > 0x7FFF || got.height < 1 || got.height > 0x7FFF || !is_image_depth(got.depth) ||
      static_cast<uint32_t>(got.row_bytes) != row_length(got.width, got.depth)) {
    return E_FAIL;  // not the layout an image keeps
  }
  Ref<IImage> image;
  CImage* core = nullptr;
  hr = create_image(module, IID_IImage, image.put_void(), &core);
  if (FAILED(hr)) return hr;
  if (!core) return E_FAIL;
  const PixelFormat format = {static_cast<uint8_t>(got.depth), static_cast<uint32_t>(got.red),
                              static_cast<uint32_t>(got.green), static_cast<uint32_t>(got.blue)};
  hr = core->initialize(0, std::move(pixels), static_cast<short>(got.width), static_cast<short>(got.height), format,
                        std::move(colours));
  if (FAILED(hr)) return hr;
  if (got.transparent != -1) {
    core->put_TransparentColor(got.transparent);
    core->put_Masked(uint8_t{0xFF});
  }
  return copy_out(image, result);
}

}  // namespace kz
