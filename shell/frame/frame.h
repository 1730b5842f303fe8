#pragma once
// CFrame: one desktop system window made by the shell, the root window
// of its tree, its canvas, its menu and its hosted window. The shell's window
// procedure calls the on_* operations; the frame turns them into calls on the
// root window's event handler.
#include <windows.h>
#include <cstdint>

#include "controls/menu/menu_internal.h"
#include "module/connection_point.h"
#include "module/object.h"
#include "module/ref.h"
#include "module/unique.h"

namespace kz {

class CWindow;
struct IShellInternal;

class CFrame : public ObjectBase,
               public Dispatch<IFrame>,
               public ErrorSupport<IFrame>,
               public ConnectionPoints,
               public ClassInformation<CFrame, CFrame> {
 public:
  static constexpr ModuleSlot kSlot = ModuleSlot::None;
  static constexpr InterfaceEntry<CFrame> kInterfaces[] = {
      {IID_IUnknown, as<CFrame, IFrame>},
      {IID_IDispatch, as<CFrame, IFrame>},
      {IID_IFrame, as<CFrame, IFrame>},
      {IID_ISupportErrorInfo, as<CFrame, ISupportErrorInfo>},
      {IID_IConnectionPointContainer, as<CFrame, IConnectionPointContainer>},
      {IID_IClassInformation, as<CFrame, IClassInformation>},
  };
  explicit CFrame(Module* module);
  ~CFrame() override;

  // A frame for window with one reference: its root window covers the client area.
  // canvas (null when it could not be made) is held by the frame.
  // dc (the window's device context that canvas draws on) passes to the frame.
  static HRESULT make(Module* module, IShellInternal* shell, HWND window, WindowDc dc, ICanvas* canvas,
                      CFrame** result);

  IFrame* automation() { return static_cast<IFrame*>(this); }
  HWND hwnd() const { return hwnd_; }
  IShellInternal* shell() const { return shell_; }
  bool may_take_input() const { return enabled_ != 0; }
  // Forgets the system window and releases the tree, canvas, menu and sinks' state;
  // called by the shell when the frame is destroyed.
  void detach();

  // Calls from the shell's window procedure.
  void OnPaint(short left, short top, short width, short height);
  void OnPenDown(short x, short y);
  void OnPenUp(short x, short y);
  void OnPenMove(short x, short y);
  void OnKeyDown(LONG virtualKeyCode, LONG state);
  void OnKeyUp(LONG virtualKeyCode, LONG state);
  void OnChar(LONG keyCode, LONG state);
  void OnClose();
  // A command of the window's menu bar (the item's handle).
  void OnCommand(WORD handle);
  void SetFrameFocus(bool gotFocus);

  // IFrame
  STDMETHODIMP get_Title(BSTR* value) override;
  STDMETHODIMP put_Title(BSTR value) override;
  STDMETHODIMP get_Menu(IMenu2** value) override;
  STDMETHODIMP get_Shell(IShell** value) override;
  STDMETHODIMP get_window(IWindow** value) override;
  STDMETHODIMP get_canvas(ICanvas** value) override;
  STDMETHODIMP get_visible(VARIANT_BOOL* value) override;
  STDMETHODIMP put_visible(VARIANT_BOOL value) override;
  STDMETHODIMP get_Enabled(VARIANT_BOOL* value) override;
  STDMETHODIMP put_Enabled(VARIANT_BOOL value) override;
  STDMETHODIMP Paint(short Left, short Top, short Width, short Height, IWindow* window) override;
  STDMETHODIMP GetBounds(short* Left, short* Top, short* Width, short* Height) override;
  STDMETHODIMP SetBounds(short Left, short Top, short Width, short Height) override;
  STDMETHODIMP GetClientBounds(short* Left, short* Top, short* Width, short* Height) override;
  STDMETHODIMP get_SystemWindow(LONG* value) override;
  STDMETHODIMP get_SuppressPaint(VARIANT_BOOL* value) override;
  STDMETHODIMP put_SuppressPaint(VARIANT_BOOL value) override;

 private:
  enum class Key { Down, Up, Press };
  void on_key(Key kind, LONG code, LONG state);

  HWND hwnd_ = nullptr;
  WindowDc window_dc_;               // released with the system window
  IShellInternal* shell_ = nullptr;  // not held: the shell holds its frames
  Ref<CWindow> root_;
  Ref<CWindow> hosted_;
  Ref<ICanvas> canvas_;
  Ref<IMenuInternal> menu_;  // made on first use
  uint8_t visible_ = 0, enabled_ = 0xFF, suppress_paint_ = 0;
  UniqueBstr title_;
  ConnectionPoint point_;
};

}  // namespace kz
