#pragma once
// A label or a button drawn in a window of the module's tree. It listens to the window's
// events through the plain interface: it paints on Painting and, as a button, reports a
// press released inside it to its one sink.
#include <windows.h>
#include <string>

#include "controls/input_box/dialog_controls.h"
#include "kzcore.h"
#include "module/com_object.h"
#include "module/subscription.h"
#include "shell/window/window_listener.h"

namespace kzstandin {

class StandInControl : public kz::IDialogButton, public kz::WindowListener {
 public:
  enum class Kind { Label, Button };
  static constexpr kz::InterfaceEntry<StandInControl> kInterfaces[] = {
      {IID_IUnknown, kz::as<StandInControl, kz::IDialogControl>},
      {__uuidof(kz::IDialogControl), kz::as<StandInControl, kz::IDialogControl>},
      {IID_IWindowEvents, kz::as<StandInControl, IWindowEvents>},
  };
  explicit StandInControl(Kind kind) : kind_(kind) {}
  virtual ~StandInControl() = default;
  // Only a button is one.
  HRESULT query_other_interface(REFIID iid, void** result);

  // IDialogControl, IDialogButton
  STDMETHODIMP Attach(IWindow* window) override;
  STDMETHODIMP Detach() override;
  STDMETHODIMP SetCaption(BSTR text) override;
  STDMETHODIMP SetBackColor(long color) override;
  STDMETHODIMP SetFontName(BSTR name) override;
  STDMETHODIMP Advise(kz::IDialogButtonEvents* sink) override;
  STDMETHODIMP Unadvise() override;

  // IWindowEvents
  STDMETHODIMP Painting(IWindow* window, ICanvas* canvas) override;
  STDMETHODIMP PointerDown(IWindow* window, short x, short y, LONG state) override;
  STDMETHODIMP PointerUp(IWindow* window, short x, short y, LONG state) override;

 private:
  bool inside(short x, short y) const;
  void repaint();

  Kind kind_;
  kz::Ref<IWindow> window_;  // while attached
  kz::Subscription window_events_;
  // Holds a reference until Unadvise or Detach.
  kz::Ref<kz::IDialogButtonEvents> sink_;
  // Painting reads caption_ but not font_, which is why SetFontName asks for no repaint.
  std::wstring caption_, font_;
  long back_color_ = 0xFFFFFF;
  // True while a press is open and the pointer capture is held; a label never sets it.
  bool pressed_ = false;
};

}  // namespace kzstandin
