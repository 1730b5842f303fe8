/*
 * Supplies the longer parts of the test sinks and the COM calls that tests make by hand. advise
 * and unadvise both look up the connection point through find_point, then connect a sink or drop
 * it by its cookie. Painting reads the canvas's clip rectangle with call_by_name, so it takes the
 * automation route.
 */
#include "tests/shell/sinks.h"

#include <ocidl.h>

#include "module/ref.h"

namespace kztest {

STDMETHODIMP WindowEventLog::Painting(IWindow*, ICanvas* canvas) {
  // These zeros are what is logged when there is no canvas or the clip is switched off. Otherwise
  // the canvas writes through the pointers in args.
  short clip[4] = {0, 0, 0, 0};
  if (canvas && log_painting_clip) {
    VARIANT args[4];
    for (int i = 0; i < 4; ++i) {
      args[i].vt = VT_BYREF | VT_I2;
      args[i].piVal = &clip[i];
    }
    call_by_name(canvas, L"GetClipRect", DISPATCH_METHOD, args, 4, nullptr);
  }
  return done("Painting", clip[0], clip[1], clip[2], clip[3]);
}

STDMETHODIMP DispatchEventLog::Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) {
  // A slot stays 0 when fewer than two integers arrive. Arguments of other types are skipped but
  // still counted in the total recorded below.
  long numbers[2] = {0, 0};
  int found = 0;
  // Arguments arrive last to first; take the first two integers in declaration order.
  for (int i = static_cast<int>(params->cArgs) - 1; i >= 0 && found < 2; --i) {
    VARIANT& v = params->rgvarg[i];
    if (v.vt == VT_I2)
      numbers[found++] = v.iVal;
    else if (v.vt == VT_I4)
      numbers[found++] = v.lVal;
  }
  record("Invoke", id, numbers[0], numbers[1], static_cast<long>(params->cArgs));
  return S_OK;
}

namespace {

HRESULT find_point(IUnknown* container, REFIID events, kz::Ref<IConnectionPoint>* point) {
  kz::Ref<IConnectionPointContainer> points;
  HRESULT hr = container->QueryInterface(IID_IConnectionPointContainer, points.put_void());
  return SUCCEEDED(hr) ? points->FindConnectionPoint(events, point->put()) : hr;
}

}  // namespace

HRESULT advise(IUnknown* container, REFIID events, IUnknown* sink, DWORD* cookie) {
  kz::Ref<IConnectionPoint> point;
  HRESULT hr = find_point(container, events, &point);
  return SUCCEEDED(hr) ? point->Advise(sink, cookie) : hr;
}

HRESULT unadvise(IUnknown* container, REFIID events, DWORD cookie) {
  kz::Ref<IConnectionPoint> point;
  HRESULT hr = find_point(container, events, &point);
  return SUCCEEDED(hr) ? point->Unadvise(cookie) : hr;
}

HRESULT call_by_name(IDispatch* object, const WCHAR* name, WORD flags, VARIANT* args, UINT count, VARIANT* result) {
  DISPID id = 0;
  LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
  HRESULT hr = object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
  if (FAILED(hr)) return hr;
  // Callers must pass at most 8 arguments. The copies are shallow, so strings and objects in args
  // still belong to the caller.
  VARIANT reversed[8];
  // Invoke takes arguments last to first: of four, args[0] goes to reversed[3].
  for (UINT i = 0; i < count; ++i) reversed[count - 1 - i] = args[i];
  DISPID put = DISPID_PROPERTYPUT;
  DISPPARAMS params{reversed, nullptr, count, 0};
  // Automation expects the new value of a property as a named argument with this reserved id. It
  // names reversed[0], the last of args.
  if (flags == DISPATCH_PROPERTYPUT) {
    params.rgdispidNamedArgs = &put;
    params.cNamedArgs = 1;
  }
  return object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, result, nullptr, nullptr);
}

}  // namespace kztest
