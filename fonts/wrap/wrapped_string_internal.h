/*
 * Defines the contract for a text that is wrapped to a width and drawn on a canvas. A user sets
 * text, font and bounds, then reads line figures or draws; no explicit wrapping call exists
 * between the two steps.
 */
#pragma once
// The wrapped string as the module's own classes call it (HostString texts).
#include <windows.h>
#include <unknwn.h>

#include "kzcore.h"

namespace kz {

// Measurements and positions are 16-bit, which limits the text length and the heights that can be
// reported faithfully.
struct IWrappedStringInternal : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE get_WrappedString(HostString** result) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_WrappedString(HostString* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_CurrentFont(long* result) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_CurrentFont(long value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_TotalLineCount(short* result) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_TotalLineHeight(short* result) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_VisibleLineCount(short* result) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_VisibleLineHeight(short* result) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetBounds(short* width, short* height) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetBounds(short width, short height) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetLineInformation(short line, short* startCharacter, short* length,
                                                       short* lineWidth, short* lineHeight) = 0;
  // Takes the canvas as plain IUnknown; the implementation queries it for the internal canvas
  // interface and fails if it has none.
  virtual HRESULT STDMETHODCALLTYPE Draw(IUnknown* canvas, short xOff, short yOff,
                                         HorizontalJustificationConstants hJustification,
                                         VerticalJustificationConstants vJustification) = 0;
};

}  // namespace kz

// Lets __uuidof find the id of this type, which the interface table of CWrappedString relies on.
__CRT_UUID_DECL(kz::IWrappedStringInternal, 0x4C6E2A91, 0xD85F, 0x4B37, 0x9A, 0x0C, 0x61, 0xE3, 0xB7, 0x28, 0x5D, 0xF4)
