/*
 * Converts text in two passes, one to measure and one to write; where an exact form is asked for,
 * the bytes are then widened again and compared with the source. The public functions clear the
 * result, settle empty and oversized input, and turn a failed allocation into Failed, and the
 * helpers rely on them for that. The result is meant for use only after Done, since a refusal can
 * leave converted bytes in it.
 */
#include "module/code_page_text.h"

#include <climits>
#include <new>

namespace kz {

namespace {

TextConversion narrow(const WCHAR* text, int count, std::string& result) {
  // UTF-8 knows no best fit and no default character; it refuses lone surrogates instead.
  bool utf8 = GetACP() == CP_UTF8;
  DWORD flags = utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
  BOOL used_default = FALSE;
  // WideCharToMultiByte rejects a used-default pointer for UTF-8, so one is passed only for other
  // code pages.
  BOOL* check = utf8 ? nullptr : &used_default;
  int size = WideCharToMultiByte(CP_ACP, flags, text, count, nullptr, 0, nullptr, check);
  if (size <= 0)
    return GetLastError() == ERROR_NO_UNICODE_TRANSLATION ? TextConversion::NoExactForm : TextConversion::Failed;
  // Under code page 1252, U+0100 has no byte of its own: with best fit off the default character
  // stands in, used_default is set and the text is refused. Substitution would give a plain A.
  if (used_default) return TextConversion::NoExactForm;
  result.resize(static_cast<size_t>(size));
  if (WideCharToMultiByte(CP_ACP, flags, text, count, &result[0], size, nullptr, check) != size)
    return TextConversion::Failed;
  return used_default ? TextConversion::NoExactForm : TextConversion::Done;
}

// Any text has an 8-bit form once substitutes are allowed: only memory or the system fail.
TextConversion narrow_with_substitutes(const WCHAR* text, int count, std::string& result) {
  int size = WideCharToMultiByte(CP_ACP, 0, text, count, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return TextConversion::Failed;
  result.resize(static_cast<size_t>(size));
  return WideCharToMultiByte(CP_ACP, 0, text, count, &result[0], size, nullptr, nullptr) == size
             ? TextConversion::Done
             : TextConversion::Failed;
}

TextConversion widen(const char* text, int count, std::wstring& result) {
  // Without MB_ERR_INVALID_CHARS a malformed byte does not fail the call.
  int size = MultiByteToWideChar(CP_ACP, 0, text, count, nullptr, 0);
  if (size <= 0) return TextConversion::Failed;
  result.resize(static_cast<size_t>(size));
  return MultiByteToWideChar(CP_ACP, 0, text, count, &result[0], size) == size ? TextConversion::Done
                                                                               : TextConversion::Failed;
}

}  // namespace

TextConversion ansi_of_wide(const WCHAR* text, size_t length, std::string& result, Unmapped unmapped) {
  result.clear();
  // The system call fails for a count of zero, so empty text is answered here.
  if (length == 0) return TextConversion::Done;
  if (length > INT_MAX) return TextConversion::Failed;
  try {
    if (unmapped == Unmapped::Substitute) return narrow_with_substitutes(text, static_cast<int>(length), result);
    TextConversion done = narrow(text, static_cast<int>(length), result);
    if (done != TextConversion::Done) return done;
    // The code page must give the same text back: a look-alike that slipped
    // through the flags would not.
    std::wstring back;
    if (widen(result.data(), static_cast<int>(result.size()), back) != TextConversion::Done)
      return TextConversion::Failed;
    return back.compare(0, std::wstring::npos, text, length) == 0 ? TextConversion::Done : TextConversion::NoExactForm;
  } catch (const std::bad_alloc&) {
    return TextConversion::Failed;
  }
}

TextConversion wide_of_ansi(const char* text, size_t length, std::wstring& result) {
  result.clear();
  if (length == 0) return TextConversion::Done;
  if (length > INT_MAX) return TextConversion::Failed;
  try {
    return widen(text, static_cast<int>(length), result);
  } catch (const std::bad_alloc&) {
    return TextConversion::Failed;
  }
}

}  // namespace kz
