// Test helpers for PNG files: reading a screenshot back, and writing a plain
// RGB picture (the diff image of a pinned picture that changed).
#pragma once

#include <png.h>

#include <array>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace vidi::test {

constexpr uint32_t kSide = 1024;

struct DecodedPng {
  bool ok = false;
  uint32_t width = 0;
  uint32_t height = 0;
  int colourType = -1;
  int paletteEntries = 0;
  std::array<std::array<uint8_t, 3>, 256> palette{};
  std::vector<uint8_t> indices = std::vector<uint8_t>(size_t{kSide} * kSide);  // rows top first
};

// Reads a 1024 x 1024 palette PNG with the plain libpng interface. The vectors
// are sized before setjmp and only their contents change after it.
inline DecodedPng DecodePng(const std::string& path) {
  DecodedPng out;
  std::vector<png_bytep> rows(kSide);
  for (uint32_t y = 0; y < kSide; ++y) rows[y] = out.indices.data() + size_t{y} * kSide;
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return DecodedPng{};
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return DecodedPng{};
  }
  png_init_io(png, file);
  png_read_info(png, info);
  out.width = png_get_image_width(png, info);
  out.height = png_get_image_height(png, info);
  out.colourType = png_get_color_type(png, info);
  png_colorp plte = nullptr;
  int entries = 0;
  if (png_get_PLTE(png, info, &plte, &entries) != 0) {
    out.paletteEntries = entries;
    for (int i = 0; i < entries && i < 256; ++i) out.palette[i] = {plte[i].red, plte[i].green, plte[i].blue};
  }
  png_set_packing(png);  // 1, 2 or 4-bit indices become one byte each
  png_read_update_info(png, info);
  if (out.width == kSide && out.height == kSide && png_get_rowbytes(png, info) == kSide) {
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    out.ok = true;
  }
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(file);
  return out;
}

// Writes an 8-bit RGB PNG of width x height from `rgb` (rows top first, three
// bytes a pixel); false when the file cannot be written.
inline bool WriteRgbPng(const std::string& path, uint32_t width, uint32_t height, const std::vector<uint8_t>& rgb) {
  std::vector<png_bytep> rows(height);
  for (uint32_t y = 0; y < height; ++y) rows[y] = const_cast<png_bytep>(rgb.data() + size_t{y} * width * 3);
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return std::fclose(file) == 0;
}

}  // namespace vidi::test
