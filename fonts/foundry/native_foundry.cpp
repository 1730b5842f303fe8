/*
 * Describes, measures and draws the Win32 fonts of the system without keeping state of its own: a
 * call that takes a handle looks the face up in the process-wide NativeLibrary. Name, family,
 * pitch and character range come from the library's tables, while bold, italic and size are bits
 * of the handle. Measuring and drawing borrow a Win32 font from the library, select it into a
 * device context for that one call and then put the former object back. The enumeration hands out
 * handles that the other calls accept.
 */
#include "fonts/foundry/native_foundry.h"

#include <vector>

#include "fonts/foundry/canvas_target.h"
#include "fonts/foundry/native_library.h"
#include "fonts/text_range.h"

namespace kz {

namespace {

NativeLibrary& library() { return NativeLibrary::instance(); }

const NativeFamily* family_of(const NativeFace& face) { return &library().families()[face.family]; }

// The local handle of a face: variant 0 regular, 1 italic, 2 bold, 3 bold italic.
long face_handle(size_t index) {
  // Face 5, bold and scalable, gives 5 << 12 | 2 << 10 | 0 = 0x5800. A bold italic raster face 16
  // pixels high at the same index gives 0x5C10.
  const NativeFace& face = library().faces()[index];
  long variant = face.flags & 8 ? 3 : face.flags & 2 ? 2 : face.flags & 4 ? 1 : 0;
  return static_cast<long>(index) << 12 | variant << 10 | face.default_height;
}

}  // namespace

STDMETHODIMP CNativeFoundry::GetFontName(long handle, HostString** result) {
  if (!result) return E_POINTER;
  *result = nullptr;
  const NativeFace* face = library().face(handle);
  if (!face) return E_FAIL;
  return module()->host()->CreateStringA(family_of(*face)->name, result);
}

STDMETHODIMP CNativeFoundry::GetFontFamily(long handle, FontFamilyConstants* result) {
  if (!result) return E_POINTER;
  *result = KZ_FONT_FAMILY_UNKNOWN;
  const NativeFace* face = library().face(handle);
  if (!face) return E_FAIL;
  *result = static_cast<FontFamilyConstants>(face->flags >> 5 & 0xF);
  return S_OK;
}

// Bold and italic are read from the handle itself; fixed pitch has no bit there, so it comes from
// the face.
STDMETHODIMP CNativeFoundry::GetFontStyle(long handle, long* result) {
  if (!result) return E_POINTER;
  *result = 0;
  const NativeFace* face = library().face(handle);
  if (!face) return E_FAIL;
  *result = (handle & 0x800 ? KZ_FONT_STYLE_BOLD : 0) | (handle & 0x400 ? KZ_FONT_STYLE_ITALIC : 0) |
            (face->flags & kFaceFixedPitch ? KZ_FONT_STYLE_FIXEDWIDTH : 0);
  return S_OK;
}

// Size bits of 0 fall back on the face's own height. That is 0 for a scalable face, which tells
// the caller that a size has still to be set.
STDMETHODIMP CNativeFoundry::GetFontSize(long handle, long* result) {
  if (!result) return E_POINTER;
  *result = 0;
  const NativeFace* face = library().face(handle);
  if (!face) return E_FAIL;
  *result = handle & 0x3FF ? handle & 0x3FF : face->default_height;
  return S_OK;
}

STDMETHODIMP CNativeFoundry::SetFontSize(long handle, long size, long* newHandle) {
  if (!newHandle) return E_POINTER;
  *newHandle = 0;
  // The mask below keeps face index and variant and replaces only the ten size bits, so 1023 is
  // the largest size that fits. Handle 0x5800 with size 11 becomes 0x580B.
  if (!library().face(handle) || size < 1) return E_FAIL;
  *newHandle = (handle & 0xFFFC00) | (size & 0x3FF);
  return S_OK;
}

STDMETHODIMP CNativeFoundry::GetStringBounds(long handle, HostString* string, long offset, long length, long* width,
                                             long* height) {
  if (!width || !height) return E_POINTER;
  *width = *height = 0;
  HFONT font = library().font(handle);
  if (!font) return E_FAIL;
  HDC dc = library().measuring_dc();
  HGDIOBJ saved = SelectObject(dc, font);
  TextRange text = text_range(string, offset, length);
  SIZE size = {};
  BOOL done = text.wide ? GetTextExtentExPointW(dc, static_cast<const WCHAR*>(text.chars),
                                                static_cast<int>(text.length), 0, nullptr, nullptr, &size)
                        : GetTextExtentExPointA(dc, static_cast<const char*>(text.chars), static_cast<int>(text.length),
                                                0, nullptr, nullptr, &size);
  // An empty text has no extent, so its height is taken from the font; an empty line still gets
  // the height of a line.
  if (done && text.length == 0) {
    TEXTMETRICW metrics;
    if (GetTextMetricsW(dc, &metrics)) size.cy = metrics.tmHeight;
  }
  // Restored before the result is looked at, so that a failure leaves no font selected either: the
  // library deletes this font when another is asked for, and GDI objects must not be deleted while
  // selected.
  SelectObject(dc, saved);
  if (!done) return E_FAIL;
  *width = size.cx;
  *height = size.cy;
  return S_OK;
}

STDMETHODIMP CNativeFoundry::FontSupportsRange(long handle, long minChar, long maxChar, uint8_t* result) {
  if (!result) return E_POINTER;
  *result = 0;
  const NativeFace* face = library().face(handle);
  if (!face) return E_FAIL;
  const NativeFamily* family = family_of(*face);
  // A family is one unbroken span of character codes, so testing both ends is enough. The limits
  // are single bytes, hence a code above 255 is reported as not covered.
  auto inside = [&](long c) { return c >= family->first_char && c <= family->last_char; };
  *result = inside(minChar) && inside(maxChar) ? 0xFF : 0;
  return S_OK;
}

// Colour and the transparent background come from the canvas's drawing operation.
STDMETHODIMP CNativeFoundry::DrawText(long handle, IUnknown* canvas, short x, short y, HostString* string, long offset,
                                      long length) {
  return draw_native_text_of(handle, canvas, x, y, string, offset, length);
}

HRESULT draw_native_text_of(long handle, IUnknown* canvas, short x, short y, HostString* string, long offset,
                            long length) {
  // The handle may still carry the manager's tag in its top byte, since the library masks it off.
  // A handle without a face fails even when there is no text to draw.
  HFONT font = library().font(handle);
  if (!font) return E_FAIL;
  if (!string) return S_OK;
  CanvasTarget target;
  HRESULT hr = canvas_target(canvas, &target);
  if (FAILED(hr)) return hr;
  TextRange text = text_range(string, offset, length);
  if (text.length == 0) return S_OK;
  HGDIOBJ saved = SelectObject(target.dc, font);
  BOOL done;
  if (text.wide) {
    done = ExtTextOutW(target.dc, x, y, 0, nullptr, static_cast<const WCHAR*>(text.chars),
                       static_cast<UINT>(text.length), nullptr);
  } else {
    done = ExtTextOutA(target.dc, x, y, 0, nullptr, static_cast<const char*>(text.chars),
                       static_cast<UINT>(text.length), nullptr);
  }
  SelectObject(target.dc, saved);
  return done ? S_OK : E_FAIL;
}

STDMETHODIMP CNativeFoundry::GetFont(HostString*, long, TriBooleanConstants, TriBooleanConstants, TriBooleanConstants,
                                     long, long, long, long* result) {
  // E_NOTIMPL is a signal, not just a refusal: CFontManager::choose answers it by walking this
  // foundry's fonts and scoring them itself.
  if (result) *result = 0;
  return E_NOTIMPL;
}

STDMETHODIMP CNativeFoundry::EnumFirstFont(long* cookie, long* handle) {
  // The cookie is the index of the face last handed out.
  if (!cookie || !handle) return E_POINTER;
  *cookie = *handle = 0;
  if (library().faces().empty()) return E_FAIL;
  *handle = face_handle(0);
  return S_OK;
}

STDMETHODIMP CNativeFoundry::EnumNextFont(long* cookie, long* handle) {
  if (!cookie || !handle) return E_POINTER;
  *handle = 0;
  *cookie += 1;
  if (*cookie < 0 || static_cast<size_t>(*cookie) >= library().faces().size()) return S_FALSE;
  *handle = face_handle(static_cast<size_t>(*cookie));
  return S_OK;
}

STDMETHODIMP CNativeFoundry::RescanFonts() {
  // Handles hold positions in the face list, so one made before this call may name another face
  // after it.
  library().rescan();
  return S_OK;
}

}  // namespace kz
