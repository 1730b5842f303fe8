#pragma once
// CFrame: one desktop system window made by the shell, the root window
// of its tree, its canvas, its menu and its hosted window. The shell's window
// procedure calls the On* operations of its internal interface; the frame turns
// them into calls on the root window's event handler.
#include <windows.h>
#include <cstdint>

#include "module/connection_point.h"
#include "module/object.h"
#include "module/ref.h"
#include "module/unique.h"
#include "shell/frame/frame_internal.h"
#include "shell/frame/frame_menu_internal.h"

namespace kz {

struct IWindowInternal;

class CFrame : public IFrameInternal,
               public ObjectBase,
               public Dispatch<IFrame>,
               public ErrorSupport<IFrame>,
               public ConnectionPoints,
               public ClassInformation<CFrame, IFrameInternal> {
 public:
  static constexpr ModuleSlot kSlot = ModuleSlot::None;
  static constexpr InterfaceEntry<CFrame> kInterfaces[] = {
      {IID_IUnknown, as<CFrame, IFrameInternal>},
      {__uuidof(IFrameInternal), as<CFrame, IFrameInternal>},
      {IID_IDispatch, as<CFrame, IFrame>},
      {IID_IFrame, as<CFrame, IFrame>},
      {IID_ISupportErrorInfo, as<CFrame, ISupportErrorInfo>},
      {IID_IConnectionPointContainer, as<CFrame, IConnectionPointContainer>},
      {IID_IClassInformation, as<CFrame, IClassInformation>},
  };
  explicit CFrame(Module* module);
  ~CFrame() override;

  // IFrameInternal
  IFrame* STDMETHODCALLTYPE automation() override { return static_cast<IFrame*>(this); }
  HWND STDMETHODCALLTYPE hwnd() override { return hwnd_; }
  IShellInternal* STDMETHODCALLTYPE shell() override { return shell_; }
  bool STDMETHODCALLTYPE may_take_input() override { return enabled_ != 0; }
  void STDMETHODCALLTYPE detach() override;
  void STDMETHODCALLTYPE OnPaint(short left, short top, short width, short height) override;
  void STDMETHODCALLTYPE OnPenDown(short x, short y) override;
  void STDMETHODCALLTYPE OnPenUp(short x, short y) override;
  void STDMETHODCALLTYPE OnPenMove(short x, short y) override;
  void STDMETHODCALLTYPE OnKeyDown(LONG virtualKeyCode, LONG state) override;
  void STDMETHODCALLTYPE OnKeyUp(LONG virtualKeyCode, LONG state) override;
  void STDMETHODCALLTYPE OnChar(LONG keyCode, LONG state) override;
  void STDMETHODCALLTYPE OnClose() override;
  void STDMETHODCALLTYPE OnCommand(WORD handle) override;
  void STDMETHODCALLTYPE SetFrameFocus(bool gotFocus) override;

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
  friend HRESULT make_frame(Module* module, IShellInternal* shell, HWND window, WindowDc dc, ICanvas* canvas,
                            IFrameInternal** result);
  enum class Key { Down, Up, Press };
  void on_key(Key kind, LONG code, LONG state);

  HWND hwnd_ = nullptr;
  WindowDc window_dc_;               // released with the system window
  IShellInternal* shell_ = nullptr;  // not held: the shell holds its frames
  Ref<IWindowInternal> root_;
  Ref<IWindowInternal> hosted_;
  Ref<ICanvas> canvas_;
  Ref<IFrameMenuInternal> menu_;  // made on first use
  uint8_t visible_ = 0, enabled_ = 0xFF, suppress_paint_ = 0;
  UniqueBstr title_;
  ConnectionPoint point_;
};

}  // namespace kz
