#pragma once
// The classes a script can create by name: the runner's own test classes
// ("KZRun.HostTest", "KZRun.HostByRef"), then every class the host run-time knows
// (the module's "CShell" or "KZCore.CShell", and ProgIDs of the machine).
#include <oaidl.h>

#include "host/runtime/runtime.h"

namespace kzrun {

class ObjectCatalog {
 public:
  explicit ObjectCatalog(kzhost::Runtime& runtime) : runtime_(runtime) {}

  HRESULT create(const WCHAR* name, IDispatch** result);

 private:
  kzhost::Runtime& runtime_;
};

}  // namespace kzrun
