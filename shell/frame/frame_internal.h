#pragma once
// The frame's internal interface: what the shell and the windows of its tree call on a
// frame besides IFrame. Reached with QueryInterface(__uuidof(IFrameInternal)) on any
// interface of a frame.
#include <windows.h>
#include <unknwn.h>

#include "kzcore.h"
#include "module/unique.h"

namespace kz {

class Module;
struct IShellInternal;

struct IFrameInternal : public IUnknown {
  virtual IFrame* STDMETHODCALLTYPE automation() = 0;
  virtual HWND STDMETHODCALLTYPE hwnd() = 0;
  // The shell that made the frame (not held; null once the frame is detached).
  virtual IShellInternal* STDMETHODCALLTYPE shell() = 0;
  virtual bool STDMETHODCALLTYPE may_take_input() = 0;
  // Forgets the system window and releases the tree, canvas, menu and sinks' state;
  // called by the shell when the frame is destroyed.
  virtual void STDMETHODCALLTYPE detach() = 0;

  // Calls from the shell's window procedure.
  virtual void STDMETHODCALLTYPE OnPaint(short left, short top, short width, short height) = 0;
  virtual void STDMETHODCALLTYPE OnPenDown(short x, short y) = 0;
  virtual void STDMETHODCALLTYPE OnPenUp(short x, short y) = 0;
  virtual void STDMETHODCALLTYPE OnPenMove(short x, short y) = 0;
  virtual void STDMETHODCALLTYPE OnKeyDown(LONG virtualKeyCode, LONG state) = 0;
  virtual void STDMETHODCALLTYPE OnKeyUp(LONG virtualKeyCode, LONG state) = 0;
  virtual void STDMETHODCALLTYPE OnChar(LONG keyCode, LONG state) = 0;
  virtual void STDMETHODCALLTYPE OnClose() = 0;
  // A command of the window's menu bar (the item's handle).
  virtual void STDMETHODCALLTYPE OnCommand(WORD handle) = 0;
  virtual void STDMETHODCALLTYPE SetFrameFocus(bool gotFocus) = 0;
};

// A frame for window with one reference: its root window covers the client area.
// canvas (null when it could not be made) is held by the frame.
// dc (the window's device context that canvas draws on) passes to the frame.
HRESULT make_frame(Module* module, IShellInternal* shell, HWND window, WindowDc dc, ICanvas* canvas,
                   IFrameInternal** result);

}  // namespace kz

__CRT_UUID_DECL(kz::IFrameInternal, 0xBB59FF7C, 0xBEBD, 0x4A16, 0x89, 0xBE, 0x18, 0x33, 0x3F, 0x45, 0x75, 0x69)
