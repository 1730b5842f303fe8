#pragma once
// The input box's edit field: the module's text edit shown in one window of the dialog.
#include <windows.h>

#include "kzcore.h"
#include "module/ref.h"

namespace kz {

class Module;

class DialogEditField {
 public:
  // Places a text edit holding text in window, the caret at its end.
  HRESULT create(Module* module, IWindow* window, HostString* text);
  // The text as the user left it.
  HRESULT text(HostString** result);
  void destroy();

 private:
  Ref<IUnknown> edit_;
};

}  // namespace kz
