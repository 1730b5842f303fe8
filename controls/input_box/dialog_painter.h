#pragma once
// What no control of the input box paints: the dialog's background under and between the
// controls, and the edit field's caret over its text (a caret is drawn by whoever paints
// the window that holds it, and this window is the dialog's own).
#include <windows.h>

#include "kzcore.h"
#include "module/com_object.h"
#include "shell/window/window_listener.h"

namespace kz {

class DialogPainter : public WindowListener {
 public:
  static constexpr InterfaceEntry<DialogPainter> kInterfaces[] = {
      {IID_IUnknown, as<DialogPainter, IWindowEvents>},
      {IID_IWindowEvents, as<DialogPainter, IWindowEvents>},
  };
  // Advised on background (the dialog's root window) and on the edit field's window, after
  // the field, so the caret goes over the text.
  DialogPainter(ISystemShell* shell, IWindow* background, long back_color)
      : shell_(Ref<ISystemShell>::share(shell)), background_(background), back_color_(back_color) {}

  virtual ~DialogPainter() = default;

  STDMETHODIMP Painting(IWindow* window, ICanvas* canvas) override;

 private:
  HRESULT draw_caret(IWindow* window, ICanvas* canvas);
  Ref<ISystemShell> shell_;
  IWindow* background_;  // compared only: the window holds the painter, not the other way
  long back_color_;
};

}  // namespace kz
