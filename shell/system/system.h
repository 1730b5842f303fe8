#pragma once
// CSystem: minimizes or restores the application's current frame and
// tells the application, through ISystemEvents2, what the shell saw happen to it.
#include <windows.h>

#include "module/connection_point.h"
#include "module/object.h"

namespace kz {

// The operations the shell calls (the module's slot for the class holds this interface).
struct ISystemInternal : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE OnMinimized() = 0;
  virtual HRESULT STDMETHODCALLTYPE OnActivated() = 0;
  virtual HRESULT STDMETHODCALLTYPE OnDeactivated() = 0;
};

class CSystem : public ISystemInternal,
                public ObjectBase,
                public Dispatch<ISystem>,
                public ErrorSupport<ISystem>,
                public ConnectionPoints {
 public:
  static constexpr ModuleSlot kSlot = ModuleSlot::System;
  static constexpr InterfaceEntry<CSystem> kInterfaces[] = {
      {IID_IUnknown, as<CSystem, ISystemInternal>},
      {IID_IDispatch, as<CSystem, ISystem>},
      {IID_ISystem, as<CSystem, ISystem>},
      {IID_ISupportErrorInfo, as<CSystem, ISupportErrorInfo>},
      {IID_IConnectionPointContainer, as<CSystem, IConnectionPointContainer>},
  };
  explicit CSystem(Module* module);

  // The system object of module, if one exists (no reference added).
  static ISystemInternal* existing(Module* module);

  STDMETHODIMP OnMinimized() override;
  STDMETHODIMP OnActivated() override;
  STDMETHODIMP OnDeactivated() override;

  STDMETHODIMP MinimizeApplication() override;
  STDMETHODIMP MaximizeApplication() override;

 private:
  HRESULT show_current_frame(int command);
  ConnectionPoint point_;
};

}  // namespace kz
