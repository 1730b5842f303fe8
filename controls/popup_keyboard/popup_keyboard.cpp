/*
 * Answers the keyboard's properties with fixed values: hidden, at 0,0, with no size and no
 * auto-completion. Getters go through answer(), while setters accept any value and store nothing,
 * so a value that was set is not read back. The connection point is published on construction, so
 * listeners can connect.
 */
#include "controls/popup_keyboard/popup_keyboard.h"

namespace kz {

namespace {

// Value is deduced from both arguments, so callers cast their constant to the exact type: short(0)
// works, while a bare 0 would be an int and not compile against a short*.
template <class Value>
HRESULT answer(Value* result, Value value) {
  if (!result) return E_POINTER;
  *result = value;
  return S_OK;
}

}  // namespace

CPopupKeyboard::CPopupKeyboard(Module* module)
    : ObjectBase(module),
      point_(static_cast<IConnectionPointContainer*>(this), IID_IPopupKeyboardEvents,
             DIID__IPopupKeyboardEvents_dispatch, SinkLimit::EachOnce) {
  publish({&point_});
}

STDMETHODIMP CPopupKeyboard::get_visible(VARIANT_BOOL* result) { return answer(result, VARIANT_BOOL(VARIANT_FALSE)); }

// There is no keyboard to show: the request succeeds and nothing changes.
STDMETHODIMP CPopupKeyboard::put_visible(VARIANT_BOOL) { return S_OK; }

STDMETHODIMP CPopupKeyboard::get_x(short* result) { return answer(result, short(0)); }

STDMETHODIMP CPopupKeyboard::get_y(short* result) { return answer(result, short(0)); }

STDMETHODIMP CPopupKeyboard::get_Width(short* result) { return answer(result, short(0)); }

STDMETHODIMP CPopupKeyboard::get_Height(short* result) { return answer(result, short(0)); }

STDMETHODIMP CPopupKeyboard::get_AutoCompletion(VARIANT_BOOL* result) {
  return answer(result, VARIANT_BOOL(VARIANT_FALSE));
}

STDMETHODIMP CPopupKeyboard::put_AutoCompletion(VARIANT_BOOL) { return S_OK; }

}  // namespace kz
