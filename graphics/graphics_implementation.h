#pragma once
// Reaches the C++ object behind a canvas or image pointer of this module, so that
// canvases and images can work on each other's cores directly.
#include <windows.h>
#include <unknwn.h>

namespace kz {

struct IGraphicsImplementation : public IUnknown {
  // The address of the object's core (a CCanvas or a CImage, by the identifier asked for).
  virtual HRESULT STDMETHODCALLTYPE GetImplementation(void** core) = 0;
};

// Two identifiers for one shape: a canvas answers only the first, an image only the
// second, so that a canvas passed where an image is expected is refused.
struct ICanvasImplementation : public IGraphicsImplementation {};
struct IImageImplementation : public IGraphicsImplementation {};

// The core behind object, or null when object is not of the kind Identifier names.
template <class Core, class Identifier>
Core* core_of(IUnknown* object) {
  if (!object) return nullptr;
  IGraphicsImplementation* implementation = nullptr;
  if (FAILED(object->QueryInterface(__uuidof(Identifier), reinterpret_cast<void**>(&implementation)))) {
    return nullptr;
  }
  void* core = nullptr;
  HRESULT hr = implementation->GetImplementation(&core);
  implementation->Release();
  return SUCCEEDED(hr) ? static_cast<Core*>(core) : nullptr;
}

}  // namespace kz

__CRT_UUID_DECL(kz::ICanvasImplementation, 0x445345F5, 0x0E9E, 0x4C3A, 0x92, 0x2E, 0xBA, 0x3C, 0xE6, 0x7A, 0xCA, 0x28)
__CRT_UUID_DECL(kz::IImageImplementation, 0x70B78094, 0x9C58, 0x4C41, 0x87, 0xCB, 0x82, 0xAE, 0xA2, 0x26, 0x4B, 0x87)
