#pragma once
// The runner's side of the script engine: it answers for the objects the script sees
// by name (WScript, Host, the type libraries' constants) and reports the first script
// error with the file, line, column and words for it, naming the member or class
// concerned where the statement shows it.
#include <activscp.h>
#include <vector>

#include "module/com_object.h"
#include "host/kzrun/run_outcome.h"
#include "host/kzrun/script_command.h"
#include "host/kzrun/script_text.h"

namespace kzrun {

class ScriptSite : public IActiveScriptSite, public IActiveScriptSiteWindow {
 public:
  struct NamedItem {
    const WCHAR* name;
    kz::Ref<IDispatch> object;
    DWORD flags;  // SCRIPTITEM_*
  };
  using NamedItems = std::vector<NamedItem>;

  static constexpr kz::InterfaceEntry<ScriptSite> kInterfaces[] = {
      {IID_IUnknown, kz::as<ScriptSite, IActiveScriptSite>},
      {__uuidof(IActiveScriptSite), kz::as<ScriptSite, IActiveScriptSite>},
      {__uuidof(IActiveScriptSiteWindow), kz::as<ScriptSite, IActiveScriptSiteWindow>}};

  // global: the script's global object once the runner has it (it reads the objects a
  // failing statement names).
  ScriptSite(const ScriptCommand& command, const NamedItems& items, RunOutcome& outcome, const ScriptText& text,
             const kz::Ref<IDispatch>& global)
      : command_(command), items_(items), outcome_(outcome), text_(text), global_(global) {}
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
  // Words for the error, with the member or class the statement at line shows.
  // past_end: the engine placed the error after the script's last line.
  std::wstring describe(HRESULT code, bool compiling, std::wstring description, unsigned line, bool past_end) const;
  // Whether a global-members item (the type libraries' constants) knows name.
  bool constant_named(const std::wstring& name) const;
  // The value of a plain name of the statement, when reading it runs no script code (a
  // named item, or a global variable); false when it cannot be read.
  bool read_name(const std::wstring& name, VARIANT* value) const;
  // The object a plain name of the statement stands for, when it can be read.
  kz::Ref<IDispatch> object_named(const std::wstring& name) const;
  // The first object of the statement's member uses that holds no object, or empty.
  std::wstring no_object_named(unsigned line) const;
  // Under Option Explicit, the statement's one name that nothing declares, or empty.
  std::wstring undeclared_name(unsigned line) const;
  // The built-in functions the statement calls that the engine lacks, as words; empty
  // when there are none.
  std::wstring engine_lacking(unsigned line) const;
  // Words for a missing member (438) or one that is not built, with the member's name.
  std::wstring describe_member(HRESULT code, const std::wstring& description, unsigned line) const;

  const ScriptCommand& command_;
  NamedItems items_;
  RunOutcome& outcome_;
  const ScriptText& text_;
  const kz::Ref<IDispatch>& global_;
};

}  // namespace kzrun
