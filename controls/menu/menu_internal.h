#pragma once
// The menu as the module's own classes call it: the frame attaches it to its desktop
// window, feeds it the window's commands and detaches it when the window goes.
#include <windows.h>
#include <cstdint>

#include "kzcore.h"
#include "shell/frame/frame_menu_internal.h"

namespace kz {

// attach, detach and FireMenu come first, from what a frame asks of its menu.
struct IMenuInternal : public IFrameMenuInternal {
  virtual HRESULT STDMETHODCALLTYPE CreateMenuItem(long parent, long* handle) = 0;
  virtual HRESULT STDMETHODCALLTYPE DestroyMenuItem(long handle) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_MenuItemName(long handle, HostString** value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_MenuItemName(long handle, HostString* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_MenuItemShortcut(long handle, short* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_MenuItemShortcut(long handle, short value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_MenuItemEnabled(long handle, uint8_t* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_MenuItemEnabled(long handle, uint8_t value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_MenuItemVisible(long handle, uint8_t* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_MenuItemVisible(long handle, uint8_t value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_MenuItemChecked(long handle, uint8_t* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_MenuItemChecked(long handle, uint8_t value) = 0;

  // The one listener: iid is IID_IMenuEvents or DIID__IMenuEvents_dispatch, otherwise
  // CONNECT_E_CANNOTCONNECT; a second listener gets CONNECT_E_ADVISELIMIT.
  virtual HRESULT STDMETHODCALLTYPE AdviseListener(REFIID iid, IUnknown* listener, DWORD* cookie) = 0;
  virtual HRESULT STDMETHODCALLTYPE UnadviseListener(DWORD cookie) = 0;
};

}  // namespace kz

__CRT_UUID_DECL(kz::IMenuInternal, 0x933C4810, 0x9BF7, 0x4FD0, 0x8C, 0x03, 0x68, 0xD7, 0xD4, 0x12, 0x00, 0x65)
