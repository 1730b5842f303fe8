/*
 * Shows a fixed list of strings to a script through a COM interface. The list is copied when the
 * object is made, so later changes to the caller's vector do not reach the script.
 */
#pragma once
// WScript.Arguments: the arguments after the script's name, in order.
#include <string>
#include <vector>

#include "module/object.h"
#include "kzrun.h"

namespace kzrun {

class ScriptArguments : public kz::Dispatch<IWScriptArguments> {
 public:
  // All three identifiers lead to the same base, so a query for IUnknown gives one and the same
  // pointer each time.
  static constexpr kz::InterfaceEntry<ScriptArguments> kInterfaces[] = {
      {IID_IUnknown, kz::as<ScriptArguments, IWScriptArguments>},
      {IID_IDispatch, kz::as<ScriptArguments, IWScriptArguments>},
      {IID_IWScriptArguments, kz::as<ScriptArguments, IWScriptArguments>}};

  explicit ScriptArguments(const std::vector<std::wstring>& arguments) : arguments_(arguments) {}

  STDMETHODIMP Item(long index, BSTR* value) override;
  STDMETHODIMP get_Count(long* count) override;
  // Both properties share one count, so they cannot disagree.
  STDMETHODIMP get_Length(long* count) override { return get_Count(count); }

 private:
  std::vector<std::wstring> arguments_;
};

}  // namespace kzrun
