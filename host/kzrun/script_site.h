#pragma once
// The runner's side of the script engine: it answers for the objects the script sees
// by name (WScript, Host) and reports script errors with the file, line, column and the engine's message.
#include <activscp.h>
#include <vector>

#include "host/kzrun/com_object.h"
#include "host/kzrun/run_outcome.h"
#include "host/kzrun/script_command.h"

namespace kzrun {

class ScriptSite : public IActiveScriptSite, public IActiveScriptSiteWindow {
 public:
  struct NamedItem {
    const WCHAR* name;
    kz::Ref<IDispatch> object;
  };
  using NamedItems = std::vector<NamedItem>;

  static constexpr kz::InterfaceEntry<ScriptSite> kInterfaces[] = {
      {IID_IUnknown, kz::as<ScriptSite, IActiveScriptSite>},
      {__uuidof(IActiveScriptSite), kz::as<ScriptSite, IActiveScriptSite>},
      {__uuidof(IActiveScriptSiteWindow), kz::as<ScriptSite, IActiveScriptSiteWindow>}};

  ScriptSite(const ScriptCommand& command, const NamedItems& items, RunOutcome& outcome)
      : command_(command), items_(items), outcome_(outcome) {}
  virtual ~ScriptSite() = default;

  // IActiveScriptSite
  STDMETHODIMP GetLCID(LCID*) override { return E_NOTIMPL; }
  STDMETHODIMP GetItemInfo(LPCOLESTR name, DWORD mask, IUnknown** item, ITypeInfo** info) override;
  STDMETHODIMP GetDocVersionString(BSTR*) override { return E_NOTIMPL; }
  STDMETHODIMP OnScriptTerminate(const VARIANT*, const EXCEPINFO*) override { return S_OK; }
  STDMETHODIMP OnStateChange(SCRIPTSTATE) override { return S_OK; }
  STDMETHODIMP OnScriptError(IActiveScriptError* error) override;
  STDMETHODIMP OnEnterScript() override { return S_OK; }
  STDMETHODIMP OnLeaveScript() override { return S_OK; }

  // IActiveScriptSiteWindow: message boxes of the script have no owner window.
  STDMETHODIMP GetWindow(HWND* window) override;
  STDMETHODIMP EnableModeless(BOOL) override { return S_OK; }

 private:
  const ScriptCommand& command_;
  NamedItems items_;
  RunOutcome& outcome_;
};

}  // namespace kzrun
