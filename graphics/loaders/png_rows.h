#pragma once
// The PNG decoder's row work: undoing the filters, and the vector paths where the processor
// has them. Rows handed over have 8 bytes after them that may be read.
#include <cstddef>
#include <cstdint>

#if defined(__SSE2__) || defined(__i386__)
#define KZ_PNG_SSE2 1
// 32-bit Windows callers may hand over a stack aligned to 4 bytes only.
#if defined(__i386__)
#define KZ_SSE2_FUNCTION __attribute__((target("sse2"), force_align_arg_pointer))
#else
#define KZ_SSE2_FUNCTION
#endif
#endif

namespace kz::loaders::png {

// Undoes the filter of one row in place; prior is the previous unfiltered row of the
// pass, or null for its first row.
bool unfilter(uint8_t type, uint8_t* row, const uint8_t* prior, size_t length, size_t distance);

// Undoes one Paeth row under prior, or a band of them (each stride bytes after the one
// before), where the vector path covers the pixel size; false leaves them to unfilter.
bool unpaeth_fast(uint8_t* row, size_t stride, size_t rows, const uint8_t* prior, size_t length, size_t distance);

// The most Paeth rows in a row that unpaeth_fast takes as one band for the pixel size (1:
// it takes no band).
size_t paeth_band_limit(size_t distance);

#ifdef KZ_PNG_SSE2
bool have_sse2();

// Lays 8-bit red, green, blue pixels out as blue, green, red, five to a 16-byte move,
// while a sixth is left to hold the move's last byte; returns how many were laid out.
KZ_SSE2_FUNCTION size_t swap_red_blue(const uint8_t* row, uint8_t* out, size_t pixels);
#endif

}  // namespace kz::loaders::png
