#pragma once
// A stand-in for the device's shared scroll indicator and edit-mode object, for tests
// on the desktop: one of each per process, registered as class objects of the process
// (CoRegisterClassObject) so that the host's creation by identifier finds them.
#include "host/scroll_indicator/scroll_indicator.h"

namespace kzhost {

struct IndicatorState {
  BYTE shown = 0;
  short minimum = 0, maximum = 0, position = 0;
  long mode = 0;
};

// The one state that both stand-ins share, as the device's do.
IndicatorState& indicator_state();

// Registers both classes for the calling thread's apartment; the result unregisters them.
class IndicatorRegistration {
 public:
  IndicatorRegistration();
  ~IndicatorRegistration();
  IndicatorRegistration(const IndicatorRegistration&) = delete;
  IndicatorRegistration& operator=(const IndicatorRegistration&) = delete;
  HRESULT status() const { return status_; }

 private:
  DWORD indicator_cookie_ = 0, mode_cookie_ = 0;
  HRESULT status_ = E_FAIL;
};

}  // namespace kzhost
