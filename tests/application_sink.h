#pragma once
// What every application sink of the tests shares with a script engine's: it answers
// IDispatch, and the event interface it was made for, with no type information and no
// names, so every event arrives through Invoke, which the sink (Derived) writes.
//
//   class Recorder : public kztest::ApplicationSink<Recorder> {
//    public:
//     STDMETHODIMP Invoke(...) override;
//   };
//   kz::Object<Recorder, kz::Freed::ByScope> sink;   // or kz::make_self<Recorder>()
#include <windows.h>
#include <oaidl.h>

#include "module/com_object.h"

namespace kztest {

template <class Derived>
class ApplicationSink : public IDispatch {
 public:
  static constexpr auto& kInterfaces = kz::only_interface<Derived, IDispatch>;
  explicit ApplicationSink(const IID& events = IID_IDispatch) : events_(events) {}

  HRESULT query_other_interface(REFIID iid, void** result) {
    if (!IsEqualIID(iid, events_)) return E_NOINTERFACE;
    *result = static_cast<IDispatch*>(this);
    AddRef();
    return S_OK;
  }
  STDMETHODIMP GetTypeInfoCount(UINT* count) override {
    *count = 0;
    return S_OK;
  }
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo** result) override {
    *result = nullptr;
    return TYPE_E_ELEMENTNOTFOUND;
  }
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return DISP_E_UNKNOWNNAME; }

 private:
  IID events_;
};

}  // namespace kztest
