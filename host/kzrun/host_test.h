#pragma once
// A host object with a method and an event, so that scripts can receive an event
// from an object whose class is described by a type library.
#include "module/object.h"
#include "kzrun.h"
#include "module/connection_point.h"

namespace kzrun {

class HostTest : public kz::Dispatch<IHostTest>, public kz::ConnectionPoints {
 public:
  static constexpr kz::InterfaceEntry<HostTest> kInterfaces[] = {
      {IID_IUnknown, kz::as<HostTest, IHostTest>},
      {IID_IDispatch, kz::as<HostTest, IHostTest>},
      {IID_IHostTest, kz::as<HostTest, IHostTest>},
      {IID_IConnectionPointContainer, kz::as<HostTest, IConnectionPointContainer>}};

  HostTest();

  STDMETHODIMP Twice(long value, long* result) override;
  STDMETHODIMP Say(BSTR text, long* answer) override;
  STDMETHODIMP Unbuilt(long* value) override;

 private:
  kz::ConnectionPoint said_{this, IID_IHostTestEvents, DIID__IHostTestEvents_dispatch};
};

}  // namespace kzrun
