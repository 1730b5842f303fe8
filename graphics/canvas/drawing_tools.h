#pragma once
// The pens and brushes of one canvas: made once for each value drawn with, kept
// selected in the canvas's device context between operations, and selected again only
// when the device context holds another one. Lookups go by value, so a changed pen or
// brush value never finds an object of the old one.
#include <windows.h>

#include "module/unique.h"

namespace kz {

// The style a canvas draws with.
struct DrawingStyle {
  int pen_style;
  int pen_width;
  COLORREF pen_color;
  bool filled;
  COLORREF brush_color;
};

class DrawingTools {
 public:
  DrawingTools() = default;
  ~DrawingTools() { release(); }
  DrawingTools(const DrawingTools&) = delete;
  DrawingTools& operator=(const DrawingTools&) = delete;

  // What an operation draws with: GDI reads the pen for outlines and the brush for
  // fills only; a copy or a single pixel uses neither.
  enum Needs : unsigned { kNeither = 0, kPen = 1, kPenAndBrush = 3 };
  // Begins a drawing operation: makes the pen of style (and its brush when needed) and
  // puts what the operation needs, with the text colour, into dc. False when there is no
  // device context or the pen cannot be made: the operation then draws nothing.
  bool select(HDC dc, const DrawingStyle& style, Needs needs);
  // A memory device context like dc, kept for copying images; null when none can be made.
  HDC memory_dc(HDC dc);
  // Gives the device context back the objects it held before and deletes every object
  // made; called before the canvas changes or loses its device context, and when it dies.
  void release();

 private:
  struct Pen {
    int style, width;
    COLORREF color;
    UniquePen handle;
  };
  struct Brush {
    COLORREF color;
    UniqueBrush handle;
  };
  // Two of each: an Erase (pen in the brush colour) between two strokes keeps both pens.
  static constexpr int kKept = 2;

  HPEN pen_for(const DrawingStyle& style, UniquePen* evicted);
  HBRUSH brush_for(COLORREF color, UniqueBrush* evicted);
  // Selects object unless the device context holds it already (another canvas may share it).
  void hold(UINT kind, HGDIOBJ object, HGDIOBJ& held, HGDIOBJ& original);
  // Puts original (or the stock object) back where held is still selected.
  void give_back(UINT kind, HGDIOBJ held, HGDIOBJ original, int stock);

  Pen pens_[kKept] = {};
  Brush brushes_[kKept] = {};
  HDC dc_ = nullptr;            // where the objects are selected
  HGDIOBJ held_pen_ = nullptr;  // what dc_ holds now, as selected here
  HGDIOBJ held_brush_ = nullptr;
  HGDIOBJ original_pen_ = nullptr;  // what dc_ held before the first selection
  HGDIOBJ original_brush_ = nullptr;
  UniqueMemoryDc memory_;
  HDC memory_like_ = nullptr;
};

}  // namespace kz
