#include "shell/system/system.h"

namespace kz {

CSystem::CSystem(Module* module)
    : ObjectBase(module), point_(static_cast<IConnectionPointContainer*>(this), IID_ISystemEvents2,
                                 DIID__ISystemEvents_dispatch) {
  publish({&point_});
}

ISystemInternal* CSystem::existing(Module* module) {
  return static_cast<ISystemInternal*>(module->slot(ModuleSlot::System));
}

STDMETHODIMP CSystem::OnMinimized() {
  point_.sinks().fire<ISystemEvents>(L"AppMinimized", &ISystemEvents::AppMinimized);
  return S_OK;
}

STDMETHODIMP CSystem::OnActivated() {
  point_.sinks().fire<ISystemEvents>(L"AppMaximized", &ISystemEvents::AppMaximized);
  return S_OK;
}

STDMETHODIMP CSystem::OnDeactivated() {
  point_.sinks().fire<ISystemEvents2>(L"AppBackground", &ISystemEvents2::AppBackground);
  return S_OK;
}

HRESULT CSystem::show_current_frame(int command) {
  IShell* shell = nullptr;
  HRESULT hr = module()->create_object(CLSID_CShell, IID_IShell, reinterpret_cast<void**>(&shell));
  if (FAILED(hr)) return hr;
  IFrame* frame = nullptr;
  hr = shell->GetCurrentFrame(&frame);
  shell->Release();
  if (FAILED(hr) || !frame) return E_FAIL;
  LONG window = 0;
  hr = frame->get_SystemWindow(&window);
  frame->Release();
  if (FAILED(hr)) return hr;
  ShowWindow(reinterpret_cast<HWND>(static_cast<INT_PTR>(window)), command);
  return S_OK;
}

STDMETHODIMP CSystem::MinimizeApplication() { return show_current_frame(SW_MINIMIZE); }
STDMETHODIMP CSystem::MaximizeApplication() { return show_current_frame(SW_RESTORE); }

}  // namespace kz
