#pragma once
// CInputBox: asks for one line of text in a modal dialog made of the module's own frame and
// windows (input_dialog.h); the call returns when the user answers.
#include <windows.h>

#include "controls/input_box/input_box_internal.h"
#include "module/object.h"

namespace kz {

class CInputBox : public IInputBoxInternal,
                  public ObjectBase,
                  public Dispatch<IInputBox>,
                  public ErrorSupport<IInputBox>,
                  public ClassInformation<CInputBox, IInputBoxInternal> {
 public:
  static constexpr ModuleSlot kSlot = ModuleSlot::None;
  static constexpr InterfaceEntry<CInputBox> kInterfaces[] = {
      {IID_IUnknown, as<CInputBox, IInputBoxInternal>},
      {__uuidof(IInputBoxInternal), as<CInputBox, IInputBoxInternal>},
      {IID_IDispatch, as<CInputBox, IInputBox>},
      {IID_IInputBox, as<CInputBox, IInputBox>},
      {IID_ISupportErrorInfo, as<CInputBox, ISupportErrorInfo>},
      {IID_IClassInformation, as<CInputBox, IClassInformation>},
  };
  explicit CInputBox(Module* module) : ObjectBase(module) {}

  STDMETHODIMP ShowInputBox(HostString* prompt, HostString* title, HostString* defaultString, long x, long y,
                            HostString* helpFile, long context, HostString** result) override;
  STDMETHODIMP ShowInputBox(BSTR prompt, BSTR Title, BSTR defaultString, long x, long y, BSTR helpFile, long context,
                            BSTR* retVal) override;
};

}  // namespace kz
