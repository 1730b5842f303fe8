#pragma once
// The controls that the input box places on its dialog: a label and buttons from the host's
// control module, an outside component. The module creates them through the host by these
// fixed class identifiers and talks to them through these interfaces only.
#include <windows.h>
#include <unknwn.h>

#include "kzcore.h"

namespace kz {

// A control shown in a window of the module's tree: it paints the window and hears its input.
struct IDialogControl : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Attach(IWindow* window) = 0;
  // Lets go of the window (and of every sink).
  virtual HRESULT STDMETHODCALLTYPE Detach() = 0;
  virtual HRESULT STDMETHODCALLTYPE SetCaption(BSTR text) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetBackColor(long color) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetFontName(BSTR name) = 0;
};

struct IDialogButtonEvents : public IUnknown {
  // The pointer went down and came up again inside the button.
  virtual HRESULT STDMETHODCALLTYPE Clicked(IDialogControl* button) = 0;
};

struct IDialogButton : public IDialogControl {
  // One sink (held until Unadvise or Detach); a second fails with CONNECT_E_ADVISELIMIT.
  virtual HRESULT STDMETHODCALLTYPE Advise(IDialogButtonEvents* sink) = 0;
  virtual HRESULT STDMETHODCALLTYPE Unadvise() = 0;
};

// Tags that carry the class identifiers of the host's label and button.
struct DialogLabelClass;
struct DialogButtonClass;

}  // namespace kz

__CRT_UUID_DECL(kz::IDialogControl, 0xF4EBCEA8, 0x71E0, 0x4F07, 0x93, 0x37, 0x2A, 0x1A, 0x9C, 0x25, 0x58, 0x8E)
__CRT_UUID_DECL(kz::IDialogButtonEvents, 0x5D58F8CA, 0x0E34, 0x49FA, 0x81, 0xC1, 0x53, 0xE2, 0x1B, 0x42, 0xA4, 0xCC)
__CRT_UUID_DECL(kz::IDialogButton, 0xFBEBD6B2, 0x8583, 0x429E, 0xA6, 0xE5, 0xF9, 0x73, 0x4B, 0xD8, 0xAD, 0xA1)
__CRT_UUID_DECL(kz::DialogLabelClass, 0x4E7F6B80, 0x0ACC, 0x4242, 0xB9, 0xCB, 0x4F, 0x9D, 0x87, 0x99, 0x47, 0x9E)
__CRT_UUID_DECL(kz::DialogButtonClass, 0x4F691EA2, 0x755E, 0x4AEA, 0xBF, 0x22, 0x10, 0x99, 0x40, 0x22, 0x04, 0xB8)
