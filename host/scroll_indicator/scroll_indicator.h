#pragma once
// The shared scroll indicator of Series 60 devices and its edit-mode object: outside
// components that the text edit creates by these identifiers through the host. The
// desktop has neither; scroll_indicator_standin.h is a small stand-in that tests
// register in their own process.
#include <windows.h>
#include <unknwn.h>

namespace kz {

// The indicator: whether it shows, and the range and position it shows.
struct IScrollIndicator : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE get_Shown(BYTE* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Shown(BYTE value) = 0;  // 0 or 0xFF
  virtual HRESULT STDMETHODCALLTYPE get_Minimum(short* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Minimum(short value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Maximum(short* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Maximum(short value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Position(short* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Position(short value) = 0;
};

// The edit mode of the device's keypad; a text box in use sets it to kEditModeText.
struct IEditMode : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE get_Mode(long* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Mode(long value) = 0;
};

constexpr long kEditModeText = 2;

// {752D5759-52E8-4660-B3D2-35E43AE9F695}
inline constexpr CLSID kScrollIndicatorClass = {
    0x752D5759, 0x52E8, 0x4660, {0xB3, 0xD2, 0x35, 0xE4, 0x3A, 0xE9, 0xF6, 0x95}};
// {525DE24A-FB4A-4BFC-8482-8FDC123E6650}
inline constexpr CLSID kEditModeClass = {0x525DE24A, 0xFB4A, 0x4BFC, {0x84, 0x82, 0x8F, 0xDC, 0x12, 0x3E, 0x66, 0x50}};

}  // namespace kz

__CRT_UUID_DECL(kz::IScrollIndicator, 0x91D733E3, 0x72E7, 0x434C, 0xB6, 0xA0, 0x0E, 0x5C, 0xEC, 0xE7, 0x88, 0x5B)
__CRT_UUID_DECL(kz::IEditMode, 0x969CB561, 0xA490, 0x43A1, 0xA5, 0x34, 0x5B, 0x68, 0xF4, 0x40, 0xD0, 0x0E)
