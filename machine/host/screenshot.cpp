#include "host/screenshot.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "host/output_file.h"

namespace vidi {

std::array<std::array<uint8_t, 3>, 16> ScreenPalette() {
  std::array<std::array<uint8_t, 3>, 16> palette{};
  for (int c = 0; c < 16; ++c) {
    const uint8_t bright = (c & 8) ? 0x55 : 0;
    for (int component = 0; component < 3; ++component) {
      const bool on = (c >> component) & 1;
      palette[c][component] = static_cast<uint8_t>((on ? 0xAA : 0) + bright);
    }
  }
  return palette;
}

bool WriteIndexedPng(const std::vector<uint8_t>& indices, const std::vector<uint8_t>& colourMap, OutputFile& out,
                     std::string* why) {
  // The simplified libpng interface reports errors in the image record rather
  // than by a long jump.
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = kBoardSize;
  image.height = kBoardSize;
  image.format = PNG_FORMAT_RGB_COLORMAP;
  image.colormap_entries = static_cast<png_uint_32>(colourMap.size() / 3);
  errno = 0;
  if (!png_image_write_to_stdio(&image, out.File(), 0, indices.data(), kBoardSize, colourMap.data())) {
    if (why) {
      *why = std::ferror(out.File()) && errno != 0 ? std::strerror(errno)
             : image.message[0]                    ? image.message
                                                   : "unknown error";
    }
    png_image_free(&image);
    out.Discard();
    return false;
  }
  return out.Commit(why);
}

bool WriteScreenPng(const Board& board, OutputFile& out, std::string* why) {
  std::vector<uint8_t> indices(static_cast<size_t>(kBoardSize) * kBoardSize);
  for (int y = 0; y < kBoardSize; ++y) {
    for (int x = 0; x < kBoardSize; ++x) {
      indices[static_cast<size_t>(y) * kBoardSize + x] = board.ScreenPixel(x, y);
    }
  }
  std::vector<uint8_t> colourMap;
  for (const auto& rgb : ScreenPalette()) colourMap.insert(colourMap.end(), rgb.begin(), rgb.end());
  return WriteIndexedPng(indices, colourMap, out, why);
}

bool WriteScreenPng(const Board& board, const std::string& path, std::string* error) {
  OutputFile out;
  std::string why;
  if (out.Open(path, &why) && WriteScreenPng(board, out, &why)) return true;
  if (error) *error = "cannot write PNG '" + path + "': " + why;
  return false;
}

}  // namespace vidi
