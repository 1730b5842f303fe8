#include "host/kzrun/script_event_sink.h"

#include "host/kzrun/event_arguments.h"

namespace kzrun {

HRESULT ScriptEventSink::query_other_interface(REFIID iid, void** result) {
  if (!IsEqualIID(iid, events_iid_)) return E_NOINTERFACE;
  *result = static_cast<IDispatch*>(this);
  AddRef();
  return S_OK;
}

HRESULT ScriptEventSink::GetTypeInfoCount(UINT* count) {
  if (!count) return E_POINTER;
  *count = 1;
  return S_OK;
}

HRESULT ScriptEventSink::GetTypeInfo(UINT index, LCID, ITypeInfo** result) {
  if (!result) return E_POINTER;
  *result = nullptr;
  if (index != 0) return TYPE_E_ELEMENTNOTFOUND;
  return kz::copy_out(events_, result);
}

HRESULT ScriptEventSink::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
  return events_->GetIDsOfNames(names, count, ids);
}

// With prefix app_ and an event named Close, the script is asked for app_Close. Nothing is cached,
// so each event looks its handler up again.
bool ScriptEventSink::find_handler(DISPID member, DISPID* handler) {
  BSTR name = nullptr;
  UINT found = 0;
  if (FAILED(events_->GetNames(member, &name, 1, &found)) || found == 0) return false;
  std::wstring handlerName = prefix_ + name;
  SysFreeString(name);
  LPOLESTR names[] = {handlerName.data()};
  return SUCCEEDED(script_->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, handler));
}

HRESULT ScriptEventSink::Invoke(DISPID member, REFIID, LCID lcid, WORD, DISPPARAMS* params, VARIANT* result,
                                EXCEPINFO* exception, UINT* argError) {
  DISPID handler = DISPID_UNKNOWN;
  if (outcome_.stopped() || !find_handler(member, &handler)) return S_OK;
  DISPPARAMS none{};
  EventArguments arguments(params ? params : &none);
  HRESULT hr =
      script_->Invoke(handler, IID_NULL, lcid, DISPATCH_METHOD, arguments.params(), result, exception, argError);
  if (SUCCEEDED(hr)) arguments.write_back();
  // Once the run has stopped (this handler's error or Quit, or one further in), the loop
  // that fired the event (the shell's Loop, a menu's, a dialog's) would go on waiting for
  // a Terminate that never comes: a quit message ends it. Each handler still running posts
  // its own as it returns, so every loop of the nesting ends.
  if (outcome_.stopped()) PostQuitMessage(outcome_.exit_code());
  return hr;
}

}  // namespace kzrun
