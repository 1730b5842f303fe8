#pragma once
// Counts the access violations raised while it lives, also those that the system swallows:
// a fault in a window procedure or timer callback that the system called back (for a
// message sent by ShowWindow, say) does not end the program, it only skips the rest of the
// procedure. Re-entry tests run under it, best under Wine's heap checking
// (WINEDEBUG=warn+heap), which makes a freed block fault where it is used.
#include <windows.h>

namespace kztest {

class FaultWatch {
 public:
  FaultWatch() : handler_(AddVectoredExceptionHandler(1, &FaultWatch::seen)) { faults_ = 0; }
  ~FaultWatch() { RemoveVectoredExceptionHandler(handler_); }
  FaultWatch(const FaultWatch&) = delete;
  FaultWatch& operator=(const FaultWatch&) = delete;
  LONG faults() const { return faults_; }
  void* last_address() const { return address_; }

 private:
  static LONG CALLBACK seen(EXCEPTION_POINTERS* e) {
    if (e->ExceptionRecord->ExceptionCode == EXCEPTION_ACCESS_VIOLATION) {
      InterlockedIncrement(&faults_);
      address_ = e->ExceptionRecord->ExceptionAddress;
    }
    return EXCEPTION_CONTINUE_SEARCH;
  }
  void* handler_;
  static inline LONG faults_ = 0;
  static inline void* address_ = nullptr;
};

}  // namespace kztest
