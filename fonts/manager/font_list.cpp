/*
 * Walks the collected handles, with the cookie as the current position.
 */
#include "fonts/manager/font_list.h"

namespace kz {

namespace {
// Past the end, or in an empty list, the answer is S_FALSE and the handle stays at the 0 its
// caller stored.
HRESULT at(const std::vector<long>& handles, long position, long* handle) {
  if (position < 0 || static_cast<size_t>(position) >= handles.size()) return S_FALSE;
  *handle = handles[static_cast<size_t>(position)];
  return S_OK;
}
}  // namespace

STDMETHODIMP CFontList::EnumFirstFont(long* cookie, long* handle) {
  if (!cookie || !handle) return E_POINTER;
  *cookie = *handle = 0;
  return at(handles_, 0, handle);
}

STDMETHODIMP CFontList::EnumNextFont(long* cookie, long* handle) {
  if (!cookie || !handle) return E_POINTER;
  *handle = 0;
  *cookie += 1;
  return at(handles_, *cookie, handle);
}

}  // namespace kz
