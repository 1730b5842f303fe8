/*
 * Declares an automation object whose properties can only be read. It holds no data of its own
 * beyond its base: each getter writes through result and returns an HRESULT, and the version
 * getters reach the host through the module.
 */
#pragma once
// Facts about the run-time and the desktop as a device; one per module.
#include <windows.h>

#include "module/object.h"

namespace kz {

class CSysInfo : public ObjectBase, public Dispatch<IKZSysInfo>, public ErrorSupport<IKZSysInfo> {
 public:
  static constexpr ModuleSlot kSlot = ModuleSlot::SysInfo;
  // IUnknown and IDispatch are both reached through IKZSysInfo, so each query for IUnknown yields
  // the same pointer, as COM identity requires.
  static constexpr InterfaceEntry<CSysInfo> kInterfaces[] = {
      {IID_IUnknown, as<CSysInfo, IKZSysInfo>},
      {IID_IDispatch, as<CSysInfo, IKZSysInfo>},
      {IID_IKZSysInfo, as<CSysInfo, IKZSysInfo>},
      {IID_ISupportErrorInfo, as<CSysInfo, ISupportErrorInfo>},
  };
  explicit CSysInfo(Module* module) : ObjectBase(module) {}

  STDMETHODIMP get_KindlerPlatform(KZPlatformConstants* result) override;
  // As with each BSTR property here, the caller owns the returned string and frees it.
  STDMETHODIMP get_KindlerVersion(BSTR* result) override;
  STDMETHODIMP get_KindlerMajor(long* result) override;
  STDMETHODIMP get_KindlerMinor(long* result) override;
  STDMETHODIMP get_KindlerRevision(long* result) override;
  STDMETHODIMP get_KindlerBuild(long* result) override;
  STDMETHODIMP get_DeviceType(KZDeviceTypeConstants* result) override;
  STDMETHODIMP get_DeviceVersion(BSTR* result) override;
  STDMETHODIMP get_ScrollBarSize(long* result) override;
  STDMETHODIMP get_WorkAreaLeft(long* result) override;
  STDMETHODIMP get_WorkAreaTop(long* result) override;
  STDMETHODIMP get_WorkAreaWidth(long* result) override;
  STDMETHODIMP get_WorkAreaHeight(long* result) override;
  STDMETHODIMP get_DeviceUserName(BSTR* result) override;
  // Succeeds with a null BSTR, which Automation treats as an empty string.
  STDMETHODIMP get_ROMSerialNumber(BSTR* result) override;
  STDMETHODIMP get_HeapSize(long* result) override;
  STDMETHODIMP get_HeapFree(long* result) override;
  STDMETHODIMP get_HeapLargestFree(long* result) override;
  STDMETHODIMP get_StorageSize(BSTR drive, long* result) override;
  STDMETHODIMP get_StorageFree(BSTR drive, long* result) override;
  STDMETHODIMP get_BatteryLifePercent(long* result) override;

 private:
  // Receives the host's answer; the zeros keep the fields defined if the query fails.
  struct RuntimeVersion {
    long platform = 0;
    // The host writes through pointers to these fields, so their types must match its parameters.
    WORD major = 0, minor = 0, revision = 0, build = 0;
  };
  HRESULT runtime_version(RuntimeVersion* version);
  // Runs a query of the runtime's version and hands one of its numbers out.
  template <class Pick>
  HRESULT version_part(long* result, Pick pick);
};

}  // namespace kz
