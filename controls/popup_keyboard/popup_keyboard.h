#pragma once
// The device's on-screen keyboard; one per module. The desktop has no such keyboard:
// the class lets device applications run unchanged and reports one that is never shown.
#include <windows.h>

#include "module/connection_point.h"
#include "module/object.h"

namespace kz {

class CPopupKeyboard : public ObjectBase,
                       public Dispatch<IPopupKeyboard2>,
                       public ErrorSupport<IPopupKeyboard2>,
                       public ConnectionPoints {
 public:
  static constexpr ModuleSlot kSlot = ModuleSlot::PopupKeyboard;
  static constexpr InterfaceEntry<CPopupKeyboard> kInterfaces[] = {
      {IID_IUnknown, as<CPopupKeyboard, IPopupKeyboard2>},
      {IID_IDispatch, as<CPopupKeyboard, IPopupKeyboard2>},
      {IID_IPopupKeyboard, as<CPopupKeyboard, IPopupKeyboard2>},
      {IID_IPopupKeyboard2, as<CPopupKeyboard, IPopupKeyboard2>},
      {IID_ISupportErrorInfo, as<CPopupKeyboard, ISupportErrorInfo>},
      {IID_IConnectionPointContainer, as<CPopupKeyboard, IConnectionPointContainer>},
  };
  explicit CPopupKeyboard(Module* module);

  STDMETHODIMP get_visible(VARIANT_BOOL* result) override;
  STDMETHODIMP put_visible(VARIANT_BOOL value) override;
  STDMETHODIMP get_x(short* result) override;
  STDMETHODIMP get_y(short* result) override;
  STDMETHODIMP get_Width(short* result) override;
  STDMETHODIMP get_Height(short* result) override;
  STDMETHODIMP get_AutoCompletion(VARIANT_BOOL* result) override;
  STDMETHODIMP put_AutoCompletion(VARIANT_BOOL value) override;

 private:
  // Applications connect to it as on a device; with no keyboard it never fires.
  ConnectionPoint point_;
};

}  // namespace kz
