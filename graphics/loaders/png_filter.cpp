#include "graphics/loaders/png_rows.h"

namespace kz::loaders::png {

namespace {

// The Paeth predictor with the distances written as differences, without branches.
inline int paeth(int a, int b, int c) {
  int pa = b - c, pb = a - c;
  int pc = pa + pb;
  pa = pa < 0 ? -pa : pa;
  pb = pb < 0 ? -pb : pb;
  pc = pc < 0 ? -pc : pc;
  int nearest_bc = pb <= pc ? b : c;
  return pa <= pb && pa <= pc ? a : nearest_bc;
}

// Paeth over pixels of D bytes: the neighbours are kept in registers across the row.
template <size_t D>
void unpaeth(uint8_t* row, const uint8_t* prior, size_t length) {
  int a[D] = {}, c[D] = {};
  for (size_t i = 0; i + D <= length; i += D) {
    for (size_t k = 0; k < D; ++k) {
      int b = prior[i + k];
      a[k] = static_cast<uint8_t>(row[i + k] + paeth(a[k], b, c[k]));
      row[i + k] = static_cast<uint8_t>(a[k]);
      c[k] = b;
    }
  }
}

// Sub and Average rows of 1-byte pixels: the left neighbour stays in a register, where
// reading it back from the byte just written would wait for the store.
void unsub_bytes(uint8_t* row, size_t length) {
  uint8_t left = 0;
  for (size_t i = 0; i < length; ++i) row[i] = left = static_cast<uint8_t>(row[i] + left);
}

void unaverage_bytes(uint8_t* row, const uint8_t* prior, size_t length) {
  unsigned left = 0;
  for (size_t i = 0; i < length; ++i) {
    left = (row[i] + ((left + prior[i]) >> 1)) & 0xFF;
    row[i] = static_cast<uint8_t>(left);
  }
}

}  // namespace

bool unfilter(uint8_t type, uint8_t* row, const uint8_t* prior, size_t length, size_t distance) {
  switch (type) {
    case 0: return true;
    case 1:
      if (distance == 1) return unsub_bytes(row, length), true;
      for (size_t i = distance; i < length; ++i) row[i] = static_cast<uint8_t>(row[i] + row[i - distance]);
      return true;
    case 2:
      if (prior) {
        for (size_t i = 0; i < length; ++i) row[i] = static_cast<uint8_t>(row[i] + prior[i]);
      }
      return true;
    case 3:
      if (prior && distance == 1) return unaverage_bytes(row, prior, length), true;
      if (prior) {
        for (size_t i = 0; i < distance && i < length; ++i) row[i] = static_cast<uint8_t>(row[i] + (prior[i] >> 1));
        for (size_t i = distance; i < length; ++i) {
          row[i] = static_cast<uint8_t>(row[i] + ((row[i - distance] + prior[i]) >> 1));
        }
      } else {
        for (size_t i = distance; i < length; ++i) row[i] = static_cast<uint8_t>(row[i] + (row[i - distance] >> 1));
      }
      return true;
    case 4:
      if (!prior) {  // above and upper left are zero: Paeth picks the left neighbour
        for (size_t i = distance; i < length; ++i) row[i] = static_cast<uint8_t>(row[i] + row[i - distance]);
        return true;
      }
      switch (distance) {  // rows are whole pixels
        case 1: unpaeth<1>(row, prior, length); break;
        case 2: unpaeth<2>(row, prior, length); break;
        case 3:
          if (!unpaeth_fast(row, 0, 1, prior, length, 3)) unpaeth<3>(row, prior, length);
          break;
        case 6:
          if (!unpaeth_fast(row, 0, 1, prior, length, 6)) unpaeth<6>(row, prior, length);
          break;
        default:
          for (size_t i = 0; i < distance && i < length; ++i) row[i] = static_cast<uint8_t>(row[i] + prior[i]);
          for (size_t i = distance; i < length; ++i) {
            row[i] = static_cast<uint8_t>(row[i] + paeth(row[i - distance], prior[i], prior[i - distance]));
          }
      }
      return true;
    default: return false;
  }
}

}  // namespace kz::loaders::png
