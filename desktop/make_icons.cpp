// Writes the program's icon (pointer 1 of its resources) as PNG files for the
// desktop's icon theme: make_icons DIR SIZE... writes DIR/SIZExSIZE/tarvo.png
// for each size.  The 32 x 32 picture is scaled by nearest neighbour, so
// every pel stays a sharp square (48 px repeats every other pel); the
// pointer's transparent pels stay transparent.
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/window/bitmap_array.h"
#include "resources/binary_resources.h"
#include "resources/resource_ids.h"

namespace {

bool writePng(const std::string& path, const platform::DecodedImage& image, unsigned size) {
  std::vector<png_byte> pixels(static_cast<size_t>(size) * size * 4);
  for (unsigned y = 0; y < size; ++y) {
    for (unsigned x = 0; x < size; ++x) {
      const size_t from =
          (static_cast<size_t>(y * image.height / size) * image.width + x * image.width / size) * 4;
      for (int c = 0; c < 4; ++c) pixels[(static_cast<size_t>(y) * size + x) * 4 + c] = image.rgba[from + c];
    }
  }
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = size;
  png.height = size;
  png.format = PNG_FORMAT_RGBA;
  // Written beside the target and renamed, so that a failed run leaves no
  // half-written icon for the install to pick up.
  const std::string partial = path + ".part";
  if (png_image_write_to_file(&png, partial.c_str(), 0, pixels.data(), 0, nullptr) == 0) {
    std::fprintf(stderr, "make_icons: %s: %s\n", partial.c_str(), png.message);
    std::remove(partial.c_str());
    return false;
  }
  std::error_code error;
  std::filesystem::rename(partial, path, error);
  return !error;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: make_icons DIR SIZE...\n");
    return 2;
  }
  const platform::BinaryResource* pointer = nullptr;
  for (size_t i = 0; i < resources::binaryResourceCount; ++i) {
    const platform::BinaryResource& r = resources::binaryResources[i];
    if (r.type == RT_POINTER && r.id == ID_MAINWINDOW) pointer = &r;
  }
  platform::DecodedImage image;
  if (pointer == nullptr ||
      platform::decodeBitmapArray(pointer->data, pointer->size, image) != platform::BitmapArrayResult::Ok ||
      image.width == 0 || image.height == 0) {
    std::fprintf(stderr, "make_icons: the program's icon cannot be decoded\n");
    return 1;
  }
  for (int i = 2; i < argc; ++i) {
    const long size = std::strtol(argv[i], nullptr, 10);
    if (size < 16 || size > 512) {
      std::fprintf(stderr, "make_icons: size %s is not between 16 and 512\n", argv[i]);
      return 2;
    }
    const std::string side = std::to_string(size);
    const std::filesystem::path directory = std::filesystem::path(argv[1]) / (side + "x" + side);
    std::error_code error;
    std::filesystem::create_directories(directory, error);
    if (error || !writePng((directory / "tarvo.png").string(), image, static_cast<unsigned>(size))) return 1;
  }
  return 0;
}
