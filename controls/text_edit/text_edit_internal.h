#pragma once
// The text edit as the module's own classes call it (the input box): the automation
// operations with HostString texts and 8-bit flags 0/0xFF, and the layout queries.
#include <windows.h>
#include <cstdint>

#include "kzcore.h"

namespace kz {

struct ITextEditInternal : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE get_window(IWindow** value) = 0;
  virtual HRESULT STDMETHODCALLTYPE putref_window(IWindow* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_text(HostString** value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_text(HostString* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_SelText(HostString** value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_SelText(HostString* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_PasswordChar(HostString** value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_PasswordChar(HostString* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_SelStart(long* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_SelStart(long value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_SelLength(long* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_SelLength(long value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_MaxLength(long* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_MaxLength(long value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_MultiLine(uint8_t* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_MultiLine(uint8_t value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Locked(uint8_t* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Locked(uint8_t value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_CurrentFont(long* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_CurrentFont(long value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_TopLine(long* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_TopLine(long value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_TotalLines(long* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_DisplayableLines(long* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE Refresh() = 0;
  // Lays the text out when something changed since the last layout.
  virtual HRESULT STDMETHODCALLTYPE RecalcLayout() = 0;
  // The character index at (x, y) in the window's content coordinates.
  virtual HRESULT STDMETHODCALLTYPE HitTest(long x, long y, long* index) = 0;
  // Where the caret stands before character index: content coordinates, line and height.
  virtual HRESULT STDMETHODCALLTYPE CaretGeometry(long index, long* x, long* y, short* line, short* height) = 0;
};

}  // namespace kz

__CRT_UUID_DECL(kz::ITextEditInternal, 0xEB20B860, 0xB884, 0x4A5A, 0xAC, 0x83, 0xA4, 0xE1, 0x84, 0x51, 0xDC, 0x85)
