/*
 * Joins two sides in one COM object: the shell reports state changes through ISystemInternal, the
 * application calls ISystem, and point_ carries the resulting events outward. kInterfaces decides
 * which base answers each interface identifier.
 */
#pragma once
// CSystem: minimizes or restores the application's current frame and
// tells the application, through ISystemEvents2, what the shell saw happen to it.
#include <windows.h>

#include "module/connection_point.h"
#include "module/object.h"
#include "shell/system/system_internal.h"

namespace kz {

class CSystem : public ISystemInternal,
                public ObjectBase,
                public Dispatch<ISystem>,
                public ErrorSupport<ISystem>,
                public ConnectionPoints,
                public ClassInformation<CSystem, ISystemInternal> {
 public:
  static constexpr ModuleSlot kSlot = ModuleSlot::System;
  // IUnknown is answered through the ISystemInternal base, since COM needs one fixed identity
  // pointer per object; IDispatch goes through ISystem, the base with the automation methods.
  static constexpr InterfaceEntry<CSystem> kInterfaces[] = {
      {IID_IUnknown, as<CSystem, ISystemInternal>},
      {__uuidof(ISystemInternal), as<CSystem, ISystemInternal>},
      {IID_IDispatch, as<CSystem, ISystem>},
      {IID_ISystem, as<CSystem, ISystem>},
      {IID_ISupportErrorInfo, as<CSystem, ISupportErrorInfo>},
      {IID_IConnectionPointContainer, as<CSystem, IConnectionPointContainer>},
      {IID_IClassInformation, as<CSystem, IClassInformation>},
  };
  explicit CSystem(Module* module);

  STDMETHODIMP OnMinimized() override;
  STDMETHODIMP OnActivated() override;
  STDMETHODIMP OnDeactivated() override;

  STDMETHODIMP MinimizeApplication() override;
  STDMETHODIMP MaximizeApplication() override;

 private:
  // command is a ShowWindow command such as SW_MINIMIZE.
  HRESULT show_current_frame(int command);
  ConnectionPoint point_;
};

}  // namespace kz
