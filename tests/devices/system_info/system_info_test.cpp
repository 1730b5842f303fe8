// System facts as scripts read them, checked against the system's own answers.
#include <windows.h>
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "module/ref.h"
#include "tests/test_host.h"

namespace {

using kz::Ref;

// Takes ownership of the BSTR: the characters are copied out and the string is freed here, so a
// caller must not use it again. SysStringLen supplies the length, which keeps embedded nulls, and
// a null BSTR, the usual form of an empty one, becomes an empty wstring.
std::wstring take(BSTR text) {
  std::wstring out = text ? std::wstring(text, SysStringLen(text)) : std::wstring();
  SysFreeString(text);
  return out;
}

// Clamps a byte count to what a 32-bit long can hold. A volume of 3221225472 bytes gives
// 2147483647, where a bare cast would turn negative.
long saturated(ULONGLONG bytes) { return bytes > LONG_MAX ? LONG_MAX : static_cast<long>(bytes); }

class SystemInfoTest : public kztest::ModuleTest {
 protected:
  void SetUp() override {
    ModuleTest::SetUp();
    // A fatal failure in SetUp makes gtest skip the test body, so no test calls through an empty
    // info_.
    ASSERT_HRESULT_SUCCEEDED(host_.create(L"KZSysInfo", info_.put()));
  }
  // The member pointer lets one helper read whichever string property a test names. A failed call
  // is recorded without stopping the test, and a value left null then reads as empty text.
  std::wstring text(HRESULT (STDMETHODCALLTYPE IKZSysInfo::*property)(BSTR*)) {
    BSTR value = nullptr;
    EXPECT_EQ((info_.get()->*property)(&value), S_OK);
    return take(value);
  }
  long number(HRESULT (STDMETHODCALLTYPE IKZSysInfo::*property)(long*)) {
    // An unlikely start value exposes a getter that returns S_OK without storing anything: the
    // battery check, for example, would see -12345 and fail its lower bound.
    long value = -12345;
    EXPECT_EQ((info_.get()->*property)(&value), S_OK);
    return value;
  }
  Ref<IKZSysInfo> info_;
};

TEST_F(SystemInfoTest, TheRuntimeVersionAgreesWithItsParts) {
  std::wstring expected = std::to_wstring(number(&IKZSysInfo::get_KindlerMajor)) + L"." +
                          std::to_wstring(number(&IKZSysInfo::get_KindlerMinor)) + L"." +
                          std::to_wstring(number(&IKZSysInfo::get_KindlerRevision)) + L"." +
                          std::to_wstring(number(&IKZSysInfo::get_KindlerBuild));
  EXPECT_EQ(text(&IKZSysInfo::get_KindlerVersion), expected);
  EXPECT_EQ(number(&IKZSysInfo::get_KindlerMajor), 15);
  // Starts at a different constant from the expected one, so the comparison passes only if the
  // getter writes its result.
  KZPlatformConstants platform = kzPlatformKindlerPlus;
  EXPECT_EQ(info_->get_KindlerPlatform(&platform), S_OK);
  EXPECT_EQ(platform, kzPlatformKindler);
}

TEST_F(SystemInfoTest, TheDeviceIsTheDesktop) {
  KZDeviceTypeConstants type = kzDevicePalmOS;
  EXPECT_EQ(info_->get_DeviceType(&type), S_OK);
  EXPECT_EQ(type, kzDeviceWin32);
  EXPECT_EQ(number(&IKZSysInfo::get_ScrollBarSize), 13);
  EXPECT_EQ(text(&IKZSysInfo::get_ROMSerialNumber), L"");

  OSVERSIONINFOW os = {};
  // GetVersionExW fails unless the structure's size is filled in first.
  os.dwOSVersionInfoSize = sizeof(os);
  ASSERT_TRUE(GetVersionExW(&os));
  EXPECT_EQ(text(&IKZSysInfo::get_DeviceVersion), std::to_wstring(os.dwMajorVersion) + L"." +
                                                      std::to_wstring(os.dwMinorVersion) + L"." +
                                                      std::to_wstring(os.dwBuildNumber));
  WCHAR user[257];
  // Room for a name of 256 characters and its terminator; the size goes in as a count of
  // characters, not bytes.
  DWORD size = 257;
  ASSERT_TRUE(GetUserNameW(user, &size));
  EXPECT_EQ(text(&IKZSysInfo::get_DeviceUserName), user);
}

TEST_F(SystemInfoTest, TheWorkAreaIsTheSystemsOwn) {
  RECT area;
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0));
  EXPECT_EQ(number(&IKZSysInfo::get_WorkAreaLeft), area.left);
  EXPECT_EQ(number(&IKZSysInfo::get_WorkAreaTop), area.top);
  // The right and bottom edges of a RECT are exclusive, so the plain difference is the extent:
  // edges 0 and 1024 give 1024.
  EXPECT_EQ(number(&IKZSysInfo::get_WorkAreaWidth), area.right - area.left);
  EXPECT_EQ(number(&IKZSysInfo::get_WorkAreaHeight), area.bottom - area.top);
}

TEST_F(SystemInfoTest, MemoryAndBatteryStayInRange) {
  long total = number(&IKZSysInfo::get_HeapSize);
  long free = number(&IKZSysInfo::get_HeapFree);
  EXPECT_GT(free, 0);
  EXPECT_GE(total, free);
  EXPECT_EQ(number(&IKZSysInfo::get_HeapLargestFree), free);
  long battery = number(&IKZSysInfo::get_BatteryLifePercent);
  EXPECT_GE(battery, 0);
  EXPECT_LE(battery, 100);
}

// Drive Z: is the whole machine's file system under Wine, usually larger than a long holds.
TEST_F(SystemInfoTest, VolumeSizesComeFromTheVolumeAndNeverWrap) {
  for (const WCHAR* drive : {L"C:\\", L"Z:\\"}) {
    ULARGE_INTEGER caller_free, total, total_free;
    ASSERT_TRUE(GetDiskFreeSpaceExW(drive, &caller_free, &total, &total_free)) << drive;
    // One BSTR serves both getters as an input argument, so it stays the test's own and is freed
    // once, after the second call.
    BSTR name = SysAllocString(drive);
    long size = 0, free = 0;
    EXPECT_EQ(info_->get_StorageSize(name, &size), S_OK);
    EXPECT_EQ(info_->get_StorageFree(name, &free), S_OK);
    SysFreeString(name);
    EXPECT_EQ(size, saturated(total.QuadPart)) << drive;
    EXPECT_GE(size, 0);
    // Free space moves while tests run beside this one; a saturated value cannot.
    if (total_free.QuadPart > LONG_MAX) {
      EXPECT_EQ(free, LONG_MAX);
    } else {
      EXPECT_GT(free, 0);
    }
  }
}

TEST_F(SystemInfoTest, AVolumeThatDoesNotExistFails) {
  // Unescaped, this is the UNC name \\nowhere\none\, with the trailing backslash that
  // GetDiskFreeSpaceExW requires of such names.
  BSTR name = SysAllocString(L"\\\\nowhere\\none\\");
  long size = 7;
  EXPECT_EQ(info_->get_StorageSize(name, &size), E_FAIL);
  EXPECT_EQ(info_->get_StorageFree(name, &size), E_FAIL);
  SysFreeString(name);
}

}  // namespace
