// CShell: construction and destruction, start-up and the one IDispatch of its three faces.
// The rest lives by concern in shell_loop.cpp, shell_frames.cpp, shell_focus.cpp and
// shell_screen.cpp.
#include "shell/shell/shell.h"

namespace kz {

// A failed start does not stop construction: the result is kept in started_, and CreateFrame and
// CreateFrameFromWindow return it.
CShell::CShell(Module* module) : ObjectBase(module) { started_ = start(); }

CShell::~CShell() {
  invalid_.clear();
  // While the shell is destroyed it is no object to call (its IUnknown went first): what the
  // frames' destruction sends their windows (another frame's activation, a menu bar's going)
  // goes to the system's procedure instead.
  for (const Ref<IFrameInternal>& frame : frames_) {
    if (WindowRecord* record = record_of(frame->hwnd())) record->shell = nullptr;
  }
  while (!frames_.empty()) DestroyFrame(frames_.back()->automation());
  while (deferred_) {
    DeferredCall* next = deferred_->next;
    delete deferred_;
    deferred_ = next;
  }
  for (UINT i = 0; i < filter_count_; ++i) filters_[i]->Release();
  if (filters_) module()->host()->FreeBlock(reinterpret_cast<void**>(&filters_));
  sources_.clear();
  hook_map_.clear();
  focus_.reset();
  capture_.reset();
  caret_window_.reset();
  caret_image_.reset();
  logical_palette_.reset();
  screen_canvas_.reset();
  screen_dc_.reset();
  offscreen_canvas_.reset();  // deletes the memory device context it was given
  // The buffer's bitmap leaves a context the shell kept before either goes.
  if (offscreen_dc_without_canvas_ && offscreen_saved_) {
    SelectObject(offscreen_dc_without_canvas_.get(), offscreen_saved_);
  }
  offscreen_dc_without_canvas_.reset();
  offscreen_bitmap_.reset();
}

// ---- One IDispatch for the three automation faces ---------------------------------------------

namespace {
// The face number sits in bits 24 to 27 of a member id: 0 for IShell2, 1 for IEventManager2, 2 for
// ISystemShell2.
constexpr DISPID kFaceMask = 0x0F000000;
constexpr DISPID kFaceShift = 24;
}  // namespace

// Tries the three interfaces in turn and moves on only when the name is unknown, so a name found
// in two of them belongs to the earlier one. Other errors are returned at once.
STDMETHODIMP CShell::GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) {
  HRESULT hr = Dispatch<IShell2>::GetIDsOfNames(iid, names, count, lcid, ids);
  if (hr != DISP_E_UNKNOWNNAME) return hr;
  hr = Dispatch<IEventManager2>::GetIDsOfNames(iid, names, count, lcid, ids);
  DISPID face = 1;
  if (hr == DISP_E_UNKNOWNNAME) {
    hr = Dispatch<ISystemShell2>::GetIDsOfNames(iid, names, count, lcid, ids);
    face = 2;
  }
  // Marks which interface answered: 0x60020005 becomes 0x61020005 for face 1 and 0x62020005 for
  // face 2. Only ids[0] is a member; the ids after it are parameters of that member and stay as
  // they are.
  if (SUCCEEDED(hr)) ids[0] ^= face << kFaceShift;
  return hr;
}

STDMETHODIMP CShell::Invoke(DISPID member, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                            EXCEPINFO* exception, UINT* argError) {
  // Type-library member ids of these interfaces are 0x6002xxxx, whose face bits are clear.
  DISPID face = (member & kFaceMask) >> kFaceShift;
  DISPID plain = member & ~kFaceMask;
  switch (face) {
    case 1: return Dispatch<IEventManager2>::Invoke(plain, iid, lcid, flags, params, result, exception, argError);
    case 2: return Dispatch<ISystemShell2>::Invoke(plain, iid, lcid, flags, params, result, exception, argError);
    // The id passes unmasked: negative standard ids such as DISPID_NEWENUM (-4) have the face bits
    // set to 15 and must reach IShell2 whole.
    default: return Dispatch<IShell2>::Invoke(member, iid, lcid, flags, params, result, exception, argError);
  }
}

// ---- Start-up ---------------------------------------------------------------------------

HRESULT CShell::start() {
  HRESULT hr = class_.start(module_instance(), window_procedure);
  if (FAILED(hr)) return hr;
  make_screen_canvases();
  return S_OK;
}
}  // namespace kz
