#include "controls/message_box/message_box.h"

#include "module/automation.h"

namespace kz {

// GAP: the desktop has no device message box; E_NOTIMPL tells the application so.
STDMETHODIMP CMessageBox::ShowMessageBox(HostString*, long, long, long* retVal) {
  if (!retVal) return E_POINTER;
  *retVal = 0;
  return E_NOTIMPL;
}

STDMETHODIMP CMessageBox::ShowMessageBox(BSTR prompt, long type, long severity, long* retVal) {
  HostText text(module(), prompt);
  if (FAILED(text.status())) return text.status();
  return ShowMessageBox(text.get(), type, severity, retVal);
}

}  // namespace kz
