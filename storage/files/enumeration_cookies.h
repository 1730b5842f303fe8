#pragma once
// Enumeration states handed to callers as 32-bit cookies. A cookie is a key, never an
// address, so one that was ended or never given is refused instead of followed; 0 is
// never given.
#include <windows.h>

#include <map>
#include <memory>

namespace kz {

template <class State>
class EnumerationCookies {
 public:
  LONG add(std::unique_ptr<State> state) {
    LONG cookie = next_++;
    states_[cookie] = std::move(state);
    return cookie;
  }
  State* find(LONG cookie) const {
    auto found = states_.find(cookie);
    return found == states_.end() ? nullptr : found->second.get();
  }
  bool remove(LONG cookie) { return states_.erase(cookie) != 0; }

 private:
  std::map<LONG, std::unique_ptr<State>> states_;
  LONG next_ = 1;
};

}  // namespace kz
