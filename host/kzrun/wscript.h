#pragma once
// The WScript object that scripts see: output, arguments, the script's own name,
// object creation with events, sleeping while windows and timers keep working, Quit.
#include "module/object.h"
#include "host/kzrun/described_failure.h"
#include "host/kzrun/event_connections.h"
#include "host/kzrun/object_catalog.h"
#include "host/kzrun/run_outcome.h"
#include "host/kzrun/script_command.h"
#include "kzrun.h"

namespace kzrun {

class WScript : public kz::Dispatch<IWScript>, private DescribedFailure {
 public:
  static constexpr kz::InterfaceEntry<WScript> kInterfaces[] = {{IID_IUnknown, kz::as<WScript, IWScript>},
                                                                {IID_IDispatch, kz::as<WScript, IWScript>},
                                                                {IID_IWScript, kz::as<WScript, IWScript>}};

  WScript(const ScriptCommand& command, ObjectCatalog& catalog, EventConnections& connections, RunOutcome& outcome)
      : DescribedFailure(L"WScript"),
        command_(command),
        catalog_(catalog),
        connections_(connections),
        outcome_(outcome) {}

  // Echo with no arguments prints an empty line; the type information's Invoke
  // refuses a vararg member called without any.
  STDMETHODIMP Invoke(DISPID member, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                      EXCEPINFO* exception, UINT* argError) override;

  STDMETHODIMP Echo(SAFEARRAY* items) override;
  STDMETHODIMP Quit(long exitCode) override;
  STDMETHODIMP Sleep(long milliseconds) override;
  STDMETHODIMP get_Arguments(IWScriptArguments** arguments) override;
  STDMETHODIMP get_ScriptName(BSTR* name) override;
  STDMETHODIMP get_ScriptFullName(BSTR* path) override;
  STDMETHODIMP CreateObject(BSTR name, BSTR prefix, IDispatch** object) override;
  STDMETHODIMP ConnectObject(IDispatch* object, BSTR prefix) override;
  STDMETHODIMP DisconnectObject(IDispatch* object) override;

 private:
  const ScriptCommand& command_;
  ObjectCatalog& catalog_;
  EventConnections& connections_;
  RunOutcome& outcome_;
};

}  // namespace kzrun
