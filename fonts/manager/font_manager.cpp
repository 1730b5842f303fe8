/*
 * Puts the CMF and the native foundry behind one set of calls. The top byte of a handle names the
 * foundry and the lower 24 bits are that foundry's own handle, so most calls split the handle,
 * forward the local part and, where a new handle comes back, put the tag on again. Font requests
 * are answered by scoring candidates from both foundries, and the answers are cached for the
 * process. Wrapping and fitting of text are built on the forwarded measuring. The Automation
 * overloads at the end convert their arguments and call the internal forms.
 */
#include "fonts/manager/font_manager.h"

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "fonts/foundry/cmf_foundry.h"
#include "fonts/foundry/cmf_library.h"
#include "fonts/foundry/native_foundry.h"
#include "fonts/manager/font_list.h"
#include "fonts/manager/font_score.h"
#include "fonts/manager/font_services.h"
#include "fonts/text_range.h"
#include "fonts/wrap/line_breaker.h"

namespace kz {

namespace {

// A tag less one is the foundry's place in foundries_, so these values and the order in the
// constructor must agree.
constexpr long kCmfTag = 1, kNativeTag = 2;

// The foundry a handle names by its top byte; 0 (a canvas never reset) is the CMF foundry.
long foundry_tag(long handle) {
  // The shift is done unsigned so that a negative handle does not spread its sign: -1 gives 255,
  // which names no foundry, rather than -1.
  long tag = static_cast<long>(static_cast<unsigned long>(handle) >> 24);
  return tag == 0 ? kCmfTag : tag;
}

long tagged(long tag, long local) {
  // The native local handle 0x580B becomes 0x0200580B.
  return static_cast<long>(static_cast<unsigned long>(tag) << 24 | (local & 0xFFFFFF));
}

// A request as the cache knows it; the tri-states packed as fixed | bold << 2 | italic << 4.
using CacheKey = std::tuple<std::u16string, long, long, long, long, int>;

// The answers are kept for the process, like the fonts they name: a rescan leaves
// them, so a handle cached before it may name another font afterwards.
std::map<CacheKey, long>& cache() {
  static std::map<CacheKey, long> answers;
  return answers;
}

// The manager alive for each module, held by whoever asked for it.
std::vector<std::pair<Module*, CFontManager*>>& living() {
  // The pointers hold no reference. The constructor adds an entry and the destructor removes it,
  // so the list never keeps a manager alive.
  static std::vector<std::pair<Module*, CFontManager*>> managers;
  return managers;
}

// Plain flags can only say yes or no; "don't care" can be asked for only through the tri-state
// forms.
TriBooleanConstants tri(uint8_t flag) { return flag ? KZ_TRI_TRUE : KZ_TRI_FALSE; }

// The traits a foundry reports for one of its fonts.
bool traits_of(IFontFoundryInternal* foundry, long local, const std::u16string& name, FontTraits* traits) {
  // Returns false if style, size or family cannot be read, and the callers then leave the font
  // out. An empty name matches nothing and spares the fetching of font names.
  long style = 0, size = 0;
  FontFamilyConstants family = KZ_FONT_FAMILY_UNKNOWN;
  if (FAILED(foundry->GetFontStyle(local, &style)) || FAILED(foundry->GetFontSize(local, &size)) ||
      FAILED(foundry->GetFontFamily(local, &family))) {
    return false;
  }
  traits->family = family;
  traits->bold = style & KZ_FONT_STYLE_BOLD;
  traits->italic = style & KZ_FONT_STYLE_ITALIC;
  traits->fixed = style & KZ_FONT_STYLE_FIXEDWIDTH;
  traits->size = size;
  traits->name_matches = false;
  if (!name.empty()) {
    HostString* font_name = nullptr;
    if (SUCCEEDED(foundry->GetFontName(local, &font_name))) {
      traits->name_matches = code_units(font_name) == name;
      font_name->Release();
    }
  }
  return true;
}

bool supports(IFontFoundryInternal* foundry, long local, long low, long high) {
  // A failed query counts as not supported.
  uint8_t flag = 0;
  return SUCCEEDED(foundry->FontSupportsRange(local, low, high, &flag)) && flag;
}

// Calls f(local handle) for each font of a foundry.
template <class F>
void each_font(IFontFoundryInternal* foundry, F f) {
  Ref<IFontList> list;
  // A foundry that cannot be enumerated simply offers no fonts.
  if (FAILED(foundry->QueryInterface(IID_IFontList, list.put_void()))) return;
  long cookie = 0, handle = 0;
  // Anything but S_OK ends the walk: S_FALSE after the last font, and also the E_FAIL with which
  // the native foundry reports that it has none.
  for (HRESULT hr = list->EnumFirstFont(&cookie, &handle); hr == S_OK; hr = list->EnumNextFont(&cookie, &handle)) {
    f(handle);
  }
}

}  // namespace

HRESULT font_manager(Module* module, REFIID iid, void** result) {
  if (!result) return E_POINTER;
  *result = nullptr;
  // One manager serves a module for as long as somebody holds it. When none is alive, the
  // constructor of the new one enters itself in the list, where the next call finds it.
  for (auto& [owner, manager] : living()) {
    if (owner == module) return static_cast<IFontManagerInternal*>(manager)->QueryInterface(iid, result);
  }
  return create_object<CFontManager>(module, nullptr, iid, result);
}

// Draws without needing a manager or a foundry object. The handle is passed on with its tag; the
// native side masks it off itself.
HRESULT draw_text_in_font(long handle, IUnknown* canvas, short x, short y, HostString* text, long offset, long length) {
  switch (foundry_tag(handle)) {
    case kCmfTag: return draw_cmf_text_of(handle, canvas, x, y, text, offset, length);
    case kNativeTag: return draw_native_text_of(handle, canvas, x, y, text, offset, length);
    default: return E_FAIL;
  }
}

HRESULT font_manager(Module* module, IFontManagerInternal** result) {
  return font_manager(module, __uuidof(IFontManagerInternal), reinterpret_cast<void**>(result));
}

CFontManager::CFontManager(Module* module) : ObjectBase(module) {
  // The results are not looked at here because the users of the slots test for null: a foundry
  // that could not be made costs its fonts, not the manager.
  create_object<CCmfFoundry>(module, nullptr, __uuidof(IFontFoundryInternal), foundries_[0].put_void());
  create_object<CNativeFoundry>(module, nullptr, __uuidof(IFontFoundryInternal), foundries_[1].put_void());
  living().push_back({module, this});
}

CFontManager::~CFontManager() {
  auto& managers = living();
  for (auto it = managers.begin(); it != managers.end(); ++it) {
    if (it->second == this) {
      managers.erase(it);
      // The erase has invalidated the iterator, so the loop must not go on.
      break;
    }
  }
}

// The pointer returned is borrowed, without a reference for the caller. The local handle is
// written even when the tag names no foundry and the result is null.
IFontFoundryInternal* CFontManager::foundry(long handle, long* local) const {
  long tag = foundry_tag(handle);
  *local = handle & 0xFFFFFF;
  if (tag != kCmfTag && tag != kNativeTag) return nullptr;
  return foundries_[tag - 1].get();
}

// Forwarding to the foundry of the handle.

#define KZ_FORWARD(call)                             \
  long local = 0;                                    \
  IFontFoundryInternal* f = foundry(handle, &local); \
  if (!f) return E_FAIL;                             \
  return f->call

STDMETHODIMP CFontManager::GetFoundryFromHandle(long handle, IFontFoundryInternal** result) {
  if (!result) return E_POINTER;
  *result = nullptr;
  long local = 0;
  IFontFoundryInternal* f = foundry(handle, &local);
  return f ? copy_out(f, result) : E_FAIL;
}

STDMETHODIMP CFontManager::GetFontName(long handle, HostString** result) {
  // Cleared here because the forward below can return E_FAIL before any foundry has seen the
  // pointer. A null pointer is let through for the foundry to refuse. The following forwards do
  // the same.
  if (result) *result = nullptr;
  KZ_FORWARD(GetFontName(local, result));
}
STDMETHODIMP CFontManager::GetFontFamily(long handle, FontFamilyConstants* result) {
  if (result) *result = KZ_FONT_FAMILY_UNKNOWN;
  KZ_FORWARD(GetFontFamily(local, result));
}
STDMETHODIMP CFontManager::GetFontStyle(long handle, long* result) {
  if (result) *result = 0;
  KZ_FORWARD(GetFontStyle(local, result));
}
STDMETHODIMP CFontManager::GetFontSize(long handle, long* result) {
  if (result) *result = 0;
  KZ_FORWARD(GetFontSize(local, result));
}
STDMETHODIMP CFontManager::GetStringBounds(long handle, HostString* string, long offset, long length, long* width,
                                           long* height) {
  if (width) *width = 0;
  if (height) *height = 0;
  KZ_FORWARD(GetStringBounds(local, string, offset, length, width, height));
}
STDMETHODIMP CFontManager::FontSupportsRange(long handle, long minChar, long maxChar, uint8_t* result) {
  if (result) *result = 0;
  KZ_FORWARD(FontSupportsRange(local, minChar, maxChar, result));
}

#undef KZ_FORWARD

STDMETHODIMP CFontManager::SetFontSize(long handle, long size, long* result) {
  if (!result) return E_POINTER;
  *result = 0;
  long local = 0, sized = 0;
  IFontFoundryInternal* f = foundry(handle, &local);
  if (!f) return E_FAIL;
  HRESULT hr = f->SetFontSize(local, size, &sized);
  if (FAILED(hr)) return hr;
  // A handle with tag 0 comes back with the CMF tag written out. With size 11, 0x02005800 is split
  // into tag 2 and 0x5800, resized to 0x580B and joined again as 0x0200580B.
  long tag = static_cast<long>(static_cast<unsigned long>(handle) >> 24);
  *result = tagged(tag == 0 ? kCmfTag : tag, sized);
  return S_OK;
}

// Choosing a font.

long CFontManager::choose(HostString* name, long family, TriBooleanConstants fixed, TriBooleanConstants bold,
                          TriBooleanConstants italic, long size, long minRange, long maxRange) {
  std::u16string wanted = code_units(name);
  FontRequestTraits request{family, fixed, bold, italic, size};
  // A candidate must beat the best score so far, so a score of 0 is never chosen, and on a tie the
  // earlier font wins, which puts the CMF foundry ahead of the native one. With no winner the
  // result is 0.
  uint32_t best = 0;
  long chosen = 0;
  for (long tag : {kCmfTag, kNativeTag}) {
    IFontFoundryInternal* f = foundries_[tag - 1].get();
    if (!f) continue;
    auto consider = [&](long local) {
      FontTraits traits;
      if (!traits_of(f, local, wanted, &traits)) return;
      // Fonts found in the CMF library are scored with their format version as well; the others go
      // by their traits alone.
      const LoadedCmf* cmf = tag == kCmfTag ? CmfLibrary::instance().font(local) : nullptr;
      uint32_t score = cmf ? bitmap_font_score(request, traits, cmf->font.version()) : font_score(request, traits);
      // Covering the printable ASCII range adds to the score but is not a condition.
      if (supports(f, local, 32, 127)) score += kCoversBasicLatin;
      if (score > best) {
        best = score;
        chosen = tagged(tag, local);
      }
    };
    long own = 0;
    // A foundry may choose for itself, and then only its pick is scored. E_NOTIMPL means that it
    // leaves the choice to the loop below; any other failure, or a handle of 0, means that it
    // contributes nothing.
    HRESULT hr = f->GetFont(name, family, fixed, bold, italic, size, minRange, maxRange, &own);
    if (SUCCEEDED(hr) && own) {
      consider(own);
    } else if (hr == E_NOTIMPL) {
      each_font(f, [&](long local) {
        // The range is a hard condition here, but only when both ends are given; -1 at either end
        // switches it off.
        if (minRange != -1 && maxRange != -1 && !supports(f, local, minRange, maxRange)) return;
        consider(local);
      });
    }
  }
  return chosen;
}

STDMETHODIMP CFontManager::GetFont2(HostString* name, long family, TriBooleanConstants fixed, TriBooleanConstants bold,
                                    TriBooleanConstants italic, long size, long minRange, long maxRange, long* result) {
  if (!result) return E_POINTER;
  *result = 0;
  // The tri-states take two bits each so that they cannot overlap in the packed number.
  CacheKey key{code_units(name), family, size, minRange, maxRange, (fixed & 3) | (bold & 3) << 2 | (italic & 3) << 4};
  auto found = cache().find(key);
  long handle = found != cache().end() ? found->second : 0;
  // Tested by presence and not by handle, because 0 is a valid cached answer: a request that found
  // nothing is not searched again.
  if (found == cache().end()) {
    handle = choose(name, family, fixed, bold, italic, size, minRange, maxRange);
    cache()[key] = handle;
  }
  // No font is not an error: the call returns S_OK with handle 0, so callers must test the handle
  // too.
  if (handle != 0) {
    long font_size = 0;
    // A font of any size is set to the size asked for (a size of -1 asks for none).
    long sized = 0;
    // For size 11 a scalable native face 0x02005800 reports size 0 and becomes 0x0200580B. A
    // raster face 16 pixels high reports 16 and is left as it is, even though 11 was asked for.
    if (SUCCEEDED(GetFontSize(handle, &font_size)) && font_size == 0 && size > 0 &&
        SUCCEEDED(SetFontSize(handle, size, &sized))) {
      handle = sized;
    }
  }
  *result = handle;
  return S_OK;
}

STDMETHODIMP CFontManager::GetFont(HostString* name, long family, uint8_t fixed, uint8_t bold, uint8_t italic,
                                   long size, long minRange, long maxRange, long* result) {
  return GetFont2(name, family, tri(fixed), tri(bold), tri(italic), size, minRange, maxRange, result);
}

STDMETHODIMP CFontManager::GetFontList2(long family, TriBooleanConstants fixed, TriBooleanConstants bold,
                                        TriBooleanConstants italic, long size, long minRange, long maxRange,
                                        IFontList** result) {
  if (!result) return E_POINTER;
  *result = nullptr;
  Ref<IFontList> list;
  HRESULT hr = create_object<CFontList>(module(), nullptr, IID_IFontList, list.put_void());
  if (FAILED(hr)) return hr == E_OUTOFMEMORY ? hr : E_OUTOFMEMORY;
  // The cast holds because the object was made as a CFontList just above; add() is not part of the
  // interface.
  CFontList* fonts = static_cast<CFontList*>(list.get());
  FontRequestTraits request{family, fixed, bold, italic, size};
  for (long tag : {kCmfTag, kNativeTag}) {
    IFontFoundryInternal* f = foundries_[tag - 1].get();
    if (!f) continue;
    each_font(f, [&](long local) {
      FontTraits traits;
      // The name is left empty because a list request has none. Unlike in choose, a font either
      // matches or is dropped; there is no ranking.
      if (!traits_of(f, local, std::u16string(), &traits) || !font_matches(request, traits)) return;
      // Handles go in as enumerated, CMF fonts first, so scalable native faces still have size 0.
      // A list without entries is still a success.
      if ((minRange == -1 || maxRange == -1 || supports(f, local, minRange, maxRange))) fonts->add(tagged(tag, local));
    });
  }
  *result = list.detach();
  return S_OK;
}

STDMETHODIMP CFontManager::GetFontList(long family, uint8_t fixed, uint8_t bold, uint8_t italic, long size,
                                       long minRange, long maxRange, IFontList** result) {
  return GetFontList2(family, tri(fixed), tri(bold), tri(italic), size, minRange, maxRange, result);
}

// Texts.

STDMETHODIMP CFontManager::GetWrappedStringBounds(long handle, HostString* string, long wrapWidth, long* width,
                                                  long* height) {
  if (!width || !height) return E_POINTER;
  *width = *height = 0;
  long local = 0;
  // Checked up front so that an unknown tag fails even if the text needs no measuring.
  if (!foundry(handle, &local)) return E_FAIL;
  std::u16string text = code_units(string);
  // The measuring callback can only answer yes or no, so the HRESULT of a failed measurement is
  // carried out through this variable.
  HRESULT failure = S_OK;
  wrap::Measure measure = [&](size_t start, size_t length, long* w, long* h) {
    failure = GetStringBounds(handle, string, static_cast<long>(start), static_cast<long>(length), w, h);
    return SUCCEEDED(failure);
  };
  wrap::Layout layout;
  // A negative width is wrapped as 0. On success the caller gets back the wrap width it passed in,
  // not the width of the longest line; only the height is computed.
  if (!wrap::wrap_text(text.data(), text.size(), static_cast<int>(wrapWidth < 0 ? 0 : wrapWidth), 1, measure,
                       &layout)) {
    return failure;
  }
  *width = wrapWidth;
  *height = layout.total_height;
  return S_OK;
}

STDMETHODIMP CFontManager::FitString(long handle, long width, HostString* string, HostString** result) {
  if (!result) return E_POINTER;
  *result = nullptr;
  HostRuntime* host = module()->host();
  HostString* empty = module()->empty_string();
  if (!string) return copy_out(empty, result);
  Ref<HostString> dots;
  HRESULT hr = host->CreateStringA("...", dots.put());
  if (FAILED(hr)) return hr;
  long e = 0, s = 0, h = 0;
  if (FAILED(hr = GetStringBounds(handle, dots.get(), 0, -1, &e, &h))) return hr;
  if (FAILED(hr = GetStringBounds(handle, string, 0, -1, &s, &h))) return hr;
  // This test comes before the one for a fitting text, so a width that leaves no room beyond the
  // dots gives the empty string whatever the text is.
  if (width - e <= 0) return copy_out(empty, result);
  if (s <= width) return copy_out(string, result);
  long keep = static_cast<long>(string->Length());
  long w = s;
  // Drops one unit at a time from the end and measures the remaining start anew, until it fits
  // beside the dots. With width 50, dots 9 wide and ten characters of 6, the limit is 41: seven
  // take 42, six take 36, so six are kept and the result is 45 wide.
  while (keep > 0 && w > width - e) {
    --keep;
    if (keep == 0) {
      // Nothing is left to measure; the result will be the dots alone.
      w = 0;
    } else if (FAILED(hr = GetStringBounds(handle, string, 0, keep, &w, &h))) {
      return hr;
    }
  }
  Ref<HostString> fitted;
  if (FAILED(hr = string->Substring(0, static_cast<UINT>(keep), fitted.put()))) return hr;
  if (FAILED(hr = fitted->Append(dots.get()))) return hr;
  *result = fitted.detach();
  return S_OK;
}

STDMETHODIMP CFontManager::RescanFonts() {
  for (Ref<IFontFoundryInternal>& f : foundries_) {
    Ref<IFontScanner> scanner;
    // Foundries without a scanner are passed over and a scanner's result is ignored, so the call
    // succeeds in any case.
    if (f && SUCCEEDED(f->QueryInterface(IID_IFontScanner, scanner.put_void()))) scanner->RescanFonts();
  }
  return S_OK;
}

// Automation forms.

STDMETHODIMP CFontManager::GetFont(BSTR name, long family, VARIANT_BOOL fixed, VARIANT_BOOL bold, VARIANT_BOOL italic,
                                   long size, long minRange, long maxRange, long* result) {
  // The Automation forms turn a BSTR into a host string that lives until the call returns, and
  // give up if that conversion fails. The type of the converted arguments then selects the
  // internal overload.
  HostText text(module(), name);
  if (FAILED(text.status())) return text.status();
  return GetFont(text.get(), family, to_flag(fixed), to_flag(bold), to_flag(italic), size, minRange, maxRange, result);
}

STDMETHODIMP CFontManager::GetFontList(long family, VARIANT_BOOL fixed, VARIANT_BOOL bold, VARIANT_BOOL italic,
                                       long size, long minRange, long maxRange, IFontList** result) {
  return GetFontList(family, to_flag(fixed), to_flag(bold), to_flag(italic), size, minRange, maxRange, result);
}

STDMETHODIMP CFontManager::GetFoundryFromHandle(long handle, IFontFoundry** result) {
  if (!result) return E_POINTER;
  *result = nullptr;
  long local = 0;
  IFontFoundryInternal* f = foundry(handle, &local);
  if (!f) return E_FAIL;
  // QueryInterface gives the caller a reference of its own.
  return f->QueryInterface(IID_IFontFoundry, reinterpret_cast<void**>(result));
}

STDMETHODIMP CFontManager::GetFontName(long handle, BSTR* result) {
  return string_result(result, [&](HostString** name) { return GetFontName(handle, name); });
}

STDMETHODIMP CFontManager::GetStringBounds(long handle, BSTR string, long offset, long length, long* width,
                                           long* height) {
  HostText text(module(), string);
  if (FAILED(text.status())) return text.status();
  return GetStringBounds(handle, text.get(), offset, length, width, height);
}

STDMETHODIMP CFontManager::FontSupportsRange(long handle, long minChar, long maxChar, VARIANT_BOOL* result) {
  if (!result) return E_POINTER;
  uint8_t flag = 0;
  // The flag starts at 0, so when the query fails before setting it, the caller reads false beside
  // the error code.
  HRESULT hr = FontSupportsRange(handle, minChar, maxChar, &flag);
  *result = to_bool(flag);
  return hr;
}

STDMETHODIMP CFontManager::GetWrappedStringBounds(long handle, BSTR string, long wrapWidth, long* width, long* height) {
  HostText text(module(), string);
  if (FAILED(text.status())) return text.status();
  return GetWrappedStringBounds(handle, text.get(), wrapWidth, width, height);
}

STDMETHODIMP CFontManager::FitString(long handle, long width, BSTR string, BSTR* result) {
  HostText text(module(), string);
  if (FAILED(text.status())) return text.status();
  return string_result(result, [&](HostString** fitted) { return FitString(handle, width, text.get(), fitted); });
}

STDMETHODIMP CFontManager::GetFont2(BSTR name, long family, TriBooleanConstants fixed, TriBooleanConstants bold,
                                    TriBooleanConstants italic, long size, long minRange, long maxRange, long* result) {
  HostText text(module(), name);
  if (FAILED(text.status())) return text.status();
  // The tri-states pass through unchanged, so this form, unlike GetFont, can leave a trait open.
  return GetFont2(text.get(), family, fixed, bold, italic, size, minRange, maxRange, result);
}

}  // namespace kz
