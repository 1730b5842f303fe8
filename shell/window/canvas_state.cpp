#include "shell/window/canvas_state.h"

namespace kz {

namespace {

HRESULT member(IDispatch* object, const WCHAR* name, DISPID* id) {
  LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
  return object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, id);
}

// Calls member name with args given first to last.
HRESULT call(IDispatch* object, const WCHAR* name, WORD flags, VARIANT* args, UINT count, VARIANT* result) {
  DISPID id = 0;
  HRESULT hr = member(object, name, &id);
  if (FAILED(hr)) return hr;
  VARIANT reversed[4];
  for (UINT i = 0; i < count; ++i) reversed[count - 1 - i] = args[i];
  DISPID put = DISPID_PROPERTYPUT;
  DISPPARAMS params{reversed, nullptr, count, 0};
  if (flags == DISPATCH_PROPERTYPUT) {
    params.rgdispidNamedArgs = &put;
    params.cNamedArgs = 1;
  }
  return object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, result, nullptr, nullptr);
}

HRESULT get_short(IDispatch* object, const WCHAR* name, short* value) {
  VARIANT result;
  VariantInit(&result);
  HRESULT hr = call(object, name, DISPATCH_PROPERTYGET, nullptr, 0, &result);
  if (SUCCEEDED(hr)) hr = VariantChangeType(&result, &result, 0, VT_I2);
  if (SUCCEEDED(hr)) *value = result.iVal;
  VariantClear(&result);
  return hr;
}

HRESULT put_short(IDispatch* object, const WCHAR* name, short value) {
  VARIANT arg;
  arg.vt = VT_I2;
  arg.iVal = value;
  return call(object, name, DISPATCH_PROPERTYPUT, &arg, 1, nullptr);
}

}  // namespace

CanvasState::CanvasState(IDispatch* canvas) : canvas_(canvas) {
  if (!canvas_) return;
  VARIANT args[4];
  for (int i = 0; i < 4; ++i) {
    args[i].vt = VT_BYREF | VT_I2;
    args[i].piVal = &clip_[i];
  }
  saved_ = SUCCEEDED(get_short(canvas_, L"XOffset", &x_offset_)) &&
           SUCCEEDED(get_short(canvas_, L"YOffset", &y_offset_)) &&
           SUCCEEDED(call(canvas_, L"GetClipRect", DISPATCH_METHOD, args, 4, nullptr));
}

CanvasState::~CanvasState() {
  if (!saved_) return;
  put_offsets(x_offset_, y_offset_);
  set_clip(clip_[0], clip_[1], clip_[2], clip_[3]);
}

HRESULT CanvasState::put_offsets(short x, short y) {
  HRESULT hr = put_short(canvas_, L"XOffset", x);
  return SUCCEEDED(hr) ? put_short(canvas_, L"YOffset", y) : hr;
}

HRESULT CanvasState::set_clip(short left, short top, short width, short height) {
  VARIANT args[4];
  short values[4] = {left, top, width, height};
  for (int i = 0; i < 4; ++i) {
    args[i].vt = VT_I2;
    args[i].iVal = values[i];
  }
  return call(canvas_, L"SetClipRect", DISPATCH_METHOD, args, 4, nullptr);
}

HRESULT CanvasState::move(short x, short y, short clipLeft, short clipTop, short clipWidth, short clipHeight) {
  if (!saved_) return S_FALSE;
  HRESULT hr = put_offsets(x, y);
  return SUCCEEDED(hr) ? set_clip(clipLeft, clipTop, clipWidth, clipHeight) : hr;
}

}  // namespace kz
