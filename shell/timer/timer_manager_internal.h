#pragma once
// The timer manager's operations as the module's own classes call them.
#include <windows.h>
#include <cstdint>

#include "kzcore.h"

namespace kz {

struct ITimerManagerInternal : public IUnknown {
  // A new timer of period ms, started when running is 0xFF.
  virtual HRESULT STDMETHODCALLTYPE CreateTimer(long period, uint8_t running, ITimer** timer) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_TimerCount(long* value) = 0;
};

}  // namespace kz

__CRT_UUID_DECL(kz::ITimerManagerInternal, 0xBBAB21D9, 0x5DCB, 0x44D2, 0x93, 0x0F, 0x67, 0x02, 0x15, 0x0A, 0x85, 0x53)
