#pragma once
// The shell's internal interface: what other classes of the module call on the
// shell besides its automation interfaces. Reached with
// QueryInterface(__uuidof(IShellInternal)) on any interface of the shell, or through
// Module::create_object(CLSID_CShell, __uuidof(IShellInternal), ...).
#include <windows.h>
#include <unknwn.h>

#include "kzcore.h"

namespace kz {

struct IWindowInternal;
struct IFrameInternal;

// An object offered every Win32 message before it is dispatched.
struct IMessageFilter : public IUnknown {
  // S_OK: the message is consumed; S_FALSE: pass it on.
  virtual HRESULT STDMETHODCALLTYPE FilterMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) = 0;
};

using DeferredFunction = void (*)(void* argument);

struct IShellInternal : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE AddMessageFilter(IMessageFilter* filter) = 0;
  // 0x80040200 when the filter is not in the list.
  virtual HRESULT STDMETHODCALLTYPE RemoveMessageFilter(IMessageFilter* filter) = 0;
  // Runs function(argument) once at the start of the next loop turn.
  virtual HRESULT STDMETHODCALLTYPE PostDeferredCall(DeferredFunction function, void* argument) = 0;
  // Runs function(argument) after the current turn of the innermost Loop (S_FALSE: no Loop runs).
  virtual HRESULT STDMETHODCALLTYPE PostLoopDeferredCall(DeferredFunction function, void* argument) = 0;
  // Event sources other than frames (timers, sockets, serial ports) that can make the loop
  // wait for messages; while none is registered and no frame exists Iterate returns at once.
  virtual HRESULT STDMETHODCALLTYPE RegisterEventSource(IUnknown* source) = 0;
  virtual HRESULT STDMETHODCALLTYPE UnregisterEventSource(IUnknown* source) = 0;

  // The invalid list, for windows (frame coordinates).
  virtual HRESULT STDMETHODCALLTYPE AddInvalidateWindow(IWindowInternal* window, short left, short top, short width,
                                                        short height) = 0;
  // Focus and capture as internal objects (null: none).
  virtual IWindowInternal* STDMETHODCALLTYPE focus_window() = 0;
  virtual HRESULT STDMETHODCALLTYPE set_focus_window(IWindowInternal* window) = 0;
  virtual IWindowInternal* STDMETHODCALLTYPE capture_window() = 0;
  virtual HRESULT STDMETHODCALLTYPE set_capture_window(IWindowInternal* window) = 0;
  // The off-screen buffer that windows paint into (no reference added; null when it could
  // not be made at start-up).
  virtual ICanvas* STDMETHODCALLTYPE offscreen_canvas() = 0;
  // Copies an area of the off-screen buffer to the frame's system window.
  virtual HRESULT STDMETHODCALLTYPE update_frame(IFrameInternal* frame, short left, short top, short width,
                                                 short height) = 0;
  // The window that shows the caret (null: none).
  virtual IWindowInternal* STDMETHODCALLTYPE caret_window() = 0;
  virtual HRESULT STDMETHODCALLTYPE set_caret_window(IWindowInternal* window) = 0;
};

}  // namespace kz

__CRT_UUID_DECL(kz::IShellInternal, 0x1B6F0C43, 0x7D2E, 0x4A55, 0x9E, 0x31, 0x5C, 0x0A, 0x7D, 0x8E, 0x9F, 0x10)
