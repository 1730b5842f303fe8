/*
 * Passes what the shell saw to the application's sinks as events, and carries out the
 * application's own requests on the current frame's window. The On methods only fire through
 * point_ and return S_OK; the two requests share show_current_frame and fire nothing themselves.
 */
#include "shell/system/system.h"

#include "module/ref.h"

namespace kz {

CSystem::CSystem(Module* module)
    : ObjectBase(module),
      point_(static_cast<IConnectionPointContainer*>(this), IID_ISystemEvents2, DIID__ISystemEvents_dispatch) {
  publish({&point_});
}

STDMETHODIMP CSystem::OnMinimized() {
  point_.sinks().fire<ISystemEvents>(KZ_EVENT(ISystemEvents, AppMinimized));
  return S_OK;
}

STDMETHODIMP CSystem::OnActivated() {
  point_.sinks().fire<ISystemEvents>(KZ_EVENT(ISystemEvents, AppMaximized));
  return S_OK;
}

STDMETHODIMP CSystem::OnDeactivated() {
  point_.sinks().fire<ISystemEvents2>(KZ_EVENT(ISystemEvents2, AppBackground));
  return S_OK;
}

HRESULT CSystem::show_current_frame(int command) {
  Ref<IShell> shell;
  HRESULT hr = module()->create_object(CLSID_CShell, IID_IShell, shell.put_void());
  if (FAILED(hr)) return hr;
  Ref<IFrame> frame;
  hr = shell->GetCurrentFrame(frame.put());
  // A call that succeeds without giving a frame counts as a failure too.
  if (FAILED(hr) || !frame) return E_FAIL;
  LONG window = 0;
  hr = frame->get_SystemWindow(&window);
  if (FAILED(hr)) return hr;
  // ShowWindow returns the earlier visibility, not an error, so its result is ignored.
  ShowWindow(reinterpret_cast<HWND>(static_cast<INT_PTR>(window)), command);
  return S_OK;
}

STDMETHODIMP CSystem::MinimizeApplication() { return show_current_frame(SW_MINIMIZE); }
STDMETHODIMP CSystem::MaximizeApplication() { return show_current_frame(SW_RESTORE); }

}  // namespace kz
