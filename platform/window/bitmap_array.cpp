// The form read here: an optional BITMAPARRAYFILEHEADER2 ("BA": type, cbSize,
// offNext, cxDisplay, cyDisplay; 14 bytes) followed by an element.  An element
// is a BITMAPFILEHEADER2 (type, cbSize, xHotspot, yHotspot, offBits; 14 bytes)
// with its BITMAPINFOHEADER2 (cbFix 16..64 bytes; fields beyond cbFix count
// as 0) and a palette of 4-byte (blue, green, red, 0) entries right after it.
// "BM" is a bitmap.  "CP"/"CI" (colour pointer, colour icon) are two such
// headers back to back: first the double-height 1-bpp AND/XOR mask, then the
// colour image.  A mask's lower half (stored first) is the XOR mask, its upper
// half the AND mask.  Rows are stored bottom row first, each padded to 4
// bytes.  All numbers are little-endian.  Only what the program's resources
// need is read: 1, 4 and 8 bits per pel with a palette, no compression, no
// monochrome-only pointers.
#include "platform/window/bitmap_array.h"

#include <cstring>

namespace platform {
namespace {

constexpr size_t fileHeaderSize = 14;

struct Reader {
  const BYTE* data;
  size_t size;

  bool has(size_t offset, size_t count) const { return offset <= size && count <= size - offset; }
  ULONG u16(size_t offset) const { return data[offset] | (data[offset + 1] << 8); }
  ULONG u32(size_t offset) const { return u16(offset) | (u16(offset + 2) << 16); }
  bool typeIs(size_t offset, const char* type) const {
    return data[offset] == BYTE(type[0]) && data[offset + 1] == BYTE(type[1]);
  }
};

struct Element {
  ULONG width = 0;
  ULONG height = 0;
  ULONG bitCount = 0;
  ULONG colours = 0;
  size_t paletteOffset = 0;
  size_t bitsOffset = 0;
  size_t stride = 0;
  USHORT xHotspot = 0;
  USHORT yHotspot = 0;
};

// Reads the headers of the element at offset and checks that its palette and
// pels lie within the data.  headerEnd receives the offset just past the
// palette, where a second header of a colour pointer starts.
BitmapArrayResult readElement(const Reader& r, size_t offset, Element& e, size_t& headerEnd) {
  if (!r.has(offset, fileHeaderSize + 16)) return BitmapArrayResult::Truncated;
  e.xHotspot = USHORT(r.u16(offset + 6));
  e.yHotspot = USHORT(r.u16(offset + 8));
  ULONG offBits = r.u32(offset + 10);
  size_t info = offset + fileHeaderSize;
  ULONG cbFix = r.u32(info);
  if (cbFix < 16 || cbFix > 64) return BitmapArrayResult::BadHeader;
  if (!r.has(info, cbFix)) return BitmapArrayResult::Truncated;
  e.width = r.u32(info + 4);
  e.height = r.u32(info + 8);
  ULONG planes = r.u16(info + 12);
  e.bitCount = r.u16(info + 14);
  ULONG compression = cbFix >= 20 ? r.u32(info + 16) : 0;
  ULONG coloursUsed = cbFix >= 36 ? r.u32(info + 32) : 0;
  if (planes != 1 || e.width == 0 || e.height == 0 || e.width > maxDecodedSide ||
      e.height > 2 * maxDecodedSide)
    return BitmapArrayResult::BadHeader;
  if (compression != 0) return BitmapArrayResult::Unsupported;
  if (e.bitCount != 1 && e.bitCount != 4 && e.bitCount != 8) return BitmapArrayResult::Unsupported;
  ULONG most = 1u << e.bitCount;
  if (coloursUsed > most) return BitmapArrayResult::BadPalette;
  e.colours = coloursUsed ? coloursUsed : most;
  e.paletteOffset = info + cbFix;
  headerEnd = e.paletteOffset + size_t(e.colours) * 4;
  if (!r.has(e.paletteOffset, size_t(e.colours) * 4)) return BitmapArrayResult::Truncated;
  e.stride = ((size_t(e.width) * e.bitCount + 31) / 32) * 4;
  e.bitsOffset = offBits;
  if (!r.has(e.bitsOffset, e.stride * e.height)) return BitmapArrayResult::Truncated;
  return BitmapArrayResult::Ok;
}

// The palette index of pel (x, row), where row counts from the bottom.
ULONG pelAt(const Reader& r, const Element& e, ULONG x, ULONG row) {
  size_t line = e.bitsOffset + size_t(row) * e.stride;
  switch (e.bitCount) {
    case 1:
      return (r.data[line + x / 8] >> (7 - x % 8)) & 1;
    case 4:
      return (r.data[line + x / 2] >> (x % 2 ? 0 : 4)) & 0xF;
    default:
      return r.data[line + x];
  }
}

// Fills image's RGBA pels from a colour element, alpha 255; false when a pel
// names a colour beyond the palette.
bool paintColours(const Reader& r, const Element& e, DecodedImage& image) {
  image.rgba.assign(size_t(e.width) * e.height * 4, 0);
  for (ULONG y = 0; y < e.height; ++y)
    for (ULONG x = 0; x < e.width; ++x) {
      ULONG pel = pelAt(r, e, x, e.height - 1 - y);
      if (pel >= e.colours) return false;
      const BYTE* entry = r.data + e.paletteOffset + size_t(pel) * 4;
      BYTE* out = &image.rgba[(size_t(y) * e.width + x) * 4];
      out[0] = entry[2];
      out[1] = entry[1];
      out[2] = entry[0];
      out[3] = 255;
    }
  return true;
}

}  // namespace

BitmapArrayResult decodeBitmapArray(const BYTE* data, size_t size, DecodedImage& out) {
  Reader r{data, size};
  if (data == nullptr || !r.has(0, 2)) return BitmapArrayResult::Truncated;
  size_t offset = 0;
  if (r.typeIs(0, "BA")) {
    if (!r.has(0, 14 + 2)) return BitmapArrayResult::Truncated;
    offset = 14;
  }
  const char* pointerType = r.typeIs(offset, "CP") ? "CP" : r.typeIs(offset, "CI") ? "CI" : nullptr;
  if (pointerType == nullptr && !r.typeIs(offset, "BM")) return BitmapArrayResult::BadType;

  DecodedImage image;
  Element first;
  size_t headerEnd = 0;
  BitmapArrayResult result = readElement(r, offset, first, headerEnd);
  if (result != BitmapArrayResult::Ok) return result;
  image.xHotspot = first.xHotspot;
  image.yHotspot = first.yHotspot;

  if (pointerType == nullptr) {
    if (!paintColours(r, first, image)) return BitmapArrayResult::BadPalette;
    image.width = first.width;
    image.height = first.height;
    out = std::move(image);
    return BitmapArrayResult::Ok;
  }

  // The mask comes first: 1 bpp, twice as high as the colour image after it.
  if (first.bitCount != 1 || first.height % 2 != 0) return BitmapArrayResult::BadHeader;
  ULONG width = first.width;
  ULONG height = first.height / 2;
  if (!r.has(headerEnd, 2)) return BitmapArrayResult::Truncated;
  if (!r.typeIs(headerEnd, pointerType)) return BitmapArrayResult::BadType;
  Element colour;
  size_t unused = 0;
  result = readElement(r, headerEnd, colour, unused);
  if (result != BitmapArrayResult::Ok) return result;
  if (colour.width != width || colour.height != height) return BitmapArrayResult::BadHeader;
  if (!paintColours(r, colour, image)) return BitmapArrayResult::BadPalette;

  image.mask.assign(size_t(width) * height, 0);
  for (ULONG y = 0; y < height; ++y)
    for (ULONG x = 0; x < width; ++x) {
      ULONG xorBit = pelAt(r, first, x, height - 1 - y);
      ULONG andBit = pelAt(r, first, x, 2 * height - 1 - y);
      size_t at = size_t(y) * width + x;
      image.mask[at] = BYTE(andBit | xorBit << 1);
      // AND 1 lets the screen show through: kept with XOR 0, inverted with
      // XOR 1, which the mask keeps for a backend that can draw it.
      if (andBit) image.rgba[at * 4 + 3] = 0;
    }
  image.width = width;
  image.height = height;
  out = std::move(image);
  return BitmapArrayResult::Ok;
}

}  // namespace platform
