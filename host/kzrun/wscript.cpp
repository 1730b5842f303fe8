/*
 * Carries out what a script asks of its WScript object, mostly by handing the work to the command,
 * catalog, connections and outcome it holds by reference, which must outlive it. The shared
 * outcome carries the stop: Quit records it there, while Echo, Sleep, CreateObject and
 * ConnectObject test it before doing their work. Sleep also passes that test to the message pump,
 * because a handler run during the wait may quit. CreateObject turns a failure into a text that
 * names the class.
 */
#include "host/kzrun/wscript.h"

#include <string>

#include "host/kzrun/console_output.h"
#include "host/kzrun/error_text.h"
#include "host/kzrun/message_pump.h"
#include "host/kzrun/script_arguments.h"

namespace kzrun {

namespace {

// Once the script is stopping, every call fails, so that the rest of the script
// does not run. Known gap: under On Error Resume Next the script goes on, with
// WScript's calls failing.
constexpr HRESULT kStopped = E_ABORT;
constexpr DISPID kEchoId = 1;  // as the type library declares it

// Appends to what text already holds; Empty and Null add nothing and still succeed.
HRESULT to_text(const VARIANT& item, std::wstring* text) {
  VARIANT value;
  VariantInit(&value);
  // Follows a by-reference argument to its value, so the conversion below works on a private copy.
  HRESULT hr = VariantCopyInd(&value, const_cast<VARIANT*>(&item));
  if (SUCCEEDED(hr) && value.vt != VT_EMPTY && value.vt != VT_NULL) {
    // VARIANT_ALPHABOOL gives "True" for a true Boolean; without it the text would be "-1".
    hr = VariantChangeType(&value, &value, VARIANT_ALPHABOOL, VT_BSTR);
    if (SUCCEEDED(hr)) text->append(value.bstrVal, SysStringLen(value.bstrVal));
  }
  VariantClear(&value);
  return hr;
}

// Empty text still gives an allocated BSTR of length 0, so a null result means only that memory
// ran out.
HRESULT copy_text(const std::wstring& text, BSTR* result) {
  if (!result) return E_POINTER;
  *result = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  return *result ? S_OK : E_OUTOFMEMORY;
}

}  // namespace

HRESULT WScript::Invoke(DISPID member, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                        EXCEPINFO* exception, UINT* argError) {
  if (member == kEchoId && params && params->cArgs == 0) return Echo(nullptr);
  return finish_invoke(Dispatch::Invoke(member, iid, lcid, flags, params, result, exception, argError), exception);
}

HRESULT WScript::Echo(SAFEARRAY* items) {
  if (outcome_.stopped()) return kStopped;
  std::wstring line;
  if (items && items->cDims == 1) {
    VARIANT* values = nullptr;
    HRESULT hr = SafeArrayAccessData(items, reinterpret_cast<void**>(&values));
    if (FAILED(hr)) return hr;
    // A failed item ends the loop, yet the array is unlocked before the return and nothing is
    // printed. The space comes before the item is converted, so "a", Empty, "b" prints with two
    // spaces between the letters.
    for (ULONG i = 0; i < items->rgsabound[0].cElements && SUCCEEDED(hr); ++i) {
      if (i > 0) line += L' ';
      hr = to_text(values[i], &line);
    }
    SafeArrayUnaccessData(items);
    if (FAILED(hr)) return hr;
  }
  write_output_line(line);
  return S_OK;
}

HRESULT WScript::Quit(long exitCode) {
  outcome_.quit(exitCode);
  // The failure code is deliberate: it makes the Quit call itself fail, so the script does not
  // carry on past it.
  return kStopped;
}

HRESULT WScript::Sleep(long milliseconds) {
  // Must come before the cast: -1 as a DWORD would be 4294967295 milliseconds.
  if (milliseconds < 0) return E_INVALIDARG;
  if (outcome_.stopped()) return kStopped;
  pump_messages_for(static_cast<DWORD>(milliseconds), [this] { return outcome_.stopped(); });
  return outcome_.stopped() ? kStopped : S_OK;
}

HRESULT WScript::get_Arguments(IWScriptArguments** arguments) {
  return kz::make_queried<ScriptArguments>(IID_IWScriptArguments, reinterpret_cast<void**>(arguments),
                                           command_.arguments());
}

HRESULT WScript::get_ScriptName(BSTR* name) { return copy_text(command_.name(), name); }

HRESULT WScript::get_ScriptFullName(BSTR* path) { return copy_text(command_.full_path(), path); }

HRESULT WScript::CreateObject(BSTR name, BSTR prefix, IDispatch** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (outcome_.stopped()) return kStopped;
  kz::Ref<IDispatch> created;
  std::wstring shown(name ? name : L"", SysStringLen(name));
  HRESULT hr = catalog_.create(shown.c_str(), created.put());
  if (hr == CLASS_E_CLASSNOTAVAILABLE) return refuse(hr, shown + L" is not available in this build");
  if (hr == REGDB_E_CLASSNOTREG || hr == CO_E_CLASSSTRING) return refuse(hr, L"There is no class named " + shown);
  // Made, and then no IDispatch to hand a script.
  if (hr == E_NOINTERFACE) {
    return refuse(hr, shown + L" has no automation interface: it serves the module's other classes, not scripts");
  }
  if (FAILED(hr)) return refuse(hr, L"Cannot create " + shown + L": " + error_description(hr));
  // A null or empty prefix means no events are wanted. The object is handed out only after
  // connecting, so on failure the caller is left with null.
  if (SysStringLen(prefix) > 0) {
    hr = connections_.connect(created.get(), prefix);
    if (FAILED(hr)) return refuse(hr, L"Cannot connect the events of " + shown + L": " + error_description(hr));
  }
  *object = created.detach();
  return S_OK;
}

HRESULT WScript::ConnectObject(IDispatch* object, BSTR prefix) {
  if (outcome_.stopped()) return kStopped;
  // Here, unlike in CreateObject, a missing prefix is an error, since connecting is all that was
  // asked.
  if (SysStringLen(prefix) == 0) return E_INVALIDARG;
  return connections_.connect(object, prefix);
}

HRESULT WScript::DisconnectObject(IDispatch* object) { return connections_.disconnect(object); }

}  // namespace kzrun
