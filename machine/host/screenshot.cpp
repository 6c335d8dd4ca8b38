/*
 * Turns the board's rows of colour values into a palette PNG and reads such a PNG back. Writing
 * flips the rows so that the highest comes first, adds the 16-colour map and hands both to libpng;
 * the overloads that take a path open the output first and word the error. Reading undoes the flip
 * and finds each pixel's value by its RGB, so the order of the file's own colour map does not
 * matter.
 */
#include "host/screenshot.h"

#include <png.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "host/output_file.h"

namespace vidi {

std::array<std::array<uint8_t, 3>, 16> ScreenPalette() {
  std::array<std::array<uint8_t, 3>, 16> palette{};
  for (int c = 0; c < 16; ++c) {
    // Intensity lifts all three components, set or not: value 9 (red, bright) gives FF 55 55,
    // value 8 gives 55 55 55. 0xAA + 0x55 is 0xFF, so the sum fits a byte.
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
  // libpng needs the record zeroed, with its version set, before any call on it.
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = kBoardSize;
  image.height = kBoardSize;
  image.format = PNG_FORMAT_RGB_COLORMAP;
  // Three bytes an entry: the 48 bytes of the screen palette make 16 entries.
  image.colormap_entries = static_cast<png_uint_32>(colourMap.size() / 3);
  // Cleared so that a value found after a failure comes from this write; it is used only if the
  // stream has its error flag set too, otherwise libpng's message serves.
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
  return WritePicturePng(board.Picture(), out, why);
}

bool WritePicturePng(std::span<const uint8_t> picture, OutputFile& out, std::string* why) {
  // Screen line 0, the top, is row 1023.
  std::vector<uint8_t> indices(static_cast<size_t>(kBoardSize) * kBoardSize);
  for (int y = 0; y < kBoardSize; ++y)
    std::memcpy(&indices[static_cast<size_t>(y) * kBoardSize],
                &picture[static_cast<size_t>(kBoardSize - 1 - y) * kBoardSize], kBoardSize);
  std::vector<uint8_t> colourMap;
  for (const auto& rgb : ScreenPalette()) colourMap.insert(colourMap.end(), rgb.begin(), rgb.end());
  return WriteIndexedPng(indices, colourMap, out, why);
}

bool WriteScreenPng(const Board& board, const std::string& path, std::string* error) {
  OutputFile out;
  std::string why;
  // Opening and writing share `why`, so the message carries the reason of whichever step failed.
  if (out.Open(path, &why) && WriteScreenPng(board, out, &why)) return true;
  if (error) *error = "cannot write PNG '" + path + "': " + why;
  return false;
}

bool WritePicturePng(std::span<const uint8_t> picture, const std::string& path, std::string* error) {
  OutputFile out;
  std::string why;
  if (out.Open(path, &why) && WritePicturePng(picture, out, &why)) return true;
  if (error) *error = "cannot write PNG '" + path + "': " + why;
  return false;
}

// Unlike in the writers, `error` must not be null.
bool ReadPicturePng(const std::string& path, std::vector<uint8_t>& picture, std::string* error) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  const auto fail = [&](const std::string& why) {
    png_image_free(&image);
    *error = "cannot read the picture '" + path + "': " + why;
    return false;
  };
  if (!png_image_begin_read_from_file(&image, path.c_str())) return fail(image.message);
  // Checked before decoding, since the index buffer below has room for exactly this size.
  if (image.width != kBoardSize || image.height != kBoardSize)
    return fail("it is " + std::to_string(image.width) + " x " + std::to_string(image.height) + ", not 1024 x 1024");
  // Read as indices into a colour map of its own, each entry then matched to
  // the screen colour it is.
  image.format = PNG_FORMAT_RGB_COLORMAP;
  std::vector<uint8_t> indices(static_cast<size_t>(kBoardSize) * kBoardSize);
  // Room for the most entries a one-byte index can reach.
  std::vector<uint8_t> colourMap(3 * 256);
  if (!png_image_finish_read(&image, nullptr, indices.data(), kBoardSize, colourMap.data()))
    return fail(image.message);
  const auto palette = ScreenPalette();
  std::array<int, 256> valueOf;
  // -1 marks an entry that is no screen colour; it fails the read only if a pixel uses it.
  valueOf.fill(-1);
  for (size_t i = 0; i < image.colormap_entries; ++i)
    for (int v = 0; v < 16; ++v)
      if (std::equal(palette[v].begin(), palette[v].end(), &colourMap[3 * i])) valueOf[i] = v;
  // The caller's picture is touched only once decoding has succeeded, but a foreign colour found
  // below leaves it partly filled.
  picture.assign(indices.size(), 0);
  for (int y = 0; y < kBoardSize; ++y) {
    for (int x = 0; x < kBoardSize; ++x) {
      const int v = valueOf[indices[static_cast<size_t>(y) * kBoardSize + x]];
      if (v < 0) {
        *error = "cannot read the picture '" + path + "': the pixel at (" + std::to_string(x) + ", " +
                 std::to_string(y) + ") is none of the 16 screen colours";
        return false;
      }
      picture[static_cast<size_t>(kBoardSize - 1 - y) * kBoardSize + x] = static_cast<uint8_t>(v);
    }
  }
  return true;
}

}  // namespace vidi
