/*
 * Turns a path into a new image. The extension alone picks the loader class, the file manager maps
 * the file, and the loader then decodes through an ImageStore into an image created beforehand.
 * Each step returns its failure at once, and the Ref holders release whatever was acquired so far.
 */
#include "graphics/loaders/picture_file.h"

#include "graphics/image/image.h"
#include "graphics/loaders/image_loader.h"
#include "graphics/loaders/image_store.h"
#include "module/ref.h"

namespace kz {

namespace {

enum class Format { none, bmp, rgx, png };

Format format_of(const WCHAR* path) {
  const WCHAR* dot = wcsrchr(path, L'.');
  // The last dot may belong to a folder: for C:\a.bmp\file the tail is .bmp\file, whose separator
  // shows that the file itself has no extension.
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
    // Format::none ends here, so an unknown extension fails before the file is opened.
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
  // The string is freed whether or not OpenMapped succeeded.
  SysFreeString(name);
  return hr;
}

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
  // The image is made first, so that the loader decodes straight into its pixel store.
  Ref<IImage> image;
  CImage* core = nullptr;
  hr = create_image(module, IID_IImage, image.put_void(), &core);
  if (FAILED(hr)) return hr;
  if (!core) return E_FAIL;
  // ImageStore keeps a bare pointer and takes no reference, so image must stay held until loading
  // is over. On failure image is released here and the caller's result stays null.
  ImageStore store(core);
  hr = loader->LoadImageInto(file.get(), &store);
  if (FAILED(hr)) return hr;
  if (!store.made()) return E_FAIL;  // a loader that gave no pixels
  return copy_out(image, result);
}

}  // namespace kz
