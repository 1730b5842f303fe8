#pragma once
// Receives the events of one event interface of a source object and calls the
// script's handler for each: Sub prefix_EventName(...). Events without a handler
// are ignored, as a script that does not care about them expects. A handler that stops
// the run ends the message loops it was called from.
#include <activscp.h>
#include <string>

#include "module/com_object.h"
#include "host/kzrun/run_outcome.h"

namespace kzrun {

class ScriptEventSink : public IDispatch {
 public:
  static constexpr kz::InterfaceEntry<ScriptEventSink> kInterfaces[] = {
      {IID_IUnknown, kz::as<ScriptEventSink, IDispatch>}, {IID_IDispatch, kz::as<ScriptEventSink, IDispatch>}};

  // events: the type information of the event interface, which names each member id.
  // Once outcome says the run stopped (an error, Quit), no handler is called any more.
  ScriptEventSink(IDispatch* script, const std::wstring& prefix, ITypeInfo* events, REFIID eventsIid,
                  const RunOutcome& outcome)
      : script_(kz::Ref<IDispatch>::share(script)),
        prefix_(prefix),
        events_(kz::Ref<ITypeInfo>::share(events)),
        events_iid_(eventsIid),
        outcome_(outcome) {}
  virtual ~ScriptEventSink() = default;

  // The sink answers its event interface too, as a connection point may ask for it.
  HRESULT query_other_interface(REFIID iid, void** result);
  STDMETHODIMP GetTypeInfoCount(UINT* count) override;
  STDMETHODIMP GetTypeInfo(UINT index, LCID, ITypeInfo** result) override;
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override;
  STDMETHODIMP Invoke(DISPID member, REFIID, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                      EXCEPINFO* exception, UINT* argError) override;

 private:
  // The script's member id for the handler of member; false when there is none.
  bool find_handler(DISPID member, DISPID* handler);

  kz::Ref<IDispatch> script_;
  std::wstring prefix_;
  kz::Ref<ITypeInfo> events_;
  IID events_iid_;
  const RunOutcome& outcome_;
};

}  // namespace kzrun
