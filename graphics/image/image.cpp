#include "graphics/image/image.h"

namespace kz {

STDMETHODIMP CImage::get_Masked(VARIANT_BOOL* result) {
  if (!result) return E_POINTER;
  uint8_t flag = 0;
  HRESULT hr = CImageCore::get_Masked(&flag);
  *result = to_bool(flag);
  return hr;
}

HRESULT create_image(Module* module, REFIID iid, void** result, CImageCore** core) {
  *core = nullptr;
  HRESULT hr = create_object<CImage>(module, nullptr, iid, result);
  if (SUCCEEDED(hr)) *core = core_of<CImageCore, IImageImplementation>(static_cast<IUnknown*>(*result));
  return hr;
}

}  // namespace kz
