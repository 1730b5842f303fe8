/*
 * Finds the maker of an object by its class name: the runner's own table is searched first,
 * ignoring case, and the run-time is asked for any other name. An own class therefore wins over a
 * machine class of the same name.
 */
#include "host/kzrun/object_catalog.h"

#include "host/kzrun/host_by_ref.h"
#include "host/kzrun/host_test.h"

namespace kzrun {

namespace {

struct OwnClass {
  const WCHAR* name;
  HRESULT (*make)(REFIID iid, void** result);
};

template <class Impl>
HRESULT make_own(REFIID iid, void** result) {
  return kz::make_queried<Impl>(iid, result);
}

const OwnClass kOwnClasses[] = {
    {L"KZRun.HostTest", make_own<HostTest>},
    {L"KZRun.HostByRef", make_own<HostByRef>},
};

}  // namespace

HRESULT ObjectCatalog::create(const WCHAR* name, IDispatch** result) {
  if (!name || !result) return E_POINTER;
  *result = nullptr;
  void** out = reinterpret_cast<void**>(result);
  for (const OwnClass& own : kOwnClasses) {
    // A failure of make is the final answer; the run-time is not tried after it.
    if (_wcsicmp(own.name, name) == 0) return own.make(IID_IDispatch, out);
  }
  return runtime_.create_by_name(name, IID_IDispatch, out);
}

}  // namespace kzrun
