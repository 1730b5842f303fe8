#pragma once
// The looks an application can be run in: the display style codes the module knows,
// by name, with the screen of the devices each look comes from.
#include <string>
#include <vector>

namespace kzrun {

struct Look {
  const wchar_t* name;
  long style;  // the display style code the module reads
  int screen_width;
  int screen_height;
  const wchar_t* what;
};

const std::vector<Look>& known_looks();

// A name of known_looks() (in any case) or a display style code of one to three digits,
// which is what the module reads; false for anything else.
bool style_of(const std::wstring& text, long* style);

// "desktop, palm, series80, series60, uiq, 800"
std::wstring look_names();
// One line a look: "palm 300 160x160 Palm OS handhelds".
std::wstring look_table();

}  // namespace kzrun
