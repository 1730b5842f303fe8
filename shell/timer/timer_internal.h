#pragma once
// The timer operations as the module's own classes call them (scroll bars, the socket
// and serial managers): the automation operations with 8-bit flags, and listeners of
// the module that hear Trigger through the plain event interface.
#include <windows.h>
#include <cstdint>

#include "kzcore.h"

namespace kz {

struct ITimerInternal : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE get_Period(long* value) = 0;
  // A negative value counts as 0; a new value restarts a running timer.
  virtual HRESULT STDMETHODCALLTYPE put_Period(long value) = 0;
  virtual HRESULT STDMETHODCALLTYPE Start() = 0;
  virtual HRESULT STDMETHODCALLTYPE Stop() = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Running(uint8_t* running) = 0;  // 0 or 0xFF
  // Trigger(timer) is called on listener each time the timer fires (a reference is held).
  virtual HRESULT STDMETHODCALLTYPE AdviseListener(ITimerEvents* listener, DWORD* cookie) = 0;
  virtual HRESULT STDMETHODCALLTYPE UnadviseListener(DWORD cookie) = 0;
};

}  // namespace kz

__CRT_UUID_DECL(kz::ITimerInternal, 0xD529A3CD, 0x8F1B, 0x411F, 0xB7, 0x18, 0xB7, 0x54, 0xB9, 0x3B, 0x15, 0xAB)
