// CShell: the screen, its canvases and display modes, and the services that forward to
// other classes (images, fonts, timers, palettes, colours, the clock).
#include <string>

#include "graphics/colors/logical_colors.h"
#include "graphics/factory/image_factory_internal.h"
#include "graphics/image/palette.h"
#include "graphics/loaders/picture_file.h"
#include "shell/shell/canvas_link.h"
#include "fonts/manager/font_services.h"
#include "shell/shell/shell.h"
#include "shell/timer/timer_manager.h"

namespace kz {

// The screen canvas over the whole screen and the screen-sized off-screen buffer that
// windows paint into. The buffer's device context exists even when no canvas class does.
void CShell::make_screen_canvases() {
  screen_dc_ = WindowDc(nullptr);
  HDC screen = screen_dc_.get();
  int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
  int depth = GetDeviceCaps(screen, BITSPIXEL) * GetDeviceCaps(screen, PLANES);
  struct {
    BITMAPINFOHEADER header;
    DWORD masks[3];
  } info{};
  info.header.biSize = sizeof(BITMAPINFOHEADER);
  info.header.biWidth = width;
  info.header.biHeight = -height;  // top-down
  info.header.biPlanes = 1;
  if (depth == 16) {
    info.header.biBitCount = 16;
    info.header.biCompression = BI_BITFIELDS;
    info.masks[0] = 0xF800;
    info.masks[1] = 0x07E0;
    info.masks[2] = 0x001F;
  } else {
    // 24-bit and deeper screens, and palette screens, get plain 32-bit RGB.
    info.header.biBitCount = 32;
    info.header.biCompression = BI_RGB;
  }
  void* bits = nullptr;
  offscreen_bitmap_.reset(
      CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits, nullptr, 0));
  UniqueMemoryDc offscreen(CreateCompatibleDC(screen));
  offscreen_dc_ = offscreen.get();
  if (offscreen_bitmap_ && offscreen_dc_) offscreen_saved_ = SelectObject(offscreen_dc_, offscreen_bitmap_.get());
  IUnknown* self = static_cast<IShellInternal*>(this);
  make_attached_canvas(module(), self, offscreen_dc_, 0, 0, static_cast<short>(width), static_cast<short>(height),
                       offscreen_canvas_.put());
  if (offscreen_canvas_) {
    (void)offscreen.release();  // the canvas owns it now
  } else {
    offscreen_dc_without_canvas_ = std::move(offscreen);
  }
  make_attached_canvas(module(), self, screen, 0, 0, static_cast<short>(width), static_cast<short>(height),
                       screen_canvas_.put());
}

STDMETHODIMP CShell::GetScreenCanvas(ICanvas** canvas) {
  if (!canvas) return E_POINTER;
  copy_out(screen_canvas_, canvas);
  return screen_canvas_ ? S_OK : E_FAIL;  // the canvas could not be made at start-up
}

STDMETHODIMP CShell::GetOffscreenCanvas(ICanvas** canvas) {
  if (!canvas) return E_POINTER;
  copy_out(offscreen_canvas_, canvas);
  return offscreen_canvas_ ? S_OK : E_FAIL;
}
// ---- Screen -----------------------------------------------------------------------------

STDMETHODIMP CShell::get_ScreenWidth(short* value) {
  return value ? (*value = static_cast<short>(GetSystemMetrics(SM_CXSCREEN)), S_OK) : E_POINTER;
}
STDMETHODIMP CShell::get_ScreenHeight(short* value) {
  return value ? (*value = static_cast<short>(GetSystemMetrics(SM_CYSCREEN)), S_OK) : E_POINTER;
}
STDMETHODIMP CShell::get_ScreenDepth(short* value) {
  if (!value) return E_POINTER;
  WindowDc screen(nullptr);
  *value = static_cast<short>(GetDeviceCaps(screen.get(), BITSPIXEL) * GetDeviceCaps(screen.get(), PLANES));
  return S_OK;
}

namespace {
// The channel masks of the screen: 16-bit screens as 5-6-5, deeper ones as 8-8-8.
LONG screen_mask(int channel) {
  WindowDc screen(nullptr);
  int depth = GetDeviceCaps(screen.get(), BITSPIXEL) * GetDeviceCaps(screen.get(), PLANES);
  static const LONG k16[] = {0xF800, 0x07E0, 0x001F};
  static const LONG k24[] = {0xFF0000, 0x00FF00, 0x0000FF};
  if (depth <= 8) return 0;
  return depth == 16 ? k16[channel] : k24[channel];
}
}  // namespace

STDMETHODIMP CShell::get_ScreenRedMask(LONG* value) { return value ? (*value = screen_mask(0), S_OK) : E_POINTER; }
STDMETHODIMP CShell::get_ScreenGreenMask(LONG* value) { return value ? (*value = screen_mask(1), S_OK) : E_POINTER; }
STDMETHODIMP CShell::get_ScreenBlueMask(LONG* value) { return value ? (*value = screen_mask(2), S_OK) : E_POINTER; }

// Display modes through EnumDisplaySettings: the cookie is the next mode's index plus one.
STDMETHODIMP CShell::EnumFirstDisplayMode(LONG* cookie, short* Width, short* Height, short* Depth) {
  if (!cookie) return E_POINTER;
  *cookie = 1;
  return EnumNextDisplayMode(cookie, Width, Height, Depth);
}

STDMETHODIMP CShell::EnumNextDisplayMode(LONG* cookie, short* Width, short* Height, short* Depth) {
  if (!cookie || !Width || !Height || !Depth) return E_POINTER;
  DEVMODEA mode{};
  mode.dmSize = sizeof mode;
  if (*cookie <= 0 || !EnumDisplaySettingsA(nullptr, static_cast<DWORD>(*cookie - 1), &mode)) {
    *cookie = 0;
    return S_FALSE;
  }
  *Width = static_cast<short>(mode.dmPelsWidth);
  *Height = static_cast<short>(mode.dmPelsHeight);
  *Depth = static_cast<short>(mode.dmBitsPerPel);
  ++*cookie;
  return S_OK;
}

// A full-screen change: the system puts the user's own mode back when the application ends.
STDMETHODIMP CShell::SetDisplayMode(short Width, short Height, short Depth) {
  if (Width < 1 || Height < 1 || Depth < 1) return E_INVALIDARG;
  DEVMODEW mode{};
  mode.dmSize = sizeof mode;
  mode.dmPelsWidth = static_cast<DWORD>(Width);
  mode.dmPelsHeight = static_cast<DWORD>(Height);
  mode.dmBitsPerPel = static_cast<DWORD>(Depth);
  mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT | DM_BITSPERPEL;
  LONG result = ChangeDisplaySettingsW(&mode, CDS_FULLSCREEN);
  if (result == DISP_CHANGE_BADMODE) return E_INVALIDARG;  // the display has no such mode
  return result == DISP_CHANGE_SUCCESSFUL ? S_OK : E_FAIL;
}

// ---- Services of other classes -----------------------------------------------------------

namespace {
// Runs one creation of the module's image factory.
template <class Create>
HRESULT factory_image(Module* module, IImage** image, Create create) {
  if (!image) return E_POINTER;
  *image = nullptr;
  Ref<IImageFactoryInternal> factory;
  HRESULT hr = module->ImageFactory(__uuidof(IImageFactoryInternal), factory.put_void());
  if (FAILED(hr)) return hr;
  return create(factory.get(), image);
}

}  // namespace

STDMETHODIMP CShell::LoadImage(BSTR name, IImage** image) {
  if (!image) return E_POINTER;
  *image = nullptr;
  if (!name || !*name) return E_INVALIDARG;
  WCHAR full[MAX_PATH];
  DWORD length = GetFullPathNameW(name, MAX_PATH, full, nullptr);
  if (length == 0 || length >= MAX_PATH) return E_INVALIDARG;
  // BMP, RGX and PNG files have loaders of their own; every other picture file goes
  // through the system's picture loader.
  if (picture_format_of(full) != PictureFormat::none) return load_picture_file(module(), full, image);
  return factory_image(module(), image,
                       [&](IImageFactoryInternal* f, IImage** made) { return f->LoadPicture(full, made); });
}
// The loaded image made ready for fast drawing on canvas.
STDMETHODIMP CShell::LoadOptimizedImage(BSTR name, ICanvas* canvas, IImage** image) {
  if (!image) return E_POINTER;
  *image = nullptr;
  if (!canvas) return E_POINTER;
  Ref<IImage> loaded;
  HRESULT hr = LoadImage(name, loaded.put());
  if (SUCCEEDED(hr)) hr = loaded->Optimize(canvas);
  if (FAILED(hr)) return hr;
  *image = loaded.detach();
  return S_OK;
}

STDMETHODIMP CShell::CreateCompatibleImage(short Width, short Height, ICanvas* canvas, IImage** image) {
  return factory_image(module(), image, [&](IImageFactoryInternal* f, IImage** made) {
    return f->CreateCompatibleImage(Width, Height, canvas, made);
  });
}
STDMETHODIMP CShell::CreateImage(short Width, short Height, short bitDepth, VARIANT_BOOL indexed, LONG redMask,
                                 LONG greenMask, LONG blueMask, IImage** image) {
  return factory_image(module(), image, [&](IImageFactoryInternal* f, IImage** made) {
    return f->CreateImage(Width, Height, bitDepth, indexed ? 0xFF : 0, redMask, greenMask, blueMask, made);
  });
}
STDMETHODIMP CShell::CreateImageFromDevice(LONG deviceBitmap, IImage** image) {
  return factory_image(module(), image, [&](IImageFactoryInternal* f, IImage** made) {
    return f->CreateImageFromDevice(reinterpret_cast<HBITMAP>(static_cast<INT_PTR>(deviceBitmap)), made);
  });
}
STDMETHODIMP CShell::get_FontManager(IFontManager** value) {
  return font_manager(module(), IID_IFontManager, reinterpret_cast<void**>(value));
}
STDMETHODIMP CShell::CreateTimer(ITimer** timer) { return create_timer(module(), timer); }
STDMETHODIMP CShell::get_ScreenPalette(IPalette** value) { return create_screen_palette(module(), value); }
STDMETHODIMP CShell::GetTempCanvas(ICanvas* paintCanvas, ICanvas** tmpCanvas) {
  return temp_buffer_.canvas_for(module(), paintCanvas, tmpCanvas);
}
STDMETHODIMP CShell::UpdateTempCanvas(IWindow*, ICanvas* paintCanvas, ICanvas* tmpCanvas, short Left, short Top,
                                      short Width, short Height) {
  return temp_buffer_.copy_back(paintCanvas, tmpCanvas, Left, Top, Width, Height);
}

STDMETHODIMP CShell::get_LogicalPalette(IPalette** value) {
  if (!value) return E_POINTER;
  return copy_out(logical_palette_, value);
}

STDMETHODIMP CShell::putref_LogicalPalette(IPalette* value) {
  logical_palette_.assign(value);
  return S_OK;
}

STDMETHODIMP CShell::TranslateColor(LONG inColor, LONG* outColor) {
  if (!outColor) return E_POINTER;
  uint32_t rgb = 0;
  if (!translate_color(static_cast<uint32_t>(inColor), module()->TargetStyle(), &rgb)) {
    *outColor = 0;
    return E_FAIL;  // a colour group that does not exist
  }
  *outColor = static_cast<LONG>(rgb);
  return S_OK;
}

STDMETHODIMP CShell::GetTimeMS(LONG* ms) {
  if (!ms) return E_POINTER;
  *ms = static_cast<LONG>(module()->host()->Milliseconds());
  return S_OK;
}
}  // namespace kz
