#pragma once
// The input box's modal dialog, alive for one ShowInputBox call: a frame of the shell with a
// prompt, an edit field and the Ok and Cancel buttons, and a message filter that keeps the
// user in the dialog until one of them (or the close box) answers.
#include <windows.h>

#include "controls/input_box/dialog_controls.h"
#include "controls/input_box/dialog_edit_field.h"
#include "controls/input_box/dialog_painter.h"
#include "module/com_object.h"
#include "module/subscription.h"
#include "shell/shell/shell_internal.h"

namespace kz {

class Module;

class InputDialog : public IMessageFilter, public IDialogButtonEvents {
 public:
  enum Result : long { kOpen = 0, kOk = 1, kCancel = 2 };
  // The shell takes the filter as it is given; the buttons find their listener by its events.
  static constexpr InterfaceEntry<InputDialog> kInterfaces[] = {
      {IID_IUnknown, as<InputDialog, IDialogButtonEvents>},
      {__uuidof(IDialogButtonEvents), as<InputDialog, IDialogButtonEvents>},
  };

  // Shows the dialog with its top-left corner at (left, top) and returns once it is answered:
  // the edited text for Ok, the module's empty string for Cancel and the close box.
  static HRESULT run(Module* module, HostString* prompt, HostString* title, HostString* text, short left, short top,
                     HostString** result);

  explicit InputDialog(Module* module) : module_(module) {}
  virtual ~InputDialog() = default;

  // IMessageFilter: the modality hook.
  STDMETHODIMP FilterMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;
  // IDialogButtonEvents
  STDMETHODIMP Clicked(IDialogControl* button) override;

 private:
  HRESULT open(HostString* prompt, HostString* title, HostString* text, short left, short top);
  HRESULT place(const CLSID& clsid, REFIID iid, short left, short top, short width, short height, BSTR caption,
                void** control);
  HRESULT paint_what_no_control_paints();
  void wait();
  bool frame_alive();
  void close();

  Module* module_;
  Ref<IShell> shell_;
  Ref<IShellInternal> shell_internal_;
  Ref<IEventManager> events_;
  Ref<IFrame> frame_;
  HWND hwnd_ = nullptr;
  Ref<IWindow> root_, edit_window_;
  Ref<IDialogControl> prompt_;
  Ref<IDialogButton> ok_, cancel_;
  DialogEditField edit_;
  Subscription background_events_, caret_events_;  // of the painter
  long result_ = kOpen;
  short left_ = 0, top_ = 0, width_ = 0, height_ = 0;  // the dialog on the screen
  bool filtering_ = false;
  bool quit_ = false;  // a WM_QUIT arrived while the dialog was open: passed on after it
  WPARAM quit_code_ = 0;
};

}  // namespace kz
