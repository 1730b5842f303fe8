/*
 * Doubles a number, fires an event whose reply becomes the method's answer, and offers a method
 * that reports E_NOTIMPL.
 */
#include "host/kzrun/host_test.h"

namespace kzrun {

HostTest::HostTest() { publish({&said_}); }

HRESULT HostTest::Twice(long value, long* result) {
  if (!result) return E_POINTER;
  *result = 2 * value;
  return S_OK;
}

HRESULT HostTest::Say(BSTR text, long* answer) {
  if (!answer) return E_POINTER;
  // Remains the answer if no sink sets it.
  long reply = 0;
  said_.sinks().fire(KZ_EVENT(IHostTestEvents, Said), text, &reply);
  *answer = reply;
  return S_OK;
}

HRESULT HostTest::Unbuilt(long* value) {
  if (value) *value = 0;
  return E_NOTIMPL;
}

}  // namespace kzrun
