#include "devices/clipboard/clipboard.h"

#include <cstring>
#include <string>

#include "module/automation.h"
#include "module/code_page_text.h"
#include "module/module.h"
#include "module/unique.h"

namespace kz {

namespace {

// Holds the clipboard open for one operation; it is closed on every path out.
class OpenClipboardScope {
 public:
  OpenClipboardScope() : open_(OpenClipboard(nullptr) != FALSE) {}
  ~OpenClipboardScope() {
    if (open_) CloseClipboard();
  }
  OpenClipboardScope(const OpenClipboardScope&) = delete;
  OpenClipboardScope& operator=(const OpenClipboardScope&) = delete;
  bool open() const { return open_; }

 private:
  bool open_;
};

bool supported(long format) { return format == kzClipboardText; }

// The characters of a text, or none for a missing one.
HRESULT wide_text(HostString* text, std::wstring* out) {
  out->clear();
  if (!text || text->Length() == 0) return S_OK;
  const WCHAR* chars = nullptr;
  HRESULT hr = text->LockWide(&chars);
  if (FAILED(hr)) return hr;
  out->assign(chars, text->Length());
  text->UnlockWide();
  return S_OK;
}

// A movable global block holding bytes followed by terminator_size zero bytes.
UniqueGlobal global_copy(const void* bytes, size_t size, size_t terminator_size) {
  UniqueGlobal block(GlobalAlloc(GMEM_MOVEABLE, size + terminator_size));
  auto* target = block ? static_cast<char*>(GlobalLock(block.get())) : nullptr;
  if (!target) return UniqueGlobal();
  if (size) memcpy(target, bytes, size);
  memset(target + size, 0, terminator_size);
  GlobalUnlock(block.get());
  return block;
}

// Hands a block to the open clipboard, which owns it from then on.
HRESULT place(UINT format, UniqueGlobal block) {
  if (!block) return E_OUTOFMEMORY;
  if (!SetClipboardData(format, block.get())) return E_FAIL;
  (void)block.release();
  return S_OK;
}

// The clipboard's text up to its terminator, never past the block's end: the data comes
// from whatever program put it there.
HRESULT read_unicode_text(Module* module, HostString** result) {
  HANDLE data = GetClipboardData(CF_UNICODETEXT);
  if (!data) return module->host()->CreateStringW(L"", 0, result);
  const auto* chars = static_cast<const WCHAR*>(GlobalLock(data));
  if (!chars) return E_FAIL;
  size_t limit = GlobalSize(data) / sizeof(WCHAR);
  size_t length = 0;
  while (length < limit && chars[length]) ++length;
  HRESULT hr = module->host()->CreateStringW(chars, static_cast<UINT>(length), result);
  GlobalUnlock(data);
  return hr;
}

}  // namespace

STDMETHODIMP CClipboard::GetText(long format, HostString** result) {
  if (!result) return E_POINTER;
  *result = nullptr;
  if (!supported(format)) return E_INVALIDARG;
  OpenClipboardScope clipboard;
  if (!clipboard.open()) return E_FAIL;
  // The system offers every text as UTF-16 as well, made from the 8-bit text where that
  // is all a program gave; reading it keeps characters the code page cannot hold.
  return read_unicode_text(module(), result);
}

STDMETHODIMP CClipboard::SetText(HostString* data, long format) {
  if (!supported(format)) return E_INVALIDARG;
  std::wstring text;
  HRESULT hr = wide_text(data, &text);
  if (FAILED(hr)) return hr;
  // Programs that read 8-bit text get the code page's substitutes for what it lacks, as
  // in the text the system makes for them; only a failed conversion stops the call, before
  // the clipboard changes.
  std::string ansi;
  if (ansi_of_wide(text, ansi, Unmapped::Substitute) != TextConversion::Done) return E_OUTOFMEMORY;
  OpenClipboardScope clipboard;
  if (!clipboard.open()) return E_FAIL;
  if (!EmptyClipboard()) return E_FAIL;
  hr = place(CF_TEXT, global_copy(ansi.data(), ansi.size(), 1));
  if (FAILED(hr)) return hr;
  // The exact text too, so a character the code page lacks is not lost for other programs.
  return place(CF_UNICODETEXT, global_copy(text.data(), text.size() * sizeof(WCHAR), sizeof(WCHAR)));
}

STDMETHODIMP CClipboard::GetFormat(long format, BYTE* result) {
  if (!result) return E_POINTER;
  *result = 0;
  if (!supported(format)) return E_INVALIDARG;
  OpenClipboardScope clipboard;
  if (!clipboard.open()) return E_FAIL;
  *result = IsClipboardFormatAvailable(CF_TEXT) ? 0xFF : 0;
  return S_OK;
}

STDMETHODIMP CClipboard::Clear() {
  OpenClipboardScope clipboard;
  if (!clipboard.open()) return E_FAIL;
  return EmptyClipboard() ? S_OK : E_FAIL;
}

STDMETHODIMP CClipboard::GetText(KZClipboardFormatConstants format, BSTR* result) {
  return string_result(result, [&](HostString** text) { return GetText(static_cast<long>(format), text); });
}

STDMETHODIMP CClipboard::SetText(BSTR data, KZClipboardFormatConstants format) {
  HostText text(module(), data);
  if (FAILED(text.status())) return text.status();
  return SetText(text.get(), static_cast<long>(format));
}

STDMETHODIMP CClipboard::GetFormat(KZClipboardFormatConstants format, VARIANT_BOOL* result) {
  if (!result) return E_POINTER;
  *result = VARIANT_FALSE;
  BYTE available = 0;
  HRESULT hr = GetFormat(static_cast<long>(format), &available);
  *result = to_bool(available);
  return hr;
}

// GAP: only text moves through the clipboard; data of other kinds answers E_NOTIMPL.
STDMETHODIMP CClipboard::SetData(VARIANT, KZClipboardFormatConstants) { return E_NOTIMPL; }

STDMETHODIMP CClipboard::GetData(KZClipboardFormatConstants, VARIANT* result) {
  if (result) VariantInit(result);
  return E_NOTIMPL;
}

}  // namespace kz
