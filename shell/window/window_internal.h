#pragma once
// The window's internal interface: what the shell and frames call on a window of a
// frame's tree besides its automation interfaces. Reached with
// QueryInterface(__uuidof(IWindowInternal)) on any interface of a window.
#include <windows.h>
#include <unknwn.h>

#include "kzcore.h"

namespace kz {

class ConnectionPoint;
class Module;
struct IFrameInternal;

struct IWindowInternal : public IUnknown {
  virtual IWindow* STDMETHODCALLTYPE automation() = 0;
  // The pointer and key calls of the frame that holds the tree.
  virtual ISystemEventHandler2* STDMETHODCALLTYPE event_handler() = 0;
  // The frame whose tree the window is in (null: none; no reference added).
  virtual IFrameInternal* STDMETHODCALLTYPE owning_frame() = 0;
  // Puts the tree below this window into frame (null: out of any frame) with this
  // window's origin at (originX, originY).
  virtual void STDMETHODCALLTYPE set_up_in_frame(IFrameInternal* frame, short originX, short originY) = 0;
  // The window's own state, without the event or repaint that a put brings.
  virtual void STDMETHODCALLTYPE init_bounds(short left, short top, short width, short height) = 0;
  virtual void STDMETHODCALLTYPE init_visible(bool visible) = 0;
  // The listener that receives the events while no sink is connected (held; null: none).
  virtual void STDMETHODCALLTYPE set_hook(IWindowEvents* hook) = 0;
  // The point of the window events, which a frame also lists for its hosted window.
  virtual ConnectionPoint* STDMETHODCALLTYPE events_point() = 0;
  // Destroys the tree below the window level by level, as DestroyChildWindow does.
  virtual void STDMETHODCALLTYPE destroy_children() = 0;
  // Paints this window and its children in sibling order; rectangle in frame coordinates.
  virtual void STDMETHODCALLTYPE paint_tree(short left, short top, short width, short height, ICanvas* canvas) = 0;
};

// A new window out of any frame, with one reference (a frame's root window).
HRESULT make_window(Module* module, IWindowInternal** result);

}  // namespace kz

__CRT_UUID_DECL(kz::IWindowInternal, 0xC25E5BDE, 0x5AB0, 0x47B5, 0x92, 0xE6, 0xE4, 0x9D, 0x10, 0x12, 0xDA, 0xD1)
