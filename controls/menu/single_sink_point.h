#pragma once
// The event source of a control: one connection point that takes one listener. A
// second Advise fails with CONNECT_E_ADVISELIMIT; a sink that answers neither the plain
// nor the automation event interface fails with CONNECT_E_CANNOTCONNECT.
#include <windows.h>
#include <ocidl.h>

#include "module/event_sinks.h"

namespace kz {

class SingleSinkPoint final : public IConnectionPoint {
 public:
  // owner: the object that lists the point; its reference count is the point's.
  SingleSinkPoint(IConnectionPointContainer* owner, const IID& plain, const IID& events)
      : owner_(owner), plain_(plain), sinks_(plain, events) {}

  EventSinks& sinks() { return sinks_; }
  // Advise by interface identifier, for listeners inside the module.
  HRESULT advise(REFIID iid, IUnknown* sink, DWORD* cookie);

  STDMETHODIMP QueryInterface(REFIID iid, void** result) override;
  STDMETHODIMP_(ULONG) AddRef() override { return owner_->AddRef(); }
  STDMETHODIMP_(ULONG) Release() override { return owner_->Release(); }

  // IConnectionPoint
  STDMETHODIMP GetConnectionInterface(IID* iid) override;
  STDMETHODIMP GetConnectionPointContainer(IConnectionPointContainer** result) override;
  STDMETHODIMP Advise(IUnknown* sink, DWORD* cookie) override;
  STDMETHODIMP Unadvise(DWORD cookie) override { return sinks_.unadvise(cookie); }
  STDMETHODIMP EnumConnections(IEnumConnections** result) override;

  // The owner's IConnectionPointContainer, which lists this point only.
  HRESULT enumerate_points(IEnumConnectionPoints** result);
  HRESULT find_point(REFIID iid, IConnectionPoint** result);

 private:
  IConnectionPointContainer* owner_;
  const IID& plain_;
  EventSinks sinks_;
};

}  // namespace kz
