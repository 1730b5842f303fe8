#pragma once
// The arguments of an event on their way to a script handler. A script engine takes
// a by-reference argument only as a reference to a variant, so each typed reference
// travels as a reference to a variant holding a copy of its value; what the handler
// leaves there is converted back to the declared type and stored through the
// source's reference, releasing the value it replaces.
#include <windows.h>
#include <oleauto.h>
#include <vector>

namespace kzrun {

class EventArguments {
 public:
  explicit EventArguments(const DISPPARAMS* source);
  ~EventArguments();
  EventArguments(const EventArguments&) = delete;
  EventArguments& operator=(const EventArguments&) = delete;

  DISPPARAMS* params() { return &params_; }
  void write_back();

 private:
  const DISPPARAMS* source_;
  std::vector<VARIANT> passed_;
  std::vector<VARIANT> values_;  // the copies behind adapted references; VT_EMPTY elsewhere
  std::vector<bool> adapted_;
  DISPPARAMS params_{};
};

}  // namespace kzrun
