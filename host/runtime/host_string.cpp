/*
 * Holds text either as ANSI bytes or as 16-bit characters and edits it in whichever form it has. A
 * string turns wide when an edit needs it and does not turn back. LockWide lends out a 16-bit
 * pointer and counts the loan; Insert, Delete and Fill refuse to work until UnlockWide has been
 * called as often, because an edit could move or change the lent text. Reading and copying stay
 * possible during a lock.
 */
#include "host/runtime/host_string.h"

namespace kzhost {

namespace {

std::wstring widen_ansi(const std::string& text) {
  // MultiByteToWideChar treats a length of 0 as an error, so empty text is answered here.
  if (text.empty()) return std::wstring();
  // The first call only measures. With an explicit length no terminator is counted, and embedded
  // nulls survive.
  int n = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), &out[0], n);
  return out;
}

}  // namespace

// Null text gives an empty string whatever the length says.
HostString* HostStringImpl::narrow(const char* text, size_t length) {
  kz::Ref<HostStringImpl> s = kz::make_self<HostStringImpl>();
  if (s) s->narrow_.assign(text ? text : "", text ? length : 0);
  return s.detach();
}

HostString* HostStringImpl::wide(const WCHAR* text, size_t length) {
  kz::Ref<HostStringImpl> s = kz::make_self<HostStringImpl>();
  if (!s) return nullptr;
  s->is_wide_ = true;
  s->wide_.assign(text ? text : L"", text ? length : 0);
  return s.detach();
}

STDMETHODIMP_(UINT) HostStringImpl::Length() { return static_cast<UINT>(is_wide_ ? wide_.size() : narrow_.size()); }

// The pointer is borrowed and takes no lock, so the next edit can invalidate it. The length comes
// from Length, in units of the form reported.
STDMETHODIMP HostStringImpl::GetChars(const void** chars, BOOL* wide) {
  if (!chars || !wide) return E_POINTER;
  *wide = is_wide_;
  *chars = is_wide_ ? static_cast<const void*>(wide_.c_str()) : static_cast<const void*>(narrow_.c_str());
  return S_OK;
}

STDMETHODIMP HostStringImpl::LockWide(const WCHAR** text) {
  if (!text) return E_POINTER;
  if (is_wide_) {
    *text = wide_.c_str();
  } else {
    // Converted for the first lock only: doing it again could move the buffer that an earlier
    // holder still reads.
    if (locks_ == 0) locked_ = widen_ansi(narrow_);
    *text = locked_.c_str();
  }
  // Wide strings count too, although they lend their own buffer, since the count is what blocks
  // edits.
  ++locks_;
  return S_OK;
}

STDMETHODIMP HostStringImpl::UnlockWide() {
  if (locks_ == 0) return E_UNEXPECTED;
  if (--locks_ == 0) locked_.clear();
  return S_OK;
}

std::wstring HostStringImpl::as_wide() const { return is_wide_ ? wide_ : widen_ansi(narrow_); }

std::wstring HostStringImpl::wide_text_of(HostString* text) {
  const void* chars = nullptr;
  BOOL wide = FALSE;
  if (!text || FAILED(text->GetChars(&chars, &wide))) return std::wstring();
  if (wide) return std::wstring(static_cast<const WCHAR*>(chars), text->Length());
  return widen_ansi(std::string(static_cast<const char*>(chars), text->Length()));
}

void HostStringImpl::widen() {
  if (is_wide_) return;
  wide_ = widen_ansi(narrow_);
  narrow_.clear();
  is_wide_ = true;
}

STDMETHODIMP HostStringImpl::Insert(UINT at, HostString* text) {
  if (at > Length()) return E_INVALIDARG;
  if (locks_) return E_ACCESSDENIED;
  const void* chars = nullptr;
  BOOL wide = FALSE;
  // Bytes go in directly only when both sides are narrow. Otherwise this string is widened first:
  // wide "X" put at 1 into narrow "ab" leaves wide "aXb".
  if (text && SUCCEEDED(text->GetChars(&chars, &wide)) && !wide && !is_wide_) {
    narrow_.insert(at, static_cast<const char*>(chars), text->Length());
    return S_OK;
  }
  widen();
  wide_.insert(at, wide_text_of(text));
  return S_OK;
}

STDMETHODIMP HostStringImpl::Append(HostString* text) { return Insert(Length(), text); }

STDMETHODIMP HostStringImpl::Delete(UINT at, UINT count) {
  if (at > Length()) return E_INVALIDARG;
  if (locks_) return E_ACCESSDENIED;
  // A count that runs past the end removes just what is there.
  if (is_wide_)
    wide_.erase(at, count);
  else
    narrow_.erase(at, count);
  return S_OK;
}

STDMETHODIMP HostStringImpl::CopyChars(UINT at, UINT count, WCHAR* out) {
  if (!out) return E_POINTER;
  // Subtracting after the check on at avoids the wrap that at + count could have. Unlike
  // Substring, a range that is too long is refused; out gets exactly count characters and no
  // terminator.
  if (at > Length() || count > Length() - at) return E_INVALIDARG;
  std::wstring wide = as_wide();
  wide.copy(out, count, at);
  return S_OK;
}

STDMETHODIMP HostStringImpl::Fill(WCHAR ch, UINT count) {
  if (locks_) return E_ACCESSDENIED;
  // Up to 0x7F a character fits in one byte unchanged; above that the cast to char would lose it.
  // A string that is already wide stays wide even for plain ASCII.
  if (ch > 0x7F) widen();
  if (is_wide_)
    wide_.assign(count, ch);
  else
    narrow_.assign(count, static_cast<char>(ch));
  return S_OK;
}

STDMETHODIMP HostStringImpl::Substring(UINT at, UINT count, HostString** result) {
  if (!result) return E_POINTER;
  *result = nullptr;
  if (at > Length()) return E_INVALIDARG;
  // Cuts the count to what remains: at 3 with count 10 in a string of length 5 gives 2 characters.
  UINT n = count < Length() - at ? count : Length() - at;
  *result = is_wide_ ? wide(wide_.c_str() + at, n) : narrow(narrow_.c_str() + at, n);
  return *result ? S_OK : E_OUTOFMEMORY;
}

// The copy keeps the narrow or wide form but starts with no locks of its own.
STDMETHODIMP HostStringImpl::Clone(HostString** result) { return Substring(0, Length(), result); }

}  // namespace kzhost
