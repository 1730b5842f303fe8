#pragma once
// A host object whose methods take typed by-reference parameters, so that scripts
// can show how such arguments travel and that their temporaries are released.
#include "module/object.h"
#include "kzrun.h"

namespace kzrun {

class HostByRef : public kz::Dispatch<IHostByRef> {
 public:
  static constexpr kz::InterfaceEntry<HostByRef> kInterfaces[] = {{IID_IUnknown, kz::as<HostByRef, IHostByRef>},
                                                                  {IID_IDispatch, kz::as<HostByRef, IHostByRef>},
                                                                  {IID_IHostByRef, kz::as<HostByRef, IHostByRef>}};

  HostByRef() { ++live_; }
  ~HostByRef() override { --live_; }

  STDMETHODIMP GetPair(long* first, short* second) override;
  STDMETHODIMP Bump(long* value, long by) override;
  STDMETHODIMP GetName(BSTR* name) override;
  STDMETHODIMP Exclaim(BSTR* text) override;
  STDMETHODIMP GetChild(IHostByRef** child) override;
  STDMETHODIMP Scale(long factor, double* value) override;
  STDMETHODIMP get_LiveObjects(long* count) override;
  STDMETHODIMP get_OutstandingBlocks(long* count) override;

 private:
  static long live_;
};

}  // namespace kzrun
