/*
 * Gives each device family a table of colours indexed by role. A shared map says which part of a
 * scheme each role takes, so a family's look comes down to ten colours, and changing one of them
 * changes every role mapped to it. UIQ adds further fixed entries after the common ones. Each
 * table is built on the first call of its accessor and stays unchanged for the rest of the
 * program.
 */
#include "graphics/colors/device_color_tables.h"

namespace kz {

namespace {

// Must match the number of parts listed in kRoleParts: one too many fails to compile, but one too
// few is silently filled with Paper, whose value is 0.
constexpr size_t kCommonRoles = 59;
constexpr size_t kUIQRoles = 73;

// The few colours a device family's look is made of (0x00BBGGRR).
struct Scheme {
  // The scheme constants below are initialised by position, so reordering these fields reassigns
  // their colours without an error.
  uint32_t paper, ink, panel, accent, accent_ink, dimmed, dimmed_paper, shade, dark_shade, note;
};

// The values index the array in part_of, so both must keep the same order.
enum Part : uint8_t { Paper, Ink, Panel, Accent, AccentInk, Dimmed, DimmedPaper, Shade, DarkShade, Note };

// The part of the scheme each role takes, in role order (window background first).
constexpr Part kRoleParts[kCommonRoles] = {
    Paper,       Ink,       Paper,       Ink,       Panel,       Ink,       Accent,      AccentInk,
    DimmedPaper, Dimmed,                                                                             // window, controls
    Dimmed,      AccentInk, Panel,       Ink,       Accent,      DarkShade, AccentInk,   AccentInk,  // dialogs
    Panel,       Ink,       Accent,      AccentInk,                                                  // menu bar
    Paper,       Ink,       Accent,      AccentInk, Dimmed,      Dimmed,    DimmedPaper,             // menu pane
    Shade,       DarkShade, DarkShade,   Shade,     Ink,         Ink,       Dimmed,                  // buttons
    Ink,         Note,                                                                               // message window
    DarkShade,   Shade,     DimmedPaper, DarkShade, DimmedPaper, Ink,       AccentInk,   Dimmed,     // scroll bars
    Accent,      DarkShade, Dimmed,      DarkShade, Panel,       Ink,       Accent,      AccentInk,  // tool bar, status
    Ink,         Accent,    Dimmed,      Shade,     Accent};                                         // labels

uint32_t part_of(const Scheme& scheme, Part part) {
  const uint32_t colors[] = {scheme.paper,  scheme.ink,          scheme.panel, scheme.accent,     scheme.accent_ink,
                             scheme.dimmed, scheme.dimmed_paper, scheme.shade, scheme.dark_shade, scheme.note};
  return colors[part];
}

void fill_roles(const Scheme& scheme, uint32_t* entries) {
  // Role 6 is Accent, for example, so entry 6 becomes 0x993300 for Series 80 and 0xCC6600 for
  // Series 60.
  for (size_t i = 0; i < kCommonRoles; ++i) entries[i] = part_of(scheme, kRoleParts[i]);
}

constexpr Scheme kSeries80 = {0xFFFFFF, 0x000000, 0xDDDDDD, 0x993300, 0xFFFFFF,
                              0x888888, 0xEEEEEE, 0xCCCCCC, 0x999999, 0xCCFFFF};
constexpr Scheme kSeries60 = {0xFFFFFF, 0x000000, 0xFFEEDD, 0xCC6600, 0xFFFFFF,
                              0x999999, 0xF0F0F0, 0xDDCCBB, 0x886655, 0xCCFFFF};
constexpr Scheme kUIQ = {0xFFFFFF, 0x000000, 0xE0E0E0, 0x663300, 0xFFFFFF,
                         0x808080, 0xF0F0F0, 0xC8C8C8, 0x808080, 0xCCFFFF};

// The UIQ extras used by its control painters: frame, shaft, light edge, shadow,
// thumb, face, then neutral greys and the accent pair.
constexpr uint32_t kUIQExtras[kUIQRoles - kCommonRoles] = {0x333333, 0xAAAAAA, 0xFFFFFF, 0x666666, 0x663300,
                                                           0xDDDDDD, 0x000000, 0xFFFFFF, 0x888888, 0xCCCCCC,
                                                           0x663300, 0xFFFFFF, 0xEEEEEE, 0x555555};

struct CommonTable {
  uint32_t entries[kCommonRoles];
  ColorTable table;
  // table points into this same object's entries, so a copied CommonTable would still refer to the
  // original's array. The pointer is taken before the colours are filled in, which is fine as only
  // the address is kept.
  explicit CommonTable(const Scheme& scheme) : entries{}, table{entries, kCommonRoles} { fill_roles(scheme, entries); }
};

struct UIQTable {
  uint32_t entries[kUIQRoles];
  ColorTable table;
  UIQTable() : entries{}, table{entries, kUIQRoles} {
    fill_roles(kUIQ, entries);
    // The extras follow the common roles, at 59 to 72: index 59 is 0x333333 and index 72 is
    // 0x555555.
    for (size_t i = 0; i < kUIQRoles - kCommonRoles; ++i) entries[kCommonRoles + i] = kUIQExtras[i];
  }
};

}  // namespace

const ColorTable& series80_colors() {
  // Being static, the object keeps its address, so callers may hold on to the returned reference
  // and the entries pointer in it.
  static const CommonTable table(kSeries80);
  return table.table;
}

const ColorTable& series60_colors() {
  static const CommonTable table(kSeries60);
  return table.table;
}

const ColorTable& uiq_colors() {
  static const UIQTable table;
  return table.table;
}

}  // namespace kz
