/*
 * Turns a picture path into an image object in one pass. The extension alone picks the loader, the
 * file manager maps the file, and the loader decodes from that view through an ImageStore into an
 * image created beforehand. Each step runs only if the one before it succeeded, and the caller's
 * pointer stays null until the last one.
 */
#include "graphics/loaders/picture_file.h"

#include "graphics/image/image.h"
#include "graphics/loaders/image_loader.h"
#include "graphics/loaders/image_store.h"
#include "module/module.h"
#include "module/ref.h"
#include "storage/files/file_internal_interfaces.h"

namespace kz {

PictureFormat picture_format_of(const WCHAR* path) {
  // Only the last dot counts, so "a.png.bmp" is bmp. The path must not be null; load_picture_file
  // checks that before calling.
  const WCHAR* dot = wcsrchr(path, L'.');
  // A separator after the dot means it belongs to a folder: "C:\x.bmp\readme" leaves
  // ".bmp\readme", which gives none.
  if (!dot || wcspbrk(dot, L"\\/")) return PictureFormat::none;
  if (_wcsicmp(dot, L".bmp") == 0) return PictureFormat::bmp;
  if (_wcsicmp(dot, L".rgx") == 0) return PictureFormat::rgx;
  if (_wcsicmp(dot, L".png") == 0) return PictureFormat::png;
  return PictureFormat::none;
}

namespace {

HRESULT create_loader(Module* module, PictureFormat format, IImageLoaderInternal** loader) {
  const IID& iid = __uuidof(IImageLoaderInternal);
  void** out = reinterpret_cast<void**>(loader);
  switch (format) {
    case PictureFormat::bmp: return create_object<CBmpLoader>(module, nullptr, iid, out);
    case PictureFormat::rgx: return create_object<CRgxLoader>(module, nullptr, iid, out);
    case PictureFormat::png: return create_object<CPngLoader>(module, nullptr, iid, out);
    // PictureFormat::none ends here, so load_picture_file rejects other extensions before it opens
    // the file.
    default: return E_INVALIDARG;
  }
}

// The file mapped by the file manager, with the errors it reports, and its view.
HRESULT open_mapped(Module* module, const WCHAR* path, Ref<IMemoryMappedFileInternal>* file, const uint8_t** data,
                    size_t* size) {
  Ref<IFileManagerInternal> files;
  HRESULT hr = module->CreateInstance(CLSID_CFileManager, nullptr, __uuidof(IFileManagerInternal), files.put_void());
  if (FAILED(hr)) return hr;
  Ref<HostString> name;
  hr = module->host()->CreateStringW(path, static_cast<UINT>(wcslen(path)), name.put());
  if (FAILED(hr)) return hr;
  Ref<IMemoryMappedFile> mapped;
  hr = files->OpenMapped(name.get(), mapped.put());
  if (FAILED(hr)) return hr;
  hr = mapped->QueryInterface(__uuidof(IMemoryMappedFileInternal), file->put_void());
  const void* view = nullptr;
  LONG length = 0;
  // The view is asked for only if the interface was obtained; data and size stay untouched on
  // either failure.
  if (SUCCEEDED(hr)) hr = (*file)->GetView(&view, &length);
  if (FAILED(hr)) return hr;
  *data = static_cast<const uint8_t*>(view);
  *size = static_cast<size_t>(length);
  return S_OK;
}

}  // namespace

HRESULT load_picture_file(Module* module, const WCHAR* path, IImage** result) {
  if (!result) return E_POINTER;
  *result = nullptr;
  if (!path) return E_POINTER;
  Ref<IImageLoaderInternal> loader;
  HRESULT hr = create_loader(module, picture_format_of(path), loader.put());
  if (FAILED(hr)) return hr;
  Ref<IMemoryMappedFileInternal> file;  // held while the loader reads its view
  const uint8_t* data = nullptr;
  size_t size = 0;
  hr = open_mapped(module, path, &file, &data, &size);
  if (FAILED(hr)) return hr;
  // The image is made first, so that the loader decodes straight into its pixel store.
  Ref<IImage> image;
  CImage* core = nullptr;
  hr = create_image(module, IID_IImage, image.put_void(), &core);
  if (FAILED(hr)) return hr;
  if (!core) return E_FAIL;
  // The store keeps core as a plain pointer, so image, declared earlier and destroyed later, must
  // hold the object throughout the decode.
  ImageStore store(core);
  hr = loader->LoadImageInto(data, size, &store);
  // A failed decode may already have written some rows; result is still null, so the partial
  // picture never reaches the caller.
  if (FAILED(hr)) return hr;
  if (!store.made()) return E_FAIL;  // a loader that gave no pixels
  return copy_out(image, result);
}

}  // namespace kz
