#pragma once
// The enumeration constants of the module's and the runner's type libraries, offered to
// scripts by name as a global item, the way a script host offers a referenced type
// library. It also answers one statement the runner appends to every script, so that a
// script whose text the engine stopped reading early is not taken for one that ran to
// its end.
#include <oaidl.h>
#include <map>
#include <string>
#include <vector>

#include "module/com_object.h"

namespace kzrun {

class ScriptConstants : public IDispatch {
 public:
  static constexpr kz::InterfaceEntry<ScriptConstants> kInterfaces[] = {
      {IID_IUnknown, kz::as<ScriptConstants, IDispatch>}, {IID_IDispatch, kz::as<ScriptConstants, IDispatch>}};
  // The statement appended after the script's last line.
  static const wchar_t* const kEndStatement;

  // bodyEnded is set when the appended statement runs.
  explicit ScriptConstants(bool* bodyEnded) : body_ended_(bodyEnded) {}
  virtual ~ScriptConstants();

  // Adds every constant of every enumeration of library; a name seen before keeps its first value.
  void add_library(ITypeLib* library);
  // A name the script declares itself is its own, not the library's.
  void hide(const std::wstring& name);
  // Reads the type library of the binary at path (its "TYPELIB" resource).
  HRESULT add_library_of(const std::wstring& path);

  STDMETHODIMP GetTypeInfoCount(UINT* count) override;
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo** result) override;
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override;
  STDMETHODIMP Invoke(DISPID member, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                      UINT*) override;

 private:
  void add_enumeration(ITypeInfo* info, const TYPEATTR& attributes);

  bool* body_ended_;
  std::map<std::wstring, DISPID> ids_;  // by lower-case name
  std::vector<VARIANT> values_;         // DISPID n + 1 is values_[n]
};

}  // namespace kzrun
