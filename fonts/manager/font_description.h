#pragma once
// The module's font services, reached only through interfaces (so the module's
// object file needs nothing else of this folder): the default font, asked of the
// shell's font manager, and the font descriptions of controls.
#include <windows.h>

#include "fonts/manager/font_manager_internal.h"
#include "module/module.h"
#include "module/ref.h"

namespace kz {

// "Tahoma", any family and pitch, not bold, not italic, 11 pixels, characters 32 to
// 127; a font of any size is set to 11.
inline HRESULT make_default_font(Module* module, long* font) {
  if (!font) return E_POINTER;
  *font = -1;
  // A shell that resets a canvas while it is being made would ask again from inside.
  static bool asking = false;
  if (asking) return E_PENDING;
  struct Asking {
    Asking() { asking = true; }
    ~Asking() { asking = false; }
  } scope;
  Ref<IShell> shell;
  HRESULT hr = module->create_object(CLSID_CShell, IID_IShell, shell.put_void());
  if (FAILED(hr)) return hr;
  Ref<IFontManager> fonts;
  if (FAILED(hr = shell->get_FontManager(fonts.put()))) return hr;
  Ref<IFontManagerInternal> manager;
  if (FAILED(hr = fonts->QueryInterface(__uuidof(IFontManagerInternal), manager.put_void()))) return hr;
  Ref<HostString> name;
  if (FAILED(hr = module->host()->CreateStringA("Tahoma", name.put()))) return hr;
  long handle = 0;
  hr = manager->GetFont2(name.get(), -1, KZ_TRI_DONTCARE, KZ_TRI_FALSE, KZ_TRI_FALSE, 11, 32, 127, &handle);
  if (FAILED(hr)) return hr;
  long size = 0;
  long sized = 0;
  if (handle != 0 && SUCCEEDED(manager->GetFontSize(handle, &size)) && size == 0 &&
      SUCCEEDED(manager->SetFontSize(handle, 11, &sized))) {
    handle = sized;
  }
  *font = handle;
  return S_OK;
}

inline HRESULT read_font_description(IUnknown* fontManager, IUnknown* control, HostString** name, long* size,
                                     long* style, long* fontHandle);

namespace font_detail {
inline Ref<IFontManagerInternal> manager_of(IUnknown* object) {
  Ref<IFontManagerInternal> manager;
  if (object) object->QueryInterface(__uuidof(IFontManagerInternal), manager.put_void());
  return manager;
}
}  // namespace font_detail

inline HRESULT apply_font_description(IUnknown* fontManager, IUnknown* control, HostString** name, long* size,
                                      long* style, long* fontHandle) {
  if (!name || !size || !style || !fontHandle) return E_POINTER;
  Ref<IFontManagerInternal> manager = font_detail::manager_of(fontManager);
  if (!manager) return E_INVALIDARG;
  // Pitch is left open: asking for fixed pitch here would turn every control font
  // into a typewriter face wherever no font has the name.
  HRESULT hr = manager->GetFont2(*name, -1, KZ_TRI_DONTCARE, *style & 1 ? KZ_TRI_TRUE : KZ_TRI_FALSE,
                                 *style & 2 ? KZ_TRI_TRUE : KZ_TRI_FALSE, *size, -1, -1, fontHandle);
  if (FAILED(hr)) return hr;
  return read_font_description(fontManager, control, name, size, style, fontHandle);
}

inline HRESULT read_font_description(IUnknown* fontManager, IUnknown* control, HostString** name, long* size,
                                     long* style, long* fontHandle) {
  if (!name || !size || !style || !fontHandle) return E_POINTER;
  Ref<IFontManagerInternal> manager = font_detail::manager_of(fontManager);
  if (!manager) return E_INVALIDARG;
  long font_size = 0, font_style = 0;
  Ref<HostString> font_name;
  HRESULT hr = manager->GetFontSize(*fontHandle, &font_size);
  if (SUCCEEDED(hr)) hr = manager->GetFontName(*fontHandle, font_name.put());
  if (SUCCEEDED(hr)) hr = manager->GetFontStyle(*fontHandle, &font_style);
  if (FAILED(hr)) return hr;
  *size = font_size;
  if (*name) (*name)->Release();
  *name = font_name.detach();
  *style = (*style & ~0xFFFFL) | (font_style & 0xFFFF);
  Ref<IFontUser> user;
  if (control && SUCCEEDED(control->QueryInterface(__uuidof(IFontUser), user.put_void()))) user->ApplyFont(*fontHandle);
  return S_OK;
}

}  // namespace kz
