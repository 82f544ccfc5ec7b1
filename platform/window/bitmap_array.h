// Reads the platform's bitmap-array resources (bitmaps and colour pointers)
// into plain RGBA images for the backends to show.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/api/os2_types.h"

namespace platform {

struct DecodedImage {
  ULONG width = 0;
  ULONG height = 0;
  // width * height pels, top row first, 4 bytes a pel: red, green, blue,
  // alpha.  Alpha is 0 where a pointer's mask lets the screen show through.
  std::vector<BYTE> rgba;
  // Pointers only: the AND/XOR mask, one byte a pel, top row first, bit 0 the
  // AND bit and bit 1 the XOR bit; empty for a plain bitmap.
  std::vector<BYTE> mask;
  USHORT xHotspot = 0;
  USHORT yHotspot = 0;
};

enum class BitmapArrayResult {
  Ok,
  Truncated,    // a header, palette or the pels lie beyond the data
  BadType,      // not "BA", "BM", "CP" or "CI"
  BadHeader,    // header sizes, planes, sizes or offsets that cannot be
  Unsupported,  // compression, or a bit count other than 1, 4 and 8
  BadPalette,   // more colours than the bit count allows, or a pel beyond them
};

// Decodes the first image of a bitmap array (or a bare "BM", "CP" or "CI" image).
// Every offset and size is checked against size before it is read, so damaged
// data gives an error, never a read past the buffer; out is only written on
// success.  Images are at most maxDecodedSide pels on a side.
BitmapArrayResult decodeBitmapArray(const BYTE* data, size_t size, DecodedImage& out);

inline constexpr ULONG maxDecodedSide = 1024;

}  // namespace platform
