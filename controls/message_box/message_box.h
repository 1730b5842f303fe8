#pragma once
// A device message box. The desktop build has none: every request fails with E_NOTIMPL,
// so an application can tell and fall back to the input box or a frame of its own.
#include <windows.h>

#include "controls/message_box/message_box_internal.h"
#include "module/object.h"

namespace kz {

class CMessageBox : public IMessageBoxInternal,
                    public ObjectBase,
                    public Dispatch<IMessageBox>,
                    public ErrorSupport<IMessageBox>,
                    public ClassInformation<CMessageBox, IMessageBoxInternal> {
 public:
  static constexpr ModuleSlot kSlot = ModuleSlot::None;
  static constexpr InterfaceEntry<CMessageBox> kInterfaces[] = {
      {IID_IUnknown, as<CMessageBox, IMessageBoxInternal>},
      {IID_IDispatch, as<CMessageBox, IMessageBox>},
      {IID_IMessageBox, as<CMessageBox, IMessageBox>},
      {__uuidof(IMessageBoxInternal), as<CMessageBox, IMessageBoxInternal>},
      {IID_ISupportErrorInfo, as<CMessageBox, ISupportErrorInfo>},
      {IID_IClassInformation, as<CMessageBox, IClassInformation>},
  };
  explicit CMessageBox(Module* module) : ObjectBase(module) {}

  STDMETHODIMP ShowMessageBox(HostString* prompt, long type, long severity, long* retVal) override;
  STDMETHODIMP ShowMessageBox(BSTR prompt, long type, long severity, long* retVal) override;
};

}  // namespace kz
