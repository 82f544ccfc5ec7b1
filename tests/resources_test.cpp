// The program's resources against the rows they must carry, and the readers
// of the binary resources against damaged data.
#include "platform/api/resources.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/api/pm_win.h"
#include "platform/window/bitmap_array.h"
#include "platform/window/help_table.h"
#include "resources/program_resources.h"
#include "resources/resource_ids.h"

using platform::BitmapArrayResult;
using platform::DecodedImage;

namespace {

const platform::ResourceModule& module() {
  return platform::programResources();
}

// Returns a copy that the tests may damage freely. An unknown resource gives an empty vector,
// which the size checks in the tests then report.
std::vector<BYTE> binary(ULONG type, ULONG id) {
  const platform::BinaryResource* r = platform::findBinaryResource(module(), type, id);
  if (!r) return {};
  return std::vector<BYTE>(r->data, r->data + r->size);
}

// Reads the low byte first: 0x28, 0x0A gives 0x0A28, which is 2600. There is no bounds check, so
// the size has to be asserted before fixed offsets are read.
ULONG u16(const std::vector<BYTE>& b, size_t at) {
  return b[at] | b[at + 1] << 8;
}
// The low half comes first, as in u16, and four bytes from the offset on must exist.
ULONG u32(const std::vector<BYTE>& b, size_t at) {
  return u16(b, at) | u16(b, at + 2) << 16;
}
// The inverse of u32, with the same need for four bytes at the offset: 33 is written as 33, 0, 0,
// 0.
void put32(std::vector<BYTE>& b, size_t at, ULONG v) {
  for (int i = 0; i < 4; ++i) b[at + i] = BYTE(v >> (8 * i));
}

// ---- Dialog templates --------------------------------------------------

struct ExpectedHeader {
  ULONG id;
  const char* title;
  SHORT x, y, cx, cy;
  USHORT frameId;
  size_t items;
};

TEST(DialogTemplates, HeadersMatchTheirRows) {
  const ExpectedHeader rows[] = {
      {500, "About Tarvo", 12, 33, 231, 158, 100, 10},
      {1000, "Edit Program Properties", 12, 16, 292, 107, 350, 14},
      {1100, "Options", 71, 121, 133, 65, 100, 5},
      {1200, "Tarvo Options", 49, 95, 176, 52, 100, 5},
  };
  // The lookups below would not notice an additional template; the count does.
  EXPECT_EQ(module().dialogCount, std::size(rows));
  for (const auto& row : rows) {
    SCOPED_TRACE(row.id);
    const platform::DialogTemplate* d = platform::findDialogTemplate(module(), row.id);
    // Stops the test here, because the checks that follow read through the pointer.
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->type, 0);
    EXPECT_EQ(d->codePage, 437);
    EXPECT_EQ(d->status, 1);
    EXPECT_EQ(d->focusItem, 0xFFFF);
    EXPECT_STREQ(d->title, row.title);
    EXPECT_EQ(d->frameStyle, 0x94000080u);
    EXPECT_EQ(d->frameFlags, 3u);
    EXPECT_EQ(d->x, row.x);
    EXPECT_EQ(d->y, row.y);
    EXPECT_EQ(d->cx, row.cx);
    EXPECT_EQ(d->cy, row.cy);
    EXPECT_EQ(d->frameId, row.frameId);
    EXPECT_EQ(d->itemCount, row.items);
  }
}

// Holds either a text or a colour. A null text marks the row as a colour, and only then is rgb
// compared.
struct ExpectedPresParam {
  ULONG id;
  const char* text;  // PP_FONTNAMESIZE
  ULONG rgb;         // colours
};

// One control of a template. The dialog id is repeated in each row, and the place within the
// dialog follows from the order of the rows.
struct ExpectedControl {
  ULONG dialog;
  PCSZ windowClass;
  const char* text;
  ULONG style;
  SHORT x, y, cx, cy;
  USHORT id;
  std::vector<ExpectedPresParam> presParams;
};

// The escapes contain no zero byte, so a C string comparison covers all three characters.
const char bitmapText[] = "\xFF\x58\x02";

// Typed from the dialog tables, one row per control in template order.
const std::vector<ExpectedControl>& expectedControls() {
  // Built once, on the first call. The rows of one dialog must stay together and in template
  // order, because the test finds the matching item by counting rows.
  static const std::vector<ExpectedControl> rows = {
      {500, WC_BUTTON, "OK", 0x80020400, 95, 6, 41, 12, 1, {}},
      {500, WC_STATIC, "Tarvo", 0x80012501, 65, 136, 100, 14, 101, {{15, "18.Courier", 0}}},
      {500,
       WC_STATIC,
       "A program launcher for X11 desktops",
       0x80012501,
       22,
       120,
       186,
       11,
       102,
       {{15, "10.Courier", 0}}},
      {500, WC_STATIC, bitmapText, 0x80010004, 30, 136, 22, 16, 600, {}},
      {500, WC_STATIC, bitmapText, 0x80010004, 176, 136, 22, 16, 600, {}},
      {500, WC_STATIC, "Version: 1.0", 0x80012501, 89, 130, 52, 8, 103, {}},
      {500,
       WC_STATIC,
       "If you would like more information, I can be reached at the following:",
       0x80016101,
       20,
       55,
       190,
       18,
       106,
       {}},
      {500,
       WC_STATIC,
       "For more information regarding the function of this program, please consult the online "
       "documentation.",
       0x80016101,
       22,
       83,
       186,
       26,
       104,
       {{1, nullptr, 0x00010101}}},
      {500, WC_STATIC, "Help:", 0x80012401, 23, 35, 83, 8, 105, {{15, "8.Courier", 0}}},
      {500,
       WC_STATIC,
       "press F1",
       0x80012001,
       114,
       34,
       94,
       8,
       108,
       {{1, nullptr, 0x00960101}, {15, "8.Courier", 0}}},

      {1000, WC_BUTTON, "OK", 0x80020400, 232, 28, 51, 14, 1, {}},
      {1000, WC_BUTTON, "Cancel", 0x80020000, 232, 6, 51, 14, 2, {}},
      {1000, WC_STATIC, "General", 0x80012002, 5, 48, 282, 56, 101, {}},
      {1000, WC_STATIC, "Menu Caption", 0x80012001, 10, 84, 59, 8, 102, {}},
      {1000, WC_STATIC, "Path and Filename", 0x80012001, 10, 70, 81, 8, 103, {}},
      {1000, WC_STATIC, "Arguments", 0x80012001, 10, 56, 45, 8, 104, {}},
      {1000, WC_ENTRYFIELD, "", 0x8003000C, 96, 84, 184, 9, 105, {}},
      {1000, WC_ENTRYFIELD, "", 0x8003000C, 96, 70, 184, 9, 106, {}},
      {1000, WC_ENTRYFIELD, "", 0x8003000C, 96, 56, 184, 9, 107, {}},
      {1000, WC_STATIC, "Application Type", 0x80012002, 5, 6, 213, 40, 108, {}},
      {1000, WC_BUTTON, "PM Application", 0x80020004, 10, 26, 77, 10, 109, {}},
      {1000, WC_BUTTON, "Fullscreen VDM", 0x80020004, 10, 12, 79, 10, 110, {}},
      {1000, WC_BUTTON, "Windowed VDM", 0x80020004, 120, 26, 78, 10, 111, {}},
      {1000, WC_BUTTON, "Default Session", 0x80020004, 120, 12, 78, 10, 112, {}},

      {1100, WC_BUTTON, "OK", 0x80020400, 10, 4, 51, 14, 1, {}},
      {1100, WC_BUTTON, "Cancel", 0x80020000, 72, 4, 51, 14, 2, {}},
      {1100, WC_BUTTON, "Enabled", 0x80030002, 45, 44, 42, 10, 101, {}},
      {1100, WC_STATIC, "Float Tarvo to Surface", 0x80012002, 4, 24, 125, 38, 102, {}},
      {1100, WC_SPINBUTTON, "Sample", 0x80030115, 51, 28, 30, 12, 103, {}},

      {1200, WC_BUTTON, "OK", 0x80020400, 116, 30, 51, 14, 1, {}},
      {1200, WC_BUTTON, "Cancel", 0x80020000, 116, 6, 51, 14, 2, {}},
      {1200, WC_STATIC, "Default Session", 0x80012002, 5, 4, 106, 45, 101, {}},
      {1200, WC_BUTTON, "DOS Window", 0x80020004, 12, 26, 67, 10, 102, {}},
      {1200, WC_BUTTON, "OS/2 Window", 0x80020004, 12, 12, 70, 10, 103, {}},
  };
  return rows;
}

TEST(DialogTemplates, EveryControlMatchesItsRow) {
  size_t index = 0;
  ULONG dialog = 0;
  size_t total = 0;
  for (const ExpectedControl& row : expectedControls()) {
    // A new dialog id starts counting again at its first item. If a dialog's rows were split into
    // two groups, the second group would be compared with the first items again.
    if (row.dialog != dialog) dialog = row.dialog, index = 0;
    SCOPED_TRACE("dialog " + std::to_string(row.dialog) + " item " + std::to_string(index + 1));
    const platform::DialogTemplate* d = platform::findDialogTemplate(module(), row.dialog);
    ASSERT_NE(d, nullptr);
    // Guards the array access when the table has more rows than the template has items.
    ASSERT_LT(index, d->itemCount);
    const platform::DialogItemTemplate& item = d->items[index++];
    ++total;
    // This compares pointers and not characters: the template must hold the same WC_ constant, and
    // an equal text elsewhere in memory would fail.
    EXPECT_EQ(item.windowClass, row.windowClass);
    EXPECT_STREQ(item.text, row.text);
    EXPECT_EQ(item.style, row.style);
    EXPECT_EQ(item.x, row.x);
    EXPECT_EQ(item.y, row.y);
    EXPECT_EQ(item.cx, row.cx);
    EXPECT_EQ(item.cy, row.cy);
    EXPECT_EQ(item.id, row.id);
    // Both lists are indexed together below, so unequal lengths have to end the test here.
    ASSERT_EQ(item.presParamCount, row.presParams.size());
    for (size_t p = 0; p < item.presParamCount; ++p) {
      EXPECT_EQ(item.presParams[p].id, row.presParams[p].id);
      if (row.presParams[p].text)
        EXPECT_STREQ(item.presParams[p].text, row.presParams[p].text);
      else
        EXPECT_EQ(item.presParams[p].rgb, row.presParams[p].rgb);
    }
  }
  // The loop walks the expected rows and not the templates, so a row missing at the end of a
  // dialog would go unnoticed. The sum, 34, catches that; its parts are the item counts of dialogs
  // 500, 1000, 1100 and 1200.
  EXPECT_EQ(total, 10u + 14u + 5u + 5u);
}

// ---- Menu 1 ---------------------------------------------------------------

TEST(MenuTemplate, MenuBarIsTheTreeRowForRow) {
  // The menu tree is flattened: an item's children are the rows right after it that lie one level
  // deeper. "Edit" at level 1 owns 351 to 355 at level 2, and "~Help" at level 0 ends both that
  // submenu and the QuickPick menu.
  struct Row {
    USHORT level;
    const char* text;
    USHORT id;
    USHORT style;
  };
  // A head is a text item with 0x0010 added; the rows that have it are those followed by deeper
  // rows.
  const USHORT text = 0x0001, head = 0x0011, separator = 0x0004;
  const Row rows[] = {
      {0, "~File", 100, head},
      {1, "~Open...", 101, text},
      {1, "~Save as...", 102, text},
      {1, nullptr, 0xFFFF, separator},
      {1, "~Exit...", 103, text},
      {0, "~Options", 200, head},
      {1, "~General options...", 201, text},
      {1, "~Tarvo Session...", 202, text},
      {0, "~QuickPick", 300, head},
      {1, "Not Defined ~1", 301, text},
      {1, "Not Defined ~2", 302, text},
      {1, "Not Defined ~3", 303, text},
      {1, "Not Defined ~4", 304, text},
      {1, "Not Defined ~5", 305, text},
      {1, nullptr, 0xFFFF, separator},
      {1, "Edit", 350, head},
      {2, "Edit Entry #1", 351, text},
      {2, "Edit Entry #2", 352, text},
      {2, "Edit Entry #3", 353, text},
      {2, "Edit Entry #4", 354, text},
      {2, "Edit Entry #5", 355, text},
      {0, "~Help", 400, head},
      {1, "~General Help", 401, text},
      {1, nullptr, 0xFFFF, separator},
      {1, "~About", 400, text},
  };
  const platform::MenuTemplate* menu = platform::findMenuTemplate(module(), 1);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->codePage, 437);
  ASSERT_EQ(menu->itemCount, std::size(rows));
  // Items are matched by position, since an id does not always pick out one item: 0xFFFF is on
  // each separator, and 400 is on both "~Help" and "~About".
  for (size_t i = 0; i < std::size(rows); ++i) {
    SCOPED_TRACE(i);
    const platform::MenuItemTemplate& item = menu->items[i];
    EXPECT_EQ(item.level, rows[i].level);
    if (rows[i].text)
      EXPECT_STREQ(item.text, rows[i].text);
    else
      EXPECT_EQ(item.text, nullptr);
    EXPECT_EQ(item.id, rows[i].id);
    EXPECT_EQ(item.style, rows[i].style);
    // Only separators carry an attribute; it is zero on the other items.
    EXPECT_EQ(item.attribute, rows[i].style == separator ? 0x4000 : 0);
  }
}

// ---- Bitmap 600 and pointer 1 --------------------------------------------

struct InfoHeaderExpectation {
  // The offset is from the start of the resource, and so is offBits: the second header of the
  // pointer lies at 100 and names pels at 498, which end at byte 1010, the end of the data.
  size_t at;  // of the BITMAPFILEHEADER2
  const char* type;
  USHORT xHot, yHot;
  ULONG offBits, cx, cy, bitCount, imageSize, coloursUsed;
};

// Checks a 14-byte file header and the 64-byte info header right behind it, which together make
// the stored size of 78. The caller must have asserted that all these bytes exist.
void expectFileAndInfoHeader(const std::vector<BYTE>& b, const InfoHeaderExpectation& e) {
  size_t at = e.at;
  EXPECT_EQ(b[at], BYTE(e.type[0]));
  EXPECT_EQ(b[at + 1], BYTE(e.type[1]));
  EXPECT_EQ(u32(b, at + 2), 78u);
  EXPECT_EQ(u16(b, at + 6), e.xHot);
  EXPECT_EQ(u16(b, at + 8), e.yHot);
  EXPECT_EQ(u32(b, at + 10), e.offBits);
  size_t info = at + 14;
  // The info header states its own length, which tells a reader where the palette begins: at + 14
  // + 64.
  EXPECT_EQ(u32(b, info), 64u);
  EXPECT_EQ(u32(b, info + 4), e.cx);
  EXPECT_EQ(u32(b, info + 8), e.cy);
  EXPECT_EQ(u16(b, info + 12), 1u);
  EXPECT_EQ(u16(b, info + 14), e.bitCount);
  EXPECT_EQ(u32(b, info + 16), 0u);
  // The size follows from the other fields: 32 by 32 pels at 4 bits are 512 bytes, and the 32 by
  // 64 mask at 1 bit is 256. At these widths the rows already fill whole 4-byte units, so there is
  // no padding.
  EXPECT_EQ(u32(b, info + 20), e.imageSize);
  EXPECT_EQ(u32(b, info + 24), 0u);
  EXPECT_EQ(u32(b, info + 28), 0u);
  EXPECT_EQ(u32(b, info + 32), e.coloursUsed);
  // The rest of the header must be zero up to its last byte.
  for (size_t i = 36; i < 64; ++i) EXPECT_EQ(b[info + i], 0) << "info header byte " << i;
}

// The array header takes 14 bytes, and its size field of 92 also counts the first element's 78
// bytes of headers. The zero at offset 6 means that no further array entry follows.
void expectArrayHeader(const std::vector<BYTE>& b) {
  EXPECT_EQ(b[0], 'B');
  EXPECT_EQ(b[1], 'A');
  EXPECT_EQ(u32(b, 2), 92u);
  EXPECT_EQ(u32(b, 6), 0u);
  EXPECT_EQ(u16(b, 10), 0u);
  EXPECT_EQ(u16(b, 12), 0u);
}

// Entries 0..15 as (red, green, blue), stored blue, green, red, 0.
void expectStandardPalette(const std::vector<BYTE>& b, size_t at) {
  const BYTE rgb[16][3] = {{0, 0, 0},       {0, 0, 128},   {0, 128, 0},   {0, 128, 128},
                           {128, 0, 0},     {128, 0, 128}, {128, 128, 0}, {128, 128, 128},
                           {204, 204, 204}, {0, 0, 255},   {0, 255, 0},   {0, 255, 255},
                           {255, 0, 0},     {255, 0, 255}, {255, 255, 0}, {255, 255, 255}};
  for (int i = 0; i < 16; ++i) {
    SCOPED_TRACE("palette entry " + std::to_string(i));
    // The table above is red first and the stored bytes blue first, hence the reversed index:
    // entry 4, (128, 0, 0), is stored as 0, 0, 128, 0.
    EXPECT_EQ(b[at + 4 * i], rgb[i][2]);
    EXPECT_EQ(b[at + 4 * i + 1], rgb[i][1]);
    EXPECT_EQ(b[at + 4 * i + 2], rgb[i][0]);
    EXPECT_EQ(b[at + 4 * i + 3], 0);
  }
}

// The picture may use palette entries 0, 1, 4, 9, 12 and 15 only.
void expectAllowedPels(const std::vector<BYTE>& b, size_t at) {
  // Each byte holds two pels of 4 bits, so 512 bytes are the 1024 pels of a 32 by 32 picture. A
  // row takes 16 bytes without padding, so every half byte counted is a real pel.
  std::vector<int> used(16, 0);
  for (size_t i = 0; i < 512; ++i) {
    ++used[b[at + i] >> 4];
    ++used[b[at + i] & 0xF];
  }
  for (int entry = 0; entry < 16; ++entry) {
    bool allowed = entry == 0 || entry == 1 || entry == 4 || entry == 9 || entry == 12 || entry == 15;
    if (allowed) {
      // An allowed entry must also occur, so a blank picture or one that has lost a colour fails
      // too.
      EXPECT_GT(used[entry], 0) << "palette entry " << entry;
    } else {
      EXPECT_EQ(used[entry], 0) << "palette entry " << entry;
    }
  }
}

TEST(Bitmap600, HeadersPaletteAndPels) {
  std::vector<BYTE> b = binary(RT_BITMAP, 600);
  // 668 is 14 for the array header, 78 for the two headers, 64 for 16 palette entries and 512 for
  // the pels. This puts the palette at 92 and the pels at 156.
  ASSERT_EQ(b.size(), 668u);
  expectArrayHeader(b);
  expectFileAndInfoHeader(b, {14, "BM", 0, 0, 156, 32, 32, 4, 512, 16});
  expectStandardPalette(b, 92);
  expectAllowedPels(b, 156);
}

TEST(Pointer1, HeadersPalettesMaskAndPels) {
  std::vector<BYTE> b = binary(RT_POINTER, 1);
  // The parts in order: array header to 14, mask headers to 92, two mask colours to 100, colour
  // headers to 178, 16 colours to 242, mask pels to 498, colour pels to 1010. All the offsets
  // below come from this sum.
  ASSERT_EQ(b.size(), 1010u);
  expectArrayHeader(b);
  // The mask is 64 high for a picture of 32, because the XOR mask and the AND mask are stored one
  // after the other, 128 bytes each.
  expectFileAndInfoHeader(b, {14, "CP", 16, 16, 242, 32, 64, 1, 256, 2});
  EXPECT_EQ(u32(b, 92), 0x00000000u);
  EXPECT_EQ(u32(b, 96), 0x00FFFFFFu);
  expectFileAndInfoHeader(b, {100, "CP", 16, 16, 498, 32, 32, 4, 512, 16});
  expectStandardPalette(b, 178);
  expectAllowedPels(b, 498);
  // XOR mask all 0; the AND mask lets the background through and not the
  // picture: the corners are transparent, the centre is not.
  for (size_t i = 242; i < 242 + 128; ++i) EXPECT_EQ(b[i], 0) << i;
  // The AND mask follows the 128 bytes of the XOR mask. Rows are stored from the bottom up, and
  // 0x80 is the leftmost pel of a byte.
  EXPECT_EQ(b[242 + 128] & 0x80, 0x80);  // bottom-left pel of the AND mask
  // A mask row is 4 bytes, so 31 rows further on is the top row, and this is its left corner.
  EXPECT_EQ(b[242 + 128 + 31 * 4] & 0x80, 0x80);
}

TEST(Pictures, DecodeToTheSameImageWithATransparentBackground) {
  std::vector<BYTE> bitmap = binary(RT_BITMAP, 600);
  std::vector<BYTE> pointer = binary(RT_POINTER, 1);
  DecodedImage fromBitmap, fromPointer;
  ASSERT_EQ(platform::decodeBitmapArray(bitmap.data(), bitmap.size(), fromBitmap), BitmapArrayResult::Ok);
  ASSERT_EQ(platform::decodeBitmapArray(pointer.data(), pointer.size(), fromPointer), BitmapArrayResult::Ok);
  ASSERT_EQ(fromBitmap.width, 32u);
  ASSERT_EQ(fromBitmap.height, 32u);
  ASSERT_EQ(fromPointer.width, 32u);
  ASSERT_EQ(fromPointer.height, 32u);
  // A plain bitmap has no mask part, so it decodes without one and is opaque throughout; the
  // pointer gets one mask byte per pel.
  EXPECT_TRUE(fromBitmap.mask.empty());
  ASSERT_EQ(fromPointer.mask.size(), 32u * 32u);
  EXPECT_EQ(fromPointer.xHotspot, 16);
  EXPECT_EQ(fromPointer.yHotspot, 16);
  size_t transparent = 0;
  // Walks both pictures pel by pel, four bytes each with alpha last. Where the pointer is
  // transparent the bitmap must be white, and elsewhere the two must agree in all four bytes.
  for (size_t pel = 0; pel < 32 * 32; ++pel) {
    const BYTE* b = &fromBitmap.rgba[pel * 4];
    const BYTE* p = &fromPointer.rgba[pel * 4];
    EXPECT_EQ(b[3], 255);
    if (p[3] == 0) {
      ++transparent;
      EXPECT_EQ(fromPointer.mask[pel], 1) << pel;  // AND 1, XOR 0
      // The AND of the three bytes is 255 only if each of them is 255, so one check covers all of
      // white.
      EXPECT_EQ(b[0] & b[1] & b[2], 255) << pel;   // the bitmap's white background
    } else {
      EXPECT_EQ(std::memcmp(b, p, 4), 0) << pel;
    }
  }
  // Out of 1024 pels. Without these limits a pointer that is wholly transparent on a white bitmap,
  // or has no transparent pel at all, could pass the loop.
  EXPECT_GT(transparent, 400u);  // a background, and a picture on it
  EXPECT_LT(transparent, 1000u);
  const BYTE* topLeft = &fromPointer.rgba[0];
  EXPECT_EQ(topLeft[3], 0);
}

// ---- Help tables -------------------------------------------------------------

TEST(HelpTables, BytesAreExactlyTheTables) {
  // One 8-byte entry and a zero end mark. The entry starts with window id 1, then 0x28, 0x0A for
  // subtable 2600, and ends with 0xC5, 0x09 for panel 2501; the parsed values are checked further
  // down.
  EXPECT_EQ(binary(RT_HELPTABLE, 2500), (std::vector<BYTE>{1, 0, 0x28, 0x0A, 0, 0, 0xC5, 0x09, 0, 0}));
  // The subtable begins with the number of 16-bit words in an entry, here two: item id and help
  // panel.
  std::vector<BYTE> expected = {2, 0};
  const USHORT rows[][2] = {{401, 17}, {101, 10}, {102, 11}, {103, 12}, {201, 13}, {202, 14},
                            {301, 15}, {302, 15}, {303, 15}, {304, 15}, {305, 15}, {351, 16},
                            {352, 16}, {353, 16}, {354, 16}, {355, 16}, {400, 18}};
  for (const auto& row : rows)
    for (USHORT v : row) expected.insert(expected.end(), {BYTE(v & 0xFF), BYTE(v >> 8)});
  expected.insert(expected.end(), {0, 0});
  // 2 bytes for the entry size, 17 rows of 4 bytes and 2 for the end mark. This checks the
  // expected bytes themselves before the resource is compared with them.
  ASSERT_EQ(expected.size(), 72u);
  EXPECT_EQ(binary(RT_HELPSUBTABLE, 2600), expected);

  std::vector<BYTE> table = binary(RT_HELPTABLE, 2500);
  std::vector<platform::HelpTableEntry> entries;
  ASSERT_TRUE(platform::readHelpTable(table.data(), table.size(), entries));
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].appWindowId, 1);
  EXPECT_EQ(entries[0].subtableId, 2600u);
  EXPECT_EQ(entries[0].extendedPanel, 2501);
  std::vector<platform::HelpSubtableEntry> items;
  // Parses the expected bytes, which were just compared with the resource.
  ASSERT_TRUE(platform::readHelpSubtable(expected.data(), expected.size(), items));
  ASSERT_EQ(items.size(), 17u);
  for (size_t i = 0; i < 17; ++i) {
    EXPECT_EQ(items[i].itemId, rows[i][0]);
    EXPECT_EQ(items[i].panel, rows[i][1]);
  }
}

TEST(HelpTables, DamagedTablesAreRefused) {
  struct Case {
    const char* name;
    bool subtable;
    std::vector<BYTE> bytes;
    bool ok;
    size_t entries;
  };
  // A table is accepted only if its two-byte zero end mark is present. An entry size of 1 has no
  // room for id and panel, and a size of 0 would never move forward. Larger entries are allowed:
  // with size 3 the third word is skipped and one entry results, provided that the word is
  // complete.
  const Case cases[] = {
      {"empty table", false, {}, false, 0},
      {"end mark alone", false, {0, 0}, true, 0},
      {"entry without end mark", false, {1, 0, 0x28, 0x0A, 0, 0, 0xC5, 0x09}, false, 0},
      {"entry cut off", false, {1, 0, 0x28, 0x0A, 0}, false, 0},
      {"odd byte after entry", false, {1, 0, 0x28, 0x0A, 0, 0, 0xC5, 0x09, 0}, false, 0},
      {"empty subtable", true, {}, false, 0},
      {"entry size 1", true, {1, 0, 5, 0, 0, 0}, false, 0},
      {"entry size 0", true, {0, 0, 0, 0}, false, 0},
      {"no end mark", true, {2, 0, 101, 0, 10, 0}, false, 0},
      {"entry cut off", true, {2, 0, 101, 0, 10}, false, 0},
      {"wide entries", true, {3, 0, 101, 0, 10, 0, 9, 9, 0, 0}, true, 1},
      {"wide entry cut off", true, {3, 0, 101, 0, 10, 0, 9, 0, 0}, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.subtable) {
      // The list starts with one entry, so the expected count of 0 also proves that the reader
      // empties its output when it refuses the data.
      std::vector<platform::HelpSubtableEntry> items = {{1, 1}};
      EXPECT_EQ(platform::readHelpSubtable(c.bytes.data(), c.bytes.size(), items), c.ok);
      EXPECT_EQ(items.size(), c.entries);
    } else {
      // Filled beforehand for the same reason as the subtable list.
      std::vector<platform::HelpTableEntry> entries = {{1, 1, 1}};
      EXPECT_EQ(platform::readHelpTable(c.bytes.data(), c.bytes.size(), entries), c.ok);
      EXPECT_EQ(entries.size(), c.entries);
    }
  }
}

// ---- The bitmap-array reader against damaged data ---------------------------

TEST(BitmapArrayReader, RefusesDamagedData) {
  const std::vector<BYTE> bitmap = binary(RT_BITMAP, 600);
  const std::vector<BYTE> pointer = binary(RT_POINTER, 1);
  struct Case {
    const char* name;
    std::vector<BYTE> bytes;
    BitmapArrayResult expected;
  };
  // The helpers take their vector by value, so each case damages its own copy. Shrinking keeps the
  // old buffer with its former bytes behind the new end, which is why the loop below copies once
  // more.
  auto cut = [](std::vector<BYTE> b, size_t n) {
    b.resize(n);
    return b;
  };
  // Bitmap offsets used in the cases: 24 is offBits, 28 the info header's length, 32 the width, 36
  // the height, 44 the compression and 60 the colours used.
  auto with32 = [](std::vector<BYTE> b, size_t at, ULONG v) {
    put32(b, at, v);
    return b;
  };
  // Used for the two-letter types, with the first letter in the low byte, and for planes at 40 and
  // bits per pel at 42.
  auto with16 = [](std::vector<BYTE> b, size_t at, USHORT v) {
    b[at] = BYTE(v);
    b[at + 1] = BYTE(v >> 8);
    return b;
  };
  auto withPel = [](std::vector<BYTE> b, size_t at, BYTE v) {
    b[at] = v;
    return b;
  };
  // Several values sit just past a limit. Pels at 157 would end at 669 of 668 bytes, and 33 rows
  // of 16 bytes need 528 where 512 remain. With offBits 0xFFFFFFF0, adding 512 in 32 bits wraps
  // round to 496, which would look valid. A mask height of 63 cannot be split into two equal
  // halves. In the pointer, 118 and 146 are the width and the colours used of the second header.
  const Case cases[] = {
      {"nothing", {}, BitmapArrayResult::Truncated},
      {"one byte", {'B'}, BitmapArrayResult::Truncated},
      {"array header alone", cut(bitmap, 14), BitmapArrayResult::Truncated},
      {"cut in the info header", cut(bitmap, 40), BitmapArrayResult::Truncated},
      {"cut in the palette", cut(bitmap, 100), BitmapArrayResult::Truncated},
      {"cut in the pels", cut(bitmap, 667), BitmapArrayResult::Truncated},
      {"unknown array type", with16(bitmap, 0, 'X' | 'Y' << 8), BitmapArrayResult::BadType},
      {"unknown element type", with16(bitmap, 14, 'X' | 'Y' << 8), BitmapArrayResult::BadType},
      {"pels beyond the end", with32(bitmap, 24, 157), BitmapArrayResult::Truncated},
      {"offBits far away", with32(bitmap, 24, 0xFFFFFFF0u), BitmapArrayResult::Truncated},
      {"info header too small", with32(bitmap, 28, 8), BitmapArrayResult::BadHeader},
      {"info header too large", with32(bitmap, 28, 0x10000), BitmapArrayResult::BadHeader},
      {"zero width", with32(bitmap, 32, 0), BitmapArrayResult::BadHeader},
      {"huge height", with32(bitmap, 36, 0x7FFFFFFF), BitmapArrayResult::BadHeader},
      {"taller than the pels", with32(bitmap, 36, 33), BitmapArrayResult::Truncated},
      {"two planes", with16(bitmap, 40, 2), BitmapArrayResult::BadHeader},
      {"3 bits per pel", with16(bitmap, 42, 3), BitmapArrayResult::Unsupported},
      {"compressed", with32(bitmap, 44, 1), BitmapArrayResult::Unsupported},
      {"more colours than 4 bits hold", with32(bitmap, 60, 17), BitmapArrayResult::BadPalette},
      {"pel beyond the colours used", with32(bitmap, 60, 4), BitmapArrayResult::BadPalette},
      {"pointer cut in the colour header", cut(pointer, 120), BitmapArrayResult::Truncated},
      {"pointer cut in the colour pels", cut(pointer, 1009), BitmapArrayResult::Truncated},
      {"pointer mask at 4 bpp, more than its pels", with16(pointer, 42, 4), BitmapArrayResult::Truncated},
      {"pointer mask of odd height", with32(pointer, 36, 63), BitmapArrayResult::BadHeader},
      {"colour header of another type", with16(pointer, 100, 'B' | 'M' << 8), BitmapArrayResult::BadType},
      {"colour image of another size", with32(pointer, 118, 16), BitmapArrayResult::BadHeader},
      {"pointer palette cut short", with32(pointer, 146, 2), BitmapArrayResult::BadPalette},
      {"one pel beyond a 2-colour palette", withPel(with32(bitmap, 60, 2), 156, 0x12),
       BitmapArrayResult::BadPalette},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DecodedImage image;
    // A marker that none of the pictures has as its width, so any write to the field shows.
    image.width = 7;
    // A copy of exactly the given size, so a read past it is caught by the
    // address sanitizer.
    std::vector<BYTE> exact(c.bytes);
    // For the empty case data() may be null, so the reader has to look at the size before it
    // reads.
    EXPECT_EQ(platform::decodeBitmapArray(exact.data(), exact.size(), image), c.expected);
    EXPECT_EQ(image.width, 7u);  // nothing written on failure
  }
}

}  // namespace
