#include "controls/input_box/input_box.h"

#include "controls/input_box/input_dialog.h"
#include "module/automation.h"

namespace kz {

namespace {

// Dialog coordinates are 16-bit; a position beyond them is clamped to the screen's range.
short dialog_coordinate(long value, long offset) {
  long v = value + offset;
  return static_cast<short>(v < -32768 ? -32768 : v > 32767 ? 32767 : v);
}

}  // namespace

// helpFile and context are taken for the signature's sake: the desktop has no help for it.
STDMETHODIMP CInputBox::ShowInputBox(HostString* prompt, HostString* title, HostString* defaultString, long x, long y,
                                     HostString* helpFile, long context, HostString** result) {
  return InputDialog::run(module(), prompt, title, defaultString, dialog_coordinate(x, 20), dialog_coordinate(y, 40),
                          result);
}

STDMETHODIMP CInputBox::ShowInputBox(BSTR prompt, BSTR Title, BSTR defaultString, long x, long y, BSTR helpFile,
                                     long context, BSTR* retVal) {
  if (!retVal) return E_POINTER;
  *retVal = nullptr;
  HostText p(module(), prompt), t(module(), Title), d(module(), defaultString), h(module(), helpFile);
  for (const HostText* text : {&p, &t, &d, &h}) {
    if (FAILED(text->status())) return text->status();
  }
  return string_result(retVal, [&](HostString** out) { return ShowInputBox(p, t, d, x, y, h, context, out); });
}

}  // namespace kz
