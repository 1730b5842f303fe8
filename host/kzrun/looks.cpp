/*
 * Keeps the table of looks and answers from it: a style code for a text, or the names and rows for
 * display. A new look is added in known_looks alone, and the other functions pick it up.
 */
#include "host/kzrun/looks.h"

#include <cwchar>
#include <cwctype>

namespace kzrun {

const std::vector<Look>& known_looks() {
  static const std::vector<Look> looks = {
      {L"desktop", 100, 1024, 768, L"the desktop's own look"},
      {L"palm", 300, 160, 160, L"Palm OS handhelds"},
      {L"series80", 500, 640, 200, L"Series 80 communicators"},
      {L"series60", 600, 176, 208, L"Series 60 phones"},
      {L"uiq", 700, 208, 320, L"UIQ phones"},
      {L"800", 800, 320, 320, L"the fifth look: Palm OS at double density"},
  };
  return looks;
}

bool style_of(const std::wstring& text, long* style) {
  for (const Look& look : known_looks()) {
    // Names go first; "800" is a name and a number, and gives 800 either way.
    if (_wcsicmp(text.c_str(), look.name) == 0) {
      *style = look.style;
      return true;
    }
  }
  // The module reads at most three characters of the style.
  if (text.empty() || text.size() > 3) return false;
  // Digits need not match a known look: "450" is accepted, and "007" gives 7. A sign or a space is
  // refused.
  for (wchar_t c : text) {
    if (!iswdigit(c)) return false;
  }
  *style = wcstol(text.c_str(), nullptr, 10);
  return true;
}

std::wstring look_names() {
  std::wstring names;
  for (const Look& look : known_looks()) names += (names.empty() ? L"" : L", ") + std::wstring(look.name);
  return names;
}

std::wstring look_table() {
  std::wstring table;
  for (const Look& look : known_looks()) {
    // Each row ends in a line break, the last too; run_command cuts that one off before printing.
    table += std::wstring(look.name) + L" " + std::to_wstring(look.style) + L" " + std::to_wstring(look.screen_width) +
             L"x" + std::to_wstring(look.screen_height) + L" " + look.what + L"\n";
  }
  return table;
}

}  // namespace kzrun
