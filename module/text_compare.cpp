/*
 * Compares host strings of either width by viewing their characters in place and ordering them by
 * code unit, then by length.
 */
#include "module/text_compare.h"

namespace kz {

// The view holds no reference, so text must outlive it.
TextView view_of(HostString* text) {
  TextView view;
  if (!text) return view;
  BOOL wide = FALSE;
  if (FAILED(text->GetChars(&view.chars, &wide))) return TextView{};
  view.wide = wide != FALSE;
  view.length = view.chars ? text->Length() : 0;
  return view;
}

int compare_text(const TextView& a, const TextView& b) {
  size_t common = a.length < b.length ? a.length : b.length;
  for (size_t i = 0; i < common; ++i) {
    unsigned x = a.at(i), y = b.at(i);
    if (x != y) return x < y ? -1 : 1;
  }
  // All shared units match here, so the shorter text sorts first: ab comes before abc.
  if (a.length == b.length) return 0;
  return a.length < b.length ? -1 : 1;
}

int compare_text(HostString* a, HostString* b) { return compare_text(view_of(a), view_of(b)); }

}  // namespace kz
