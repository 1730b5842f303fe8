/*
 * Answers queries about bitmap fonts and draws their text, for fonts named by a handle. The object
 * holds no font itself: a handle is looked up in the shared CmfLibrary at each call that needs the
 * font, and an unknown one gives E_FAIL. Queries clear their results before that lookup, so a
 * failed one leaves zero or null behind. Drawing goes from handle to font, from canvas to
 * CanvasTarget, and then to draw_cmf_text.
 */
#include "fonts/foundry/cmf_foundry.h"

#include "fonts/foundry/cmf_drawing.h"
#include "fonts/foundry/cmf_library.h"
#include "fonts/text_range.h"

namespace kz {

namespace {

// The library owns the font; the pointer must not be kept across a rescan, which destroys it.
const LoadedCmf* find(long handle) { return CmfLibrary::instance().font(handle); }

// Callers spell out T because a lambda takes no part in deducing a function pointer's type; with T
// given, the captureless lambda converts to one.
template <class T>
HRESULT answer(long handle, T* result, T (*value)(const cmf::Font&)) {
  if (!result) return E_POINTER;
  *result = T();
  const LoadedCmf* font = find(handle);
  if (!font) return E_FAIL;
  *result = value(font->font);
  return S_OK;
}

}  // namespace

HRESULT draw_cmf_text_of(long handle, IUnknown* canvas, short x, short y, HostString* text, long offset, long length) {
  const LoadedCmf* font = find(handle);
  if (!font) return E_FAIL;
  // A null text succeeds without a look at the canvas, but only after the handle has proved good.
  if (!text) return S_OK;
  CanvasTarget target;
  HRESULT hr = canvas_target(canvas, &target);
  if (FAILED(hr)) return hr;
  return draw_cmf_text(*font, target, x, y, text_range(text, offset, length));
}

STDMETHODIMP CCmfFoundry::GetFontName(long handle, HostString** result) {
  if (!result) return E_POINTER;
  *result = nullptr;
  const LoadedCmf* font = find(handle);
  if (!font) return E_FAIL;
  return module()->host()->CreateStringA(font->font.name().c_str(), result);
}

STDMETHODIMP CCmfFoundry::GetFontFamily(long handle, FontFamilyConstants* result) {
  return answer<FontFamilyConstants>(handle, result, [](const cmf::Font&) { return KZ_FONT_FAMILY_UNKNOWN; });
}

STDMETHODIMP CCmfFoundry::GetFontStyle(long handle, long* result) {
  return answer<long>(handle, result, [](const cmf::Font& font) {
    return static_cast<long>((font.style() & cmf::kStyleBold ? KZ_FONT_STYLE_BOLD : 0) |
                             (font.style() & cmf::kStyleItalic ? KZ_FONT_STYLE_ITALIC : 0));
  });
}

STDMETHODIMP CCmfFoundry::GetFontSize(long handle, long* result) {
  return answer<long>(handle, result, [](const cmf::Font& font) { return static_cast<long>(font.size()); });
}

// Bitmap fonts have one size: the handle stays what it was.
STDMETHODIMP CCmfFoundry::SetFontSize(long handle, long, long* newHandle) {
  if (!newHandle) return E_POINTER;
  *newHandle = 0;
  // The size asked for is ignored. A known handle comes back without its tag, so 0x05000002 gives
  // 2.
  if (!find(handle)) return E_FAIL;
  *newHandle = handle & 0xFFFFFF;
  return S_OK;
}

STDMETHODIMP CCmfFoundry::GetStringBounds(long handle, HostString* string, long offset, long length, long* width,
                                          long* height) {
  if (!width || !height) return E_POINTER;
  *width = *height = 0;
  const LoadedCmf* font = find(handle);
  if (!font) return E_FAIL;
  *width = text_range(string, offset, length).visit([&](const auto* chars, size_t n) {
    // Only the width depends on the text; the height below is the font's size() even for an empty
    // range.
    return cmf::measure(font->font, chars, n);
  });
  *height = font->font.size();
  return S_OK;
}

STDMETHODIMP CCmfFoundry::FontSupportsRange(long handle, long minChar, long maxChar, uint8_t* result) {
  if (!result) return E_POINTER;
  *result = 0;
  const LoadedCmf* font = find(handle);
  if (!font) return E_FAIL;
  // Just the two ends of the range are tested, not the characters between. The sign check comes
  // first because -1 would turn into 0xFFFFFFFF in the cast.
  auto inside = [&](long code) { return code >= 0 && font->font.covers(static_cast<uint32_t>(code)); };
  *result = inside(minChar) && inside(maxChar) ? 0xFF : 0;
  return S_OK;
}

STDMETHODIMP CCmfFoundry::DrawText(long handle, IUnknown* canvas, short x, short y, HostString* text, long offset,
                                   long length) {
  return draw_cmf_text_of(handle, canvas, x, y, text, offset, length);
}

// Choosing by characteristics is the font manager's work.
STDMETHODIMP CCmfFoundry::GetFont(HostString*, long, TriBooleanConstants, TriBooleanConstants, TriBooleanConstants,
                                  long, long, long, long* result) {
  if (result) *result = 0;
  return E_NOTIMPL;
}

STDMETHODIMP CCmfFoundry::EnumFirstFont(long* cookie, long* handle) {
  if (!cookie || !handle) return E_POINTER;
  *cookie = *handle = 0;
  // The zeros already name the first font, since handles are indices. Handle 0 is therefore a real
  // font, and only S_FALSE tells that the list is empty.
  return CmfLibrary::instance().count() == 0 ? S_FALSE : S_OK;
}

STDMETHODIMP CCmfFoundry::EnumNextFont(long* cookie, long* handle) {
  if (!cookie || !handle) return E_POINTER;
  *handle = 0;
  *cookie += 1;
  // With three fonts the calls after EnumFirstFont give 1, 2 and then S_FALSE with cookie 3 and
  // handle 0.
  if (*cookie < 0 || static_cast<size_t>(*cookie) >= CmfLibrary::instance().count()) return S_FALSE;
  *handle = *cookie;
  return S_OK;
}

STDMETHODIMP CCmfFoundry::RescanFonts() {
  // This changes the list for every foundry object in the process; a handle held from before may
  // name another font or none.
  CmfLibrary::instance().rescan();
  return S_OK;
}

}  // namespace kz
