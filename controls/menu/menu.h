#pragma once
// CMenu: the menu bar of a frame's desktop window, with nested pop-up menus, on the
// system's own menus. Items are found by the handle each carries (its command identifier
// and its item data); handles count up from 42 and are never reused. Choosing an item
// fires MenuItemChosen to the menu's one listener.
#include <windows.h>
#include <cstdint>

#include "controls/menu/menu_internal.h"
#include "controls/menu/menu_items.h"
#include "module/connection_point.h"
#include "module/object.h"
#include "module/ref.h"
#include "module/unique.h"

namespace kz {

class CMenu : public IMenuInternal,
              public ObjectBase,
              public Dispatch<IMenu2>,
              public ErrorSupport<IMenu2>,
              public ConnectionPoints,
              public ClassInformation<CMenu, IMenuInternal> {
 public:
  static constexpr ModuleSlot kSlot = ModuleSlot::None;
  static constexpr InterfaceEntry<CMenu> kInterfaces[] = {
      {IID_IUnknown, as<CMenu, IMenuInternal>},
      {__uuidof(IMenuInternal), as<CMenu, IMenuInternal>},
      {__uuidof(IFrameMenuInternal), as<CMenu, IFrameMenuInternal>},
      {IID_IDispatch, as<CMenu, IMenu2>},
      {IID_IMenu, as<CMenu, IMenu2>},
      {IID_IMenu2, as<CMenu, IMenu2>},
      {IID_ISupportErrorInfo, as<CMenu, ISupportErrorInfo>},
      {IID_IConnectionPointContainer, as<CMenu, IConnectionPointContainer>},
      {IID_IClassInformation, as<CMenu, IClassInformation>},
  };
  static constexpr long kFirstHandle = 42;

  explicit CMenu(Module* module);
  ~CMenu() override;

  IMenu2* automation() { return static_cast<IMenu2*>(this); }

  // IMenuInternal
  STDMETHODIMP attach(IFrame* frame) override;
  STDMETHODIMP detach() override;
  STDMETHODIMP get_MenuItemName(long handle, HostString** value) override;
  STDMETHODIMP put_MenuItemName(long handle, HostString* value) override;
  STDMETHODIMP get_MenuItemEnabled(long handle, uint8_t* value) override;
  STDMETHODIMP put_MenuItemEnabled(long handle, uint8_t value) override;
  STDMETHODIMP get_MenuItemVisible(long handle, uint8_t* value) override;
  STDMETHODIMP put_MenuItemVisible(long handle, uint8_t value) override;
  STDMETHODIMP get_MenuItemChecked(long handle, uint8_t* value) override;
  STDMETHODIMP put_MenuItemChecked(long handle, uint8_t value) override;
  STDMETHODIMP AdviseListener(REFIID iid, IUnknown* listener, DWORD* cookie) override;
  STDMETHODIMP UnadviseListener(DWORD cookie) override;

  // Both interfaces
  STDMETHODIMP CreateMenuItem(long parent, long* handle) override;
  STDMETHODIMP DestroyMenuItem(long handle) override;
  STDMETHODIMP get_MenuItemShortcut(long handle, short* value) override;
  STDMETHODIMP put_MenuItemShortcut(long handle, short value) override;
  STDMETHODIMP FireMenu(long handle) override;

  // IMenu2
  STDMETHODIMP get_MenuItemName(long handle, BSTR* value) override;
  STDMETHODIMP put_MenuItemName(long handle, BSTR value) override;
  STDMETHODIMP get_MenuItemEnabled(long handle, VARIANT_BOOL* value) override;
  STDMETHODIMP put_MenuItemEnabled(long handle, VARIANT_BOOL value) override;
  STDMETHODIMP get_MenuItemVisible(long handle, VARIANT_BOOL* value) override;
  STDMETHODIMP put_MenuItemVisible(long handle, VARIANT_BOOL value) override;
  STDMETHODIMP get_MenuItemChecked(long handle, VARIANT_BOOL* value) override;
  STDMETHODIMP put_MenuItemChecked(long handle, VARIANT_BOOL value) override;

 private:
  HWND window() const;
  bool ensure_bar();
  // The item's place in the bar or one of its pop-ups; false when there is no bar or no such item.
  bool find(long handle, MenuItemPlace* place) const;
  void redraw() const;

  Ref<IFrame> frame_;
  UniqueMenu bar_;  // destroyed with every pop-up in it
  long next_handle_ = kFirstHandle;
  ConnectionPoint point_;
};

}  // namespace kz
