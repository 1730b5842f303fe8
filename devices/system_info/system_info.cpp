/*
 * Answers questions about the run-time and the machine, asking the host or Windows anew on each
 * call because nothing is cached. A null result pointer gives E_POINTER, and the getters that run
 * a query store a default before it, so a failed query still leaves a defined value. The getters
 * are thin: version numbers go through version_part, desktop edges through work_area_part, and
 * memory and disk sizes through byte_count.
 */
#include "devices/system_info/system_info.h"

#include <climits>
#include <cstdio>

#include "module/automation.h"
#include "module/module.h"

namespace kz {

namespace {

// A fixed answer for get_ScrollBarSize, not read from the system's metrics.
constexpr long kScrollBarSize = 13;

// Byte counts above the largest long would turn negative, or wrap to a small number,
// in a script's long: they are reported as the largest long instead.
long byte_count(unsigned long long bytes) {
  // The comparison is made in 64 bits, before narrowing: 8 GiB, 8589934592 bytes, comes out as
  // 2147483647.
  return bytes > static_cast<unsigned long long>(LONG_MAX) ? LONG_MAX : static_cast<long>(bytes);
}

// Leaves *result alone when the host cannot make the string, so callers set it to null first.
HRESULT ansi_result(Module* module, const char* text, BSTR* result) {
  HostString* string = nullptr;
  HRESULT hr = module->host()->CreateStringA(text, &string);
  if (FAILED(hr)) return hr;
  return to_bstr(string, result);
}

// For answers that need no query and so can fail only on a null pointer.
template <class Value>
HRESULT answer(Value* result, Value value) {
  if (!result) return E_POINTER;
  *result = value;
  return S_OK;
}

// The desktop work area, or false when the system cannot tell.
bool work_area(RECT* area) { return SystemParametersInfoW(SPI_GETWORKAREA, 0, area, 0) != FALSE; }

// pick turns the rectangle into one number and runs only after the system has filled it.
template <class Pick>
HRESULT work_area_part(long* result, Pick pick) {
  if (!result) return E_POINTER;
  *result = 0;
  RECT area;
  if (!work_area(&area)) return E_FAIL;
  *result = pick(area);
  return S_OK;
}

HRESULT physical_memory(long* result, bool available) {
  if (!result) return E_POINTER;
  MEMORYSTATUSEX status = {};
  // GlobalMemoryStatusEx fails unless the structure's size is set beforehand.
  status.dwLength = sizeof(status);
  *result = 0;
  if (!GlobalMemoryStatusEx(&status)) return E_FAIL;
  *result = byte_count(available ? status.ullAvailPhys : status.ullTotalPhys);
  return S_OK;
}

HRESULT storage(BSTR drive, long* result, bool free_only) {
  if (!result) return E_POINTER;
  *result = 0;
  // total_free counts the free space of the whole volume; caller_free, which disk quotas can make
  // smaller, is not reported.
  ULARGE_INTEGER caller_free, total, total_free;
  // A null or empty drive becomes nullptr, which Windows takes as the disk of the current
  // directory.
  if (!GetDiskFreeSpaceExW(drive && *drive ? drive : nullptr, &caller_free, &total, &total_free)) return E_FAIL;
  *result = byte_count(free_only ? total_free.QuadPart : total.QuadPart);
  return S_OK;
}

}  // namespace

HRESULT CSysInfo::runtime_version(RuntimeVersion* version) {
  return module()->host()->RuntimeVersion(&version->platform, &version->major, &version->minor, &version->revision,
                                          &version->build);
}

// Defined here beside its callers; a call from another source file would find no definition to
// instantiate. On failure the host's HRESULT is passed on and *result stays 0.
template <class Pick>
HRESULT CSysInfo::version_part(long* result, Pick pick) {
  if (!result) return E_POINTER;
  *result = 0;
  RuntimeVersion version;
  HRESULT hr = runtime_version(&version);
  if (SUCCEEDED(hr)) *result = pick(version);
  return hr;
}

STDMETHODIMP CSysInfo::get_KindlerPlatform(KZPlatformConstants* result) {
  if (!result) return E_POINTER;
  *result = kzPlatformKindler;
  RuntimeVersion version;
  HRESULT hr = runtime_version(&version);
  // Any nonzero platform number counts as kzPlatformKindlerPlus.
  if (SUCCEEDED(hr)) *result = version.platform ? kzPlatformKindlerPlus : kzPlatformKindler;
  return hr;
}

STDMETHODIMP CSysInfo::get_KindlerVersion(BSTR* result) {
  if (!result) return E_POINTER;
  *result = nullptr;
  RuntimeVersion version;
  HRESULT hr = runtime_version(&version);
  if (FAILED(hr)) return hr;
  // Four 16-bit numbers take at most 5 digits each, so 20 digits, 3 dots and the terminator need
  // 24 bytes.
  char text[32];
  snprintf(text, sizeof(text), "%u.%u.%u.%u", version.major, version.minor, version.revision, version.build);
  return ansi_result(module(), text, result);
}

STDMETHODIMP CSysInfo::get_KindlerMajor(long* result) {
  return version_part(result, [](const RuntimeVersion& v) { return static_cast<long>(v.major); });
}

STDMETHODIMP CSysInfo::get_KindlerMinor(long* result) {
  return version_part(result, [](const RuntimeVersion& v) { return static_cast<long>(v.minor); });
}

STDMETHODIMP CSysInfo::get_KindlerRevision(long* result) {
  return version_part(result, [](const RuntimeVersion& v) { return static_cast<long>(v.revision); });
}

STDMETHODIMP CSysInfo::get_KindlerBuild(long* result) {
  return version_part(result, [](const RuntimeVersion& v) { return static_cast<long>(v.build); });
}

STDMETHODIMP CSysInfo::get_DeviceType(KZDeviceTypeConstants* result) { return answer(result, kzDeviceWin32); }

STDMETHODIMP CSysInfo::get_DeviceVersion(BSTR* result) {
  if (!result) return E_POINTER;
  *result = nullptr;
  OSVERSIONINFOA info = {};
  // GetVersionExA rejects the structure unless its size is set. From Windows 8.1 on, the version
  // it reports depends on the program's manifest: without an entry for the newer system it stays
  // at 6.2.
  info.dwOSVersionInfoSize = sizeof(info);
  if (!GetVersionExA(&info)) return E_FAIL;
  // Three ints of at most 11 characters, 2 dots and the terminator need 36 bytes.
  char text[48];
  snprintf(text, sizeof(text), "%d.%d.%d", static_cast<int>(info.dwMajorVersion), static_cast<int>(info.dwMinorVersion),
           static_cast<int>(info.dwBuildNumber));
  return ansi_result(module(), text, result);
}

STDMETHODIMP CSysInfo::get_ScrollBarSize(long* result) { return answer(result, kScrollBarSize); }

STDMETHODIMP CSysInfo::get_WorkAreaLeft(long* result) {
  return work_area_part(result, [](const RECT& r) { return r.left; });
}

STDMETHODIMP CSysInfo::get_WorkAreaTop(long* result) {
  return work_area_part(result, [](const RECT& r) { return r.top; });
}

// A difference of edges, not the right edge: with left 60 and right 1920 the width is 1860.
STDMETHODIMP CSysInfo::get_WorkAreaWidth(long* result) {
  return work_area_part(result, [](const RECT& r) { return r.right - r.left; });
}

STDMETHODIMP CSysInfo::get_WorkAreaHeight(long* result) {
  return work_area_part(result, [](const RECT& r) { return r.bottom - r.top; });
}

STDMETHODIMP CSysInfo::get_DeviceUserName(BSTR* result) {
  if (!result) return E_POINTER;
  *result = nullptr;
  // Room for the longest Windows user name, 256 characters, and its terminator.
  char name[257];
  DWORD size = sizeof(name);
  // A failed lookup is not an error to the caller, who gets the fixed text instead; name is read
  // only when the call has filled it.
  return ansi_result(module(), GetUserNameA(name, &size) ? name : "Unknown user", result);
}

// A device serial number has no meaning on the desktop.
STDMETHODIMP CSysInfo::get_ROMSerialNumber(BSTR* result) { return answer<BSTR>(result, nullptr); }

// The heap figures describe the machine's physical memory, not the heap of this process.
STDMETHODIMP CSysInfo::get_HeapSize(long* result) { return physical_memory(result, false); }

STDMETHODIMP CSysInfo::get_HeapFree(long* result) { return physical_memory(result, true); }

// Runs the same query as get_HeapFree, so it gives the available physical memory, not the size of
// one block.
STDMETHODIMP CSysInfo::get_HeapLargestFree(long* result) { return physical_memory(result, true); }

STDMETHODIMP CSysInfo::get_StorageSize(BSTR drive, long* result) { return storage(drive, result, false); }

STDMETHODIMP CSysInfo::get_StorageFree(BSTR drive, long* result) { return storage(drive, result, true); }

// An unknown charge reads as full: 255 becomes 100, while 42 stays 42.
STDMETHODIMP CSysInfo::get_BatteryLifePercent(long* result) {
  if (!result) return E_POINTER;
  *result = 0;
  SYSTEM_POWER_STATUS status;
  if (!GetSystemPowerStatus(&status)) return E_FAIL;
  // 255 means unknown, as on a machine without a battery.
  *result = status.BatteryLifePercent > 100 ? 100 : status.BatteryLifePercent;
  return S_OK;
}

}  // namespace kz
