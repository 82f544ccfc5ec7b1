// The binary resources are built at compile time from the picture below and
// the help tables' rows, so the bytes cannot drift from what they describe;
// the static_asserts pin the sizes the formats give.
#include "resources/binary_resources.h"

#include <array>
#include <cstdint>

#include "resources/resource_ids.h"

namespace resources {
namespace {

// The launcher picture, 32 x 32, top row first.  The letters name palette
// entries: k 0 black, n 1 dark blue, m 4 dark red, b 9 blue, r 12 red, w 15
// white; '.' is the background, white in the bitmap and transparent in the
// pointer.
constexpr const char* launcherPicture[32] = {
    "................................",  //
    "...............kk...............",  //
    "..............krrk..............",  //
    ".............krrrrk.............",  //
    "............krrrrrrk............",  //
    "............krrrrrrk............",  //
    "...........krrrrrrrrk...........",  //
    "...........kkkkkkkkkk...........",  //
    "...........kwwwwwwwwk...........",  //
    "...........kwwwwwwwwk...........",  //
    "...........kwwnnnnwwk...........",  //
    "...........kwnbbbbnwk...........",  //
    "...........kwnbbbbnwk...........",  //
    "...........kwnbbbbnwk...........",  //
    "...........kwwnnnnwwk...........",  //
    "...........kwwwwwwwwk...........",  //
    "...........kwwwwwwwwk...........",  //
    "...........kwwwwwwwwk...........",  //
    "..........kkwwwwwwwwkk..........",  //
    ".........krkwwwwwwwwkrk.........",  //
    "........krrkwwwwwwwwkrrk........",  //
    ".......krrrkwwwwwwwwkrrrk.......",  //
    ".......krrrkwwwwwwwwkrrrk.......",  //
    ".......krrkkkkkkkkkkkkrrk.......",  //
    ".......kkk..kkkkkkkk..kkk.......",  //
    ".............rrrrrr.............",  //
    ".............mrrrrm.............",  //
    "..............rrrr..............",  //
    "..............mrrm..............",  //
    "...............rr...............",  //
    "...............mm...............",  //
    "................................",  //
};

constexpr BYTE paletteIndexOf(char letter) {
  switch (letter) {
    case 'k':
      return 0;
    case 'n':
      return 1;
    case 'm':
      return 4;
    case 'b':
      return 9;
    case 'r':
      return 12;
    case 'w':
      return 15;
    case '.':
      return 15;
  }
  throw "letter outside the picture's palette";  // stops the compile-time build
}

constexpr bool pictureIsWellFormed() {
  for (const char* row : launcherPicture) {
    int length = 0;
    while (row[length]) (void)paletteIndexOf(row[length++]);
    if (length != 32) return false;
  }
  return true;
}
static_assert(pictureIsWellFormed());

// The 16 colours as (red, green, blue).
constexpr BYTE standardPalette[16][3] = {
    {0, 0, 0},     {0, 0, 128},     {0, 128, 0},     {0, 128, 128},   {128, 0, 0}, {128, 0, 128},
    {128, 128, 0}, {128, 128, 128}, {204, 204, 204}, {0, 0, 255},     {0, 255, 0}, {0, 255, 255},
    {255, 0, 0},   {255, 0, 255},   {255, 255, 0},   {255, 255, 255},
};

template <size_t N>
struct ByteImage {
  std::array<BYTE, N> bytes{};
  size_t at = 0;

  constexpr void put8(unsigned v) { bytes[at++] = static_cast<BYTE>(v); }
  constexpr void put16(unsigned v) {
    put8(v & 0xFF);
    put8((v >> 8) & 0xFF);
  }
  constexpr void put32(uint32_t v) {
    put16(v & 0xFFFF);
    put16(v >> 16);
  }
  constexpr void putType(char a, char b) {
    put8(static_cast<BYTE>(a));
    put8(static_cast<BYTE>(b));
  }
};

constexpr size_t arrayHeaderSize = 14;  // BITMAPARRAYFILEHEADER2 before its first element
constexpr size_t fileHeaderSize = 14;   // BITMAPFILEHEADER2 before its info header
constexpr size_t infoHeaderSize = 64;   // BITMAPINFOHEADER2

template <size_t N>
constexpr void putArrayHeader(ByteImage<N>& image) {
  image.putType('B', 'A');
  image.put32(arrayHeaderSize + fileHeaderSize + infoHeaderSize);
  image.put32(0);  // offNext: the only element
  image.put16(0);  // cxDisplay, cyDisplay 0: device independent
  image.put16(0);
}

template <size_t N>
constexpr void putFileHeader(ByteImage<N>& image, char a, char b, unsigned xHot, unsigned yHot,
                             uint32_t offBits, uint32_t cx, uint32_t cy, unsigned bitCount,
                             uint32_t imageSize, uint32_t coloursUsed) {
  image.putType(a, b);
  image.put32(fileHeaderSize + infoHeaderSize);
  image.put16(xHot);
  image.put16(yHot);
  image.put32(offBits);
  image.put32(infoHeaderSize);
  image.put32(cx);
  image.put32(cy);
  image.put16(1);  // planes
  image.put16(bitCount);
  image.put32(0);  // no compression
  image.put32(imageSize);
  image.put32(0);  // resolution
  image.put32(0);
  image.put32(coloursUsed);
  for (size_t i = 36; i < infoHeaderSize; i += 4) image.put32(0);  // every later field 0
}

template <size_t N>
constexpr void putStandardPalette(ByteImage<N>& image) {
  for (const auto& rgb : standardPalette) {
    image.put8(rgb[2]);
    image.put8(rgb[1]);
    image.put8(rgb[0]);
    image.put8(0);
  }
}

// 4 bits per pel, high nibble first, bottom row first: 16 bytes a row.
template <size_t N>
constexpr void putColourBits(ByteImage<N>& image) {
  for (int row = 31; row >= 0; --row)
    for (int x = 0; x < 32; x += 2)
      image.put8((paletteIndexOf(launcherPicture[row][x]) << 4) |
                 paletteIndexOf(launcherPicture[row][x + 1]));
}

constexpr size_t bitmapSize = 668;
constexpr size_t bitmapBitsOffset = arrayHeaderSize + fileHeaderSize + infoHeaderSize + 16 * 4;

constexpr std::array<BYTE, bitmapSize> makeLauncherBitmap() {
  ByteImage<bitmapSize> image;
  putArrayHeader(image);
  putFileHeader(image, 'B', 'M', 0, 0, bitmapBitsOffset, 32, 32, 4, 512, 16);
  putStandardPalette(image);
  putColourBits(image);
  if (image.at != bitmapSize) throw "bitmap image size";
  return image.bytes;
}

constexpr size_t pointerSize = 1010;
constexpr size_t maskHeaderOffset = arrayHeaderSize;
constexpr size_t colourHeaderOffset = maskHeaderOffset + fileHeaderSize + infoHeaderSize + 2 * 4;
constexpr size_t maskBitsOffset = colourHeaderOffset + fileHeaderSize + infoHeaderSize + 16 * 4;
constexpr size_t colourBitsOffset = maskBitsOffset + 256;

// The mask is 32 x 64 at 1 bit per pel: the lower 32 rows are the XOR mask,
// the upper 32 the AND mask.  The background is AND 1, XOR 0 (the screen shows
// through); the picture is AND 0, XOR 0, where the colour image is drawn.
constexpr std::array<BYTE, pointerSize> makeLauncherPointer() {
  ByteImage<pointerSize> image;
  putArrayHeader(image);
  putFileHeader(image, 'C', 'P', 16, 16, maskBitsOffset, 32, 64, 1, 256, 2);
  image.put32(0x00000000);  // black
  image.put32(0x00FFFFFF);  // white
  putFileHeader(image, 'C', 'P', 16, 16, colourBitsOffset, 32, 32, 4, 512, 16);
  putStandardPalette(image);
  for (int i = 0; i < 128; ++i) image.put8(0);  // XOR mask
  for (int row = 31; row >= 0; --row)
    for (int x = 0; x < 32; x += 8) {
      unsigned bits = 0;
      for (int bit = 0; bit < 8; ++bit)
        if (launcherPicture[row][x + bit] == '.') bits |= 0x80u >> bit;
      image.put8(bits);
    }
  putColourBits(image);
  if (image.at != pointerSize) throw "pointer image size";
  return image.bytes;
}

// Help table: {idAppWindow, idSubTable (32 bits), idExtPanel}, then 0.
constexpr std::array<BYTE, 10> makeHelpTable() {
  ByteImage<10> image;
  image.put16(ID_MAINWINDOW);
  image.put32(IDH_MAINSUBTABLE);
  image.put16(PANEL_EXTENDED);
  image.put16(0);
  return image.bytes;
}

// Help subtable: the number of words an entry has (2: item id and panel),
// the entries in menu-help order, then 0.
constexpr USHORT helpSubtableRows[17][2] = {
    {IDM_GENERALHELP, PANEL_GENERALHELP},
    {IDM_OPEN, PANEL_OPEN},
    {IDM_SAVEAS, PANEL_SAVEAS},
    {IDM_EXIT, PANEL_EXIT},
    {IDM_GENERALOPTIONS, PANEL_GENERALOPTIONS},
    {IDM_SESSIONOPTIONS, PANEL_SESSIONOPTIONS},
    {IDM_QUICKPICK + 1, PANEL_QUICKPICK},
    {IDM_QUICKPICK + 2, PANEL_QUICKPICK},
    {IDM_QUICKPICK + 3, PANEL_QUICKPICK},
    {IDM_QUICKPICK + 4, PANEL_QUICKPICK},
    {IDM_QUICKPICK + 5, PANEL_QUICKPICK},
    {IDM_EDIT + 1, PANEL_EDITENTRY},
    {IDM_EDIT + 2, PANEL_EDITENTRY},
    {IDM_EDIT + 3, PANEL_EDITENTRY},
    {IDM_EDIT + 4, PANEL_EDITENTRY},
    {IDM_EDIT + 5, PANEL_EDITENTRY},
    {IDM_ABOUT, PANEL_ABOUT},
};

constexpr std::array<BYTE, 72> makeHelpSubtable() {
  ByteImage<72> image;
  image.put16(2);
  for (const auto& row : helpSubtableRows) {
    image.put16(row[0]);
    image.put16(row[1]);
  }
  image.put16(0);
  return image.bytes;
}

constexpr std::array<BYTE, bitmapSize> launcherBitmap = makeLauncherBitmap();
constexpr std::array<BYTE, pointerSize> launcherPointer = makeLauncherPointer();
constexpr std::array<BYTE, 10> helpTable = makeHelpTable();
constexpr std::array<BYTE, 72> helpSubtable = makeHelpSubtable();

}  // namespace

const platform::BinaryResource binaryResources[] = {
    {RT_POINTER, ID_MAINWINDOW, launcherPointer.data(), launcherPointer.size()},
    {RT_BITMAP, IDB_LAUNCHER, launcherBitmap.data(), launcherBitmap.size()},
    {RT_HELPTABLE, IDH_MAINTABLE, helpTable.data(), helpTable.size()},
    {RT_HELPSUBTABLE, IDH_MAINSUBTABLE, helpSubtable.data(), helpSubtable.size()},
};
const size_t binaryResourceCount = std::size(binaryResources);

}  // namespace resources
