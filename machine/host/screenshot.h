// PNG screenshots of the board's picture.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "board/board.h"
#include "host/output_file.h"

namespace vidi {

// The 16 screen colours as RGB. Colour value bits: 1 red, 2 green, 4 blue,
// 8 intensity; a component is 0xAA when its bit is set, plus 0x55 with intensity.
std::array<std::array<uint8_t, 3>, 16> ScreenPalette();

// The names of the 16 screen colours by pixel value.
constexpr std::array<const char*, 16> kScreenColourNames = {
    "black",      "red",           "green",       "dark yellow",  //
    "blue",       "magenta",       "cyan",        "light grey",   //
    "dark grey",  "light red",     "light green", "yellow",       //
    "light blue", "light magenta", "light cyan",  "white"};

// A 1024 x 1024 picture of colour indices (screen line 0 first) into an output
// opened already, which it commits: `colourMap` holds the RGB of each index.
// False, with the reason in `why`, when it could not be written whole.
bool WriteIndexedPng(const std::vector<uint8_t>& indices, const std::vector<uint8_t>& colourMap, OutputFile& out,
                     std::string* why);

// Writes the picture as a 1024 x 1024 palette PNG, screen line 0 (controller
// row 1023) at the top, whole or not at all (host/output_file.h); a path of
// "-" writes it to standard output. On failure returns false and, if error is
// not null, says why.
bool WriteScreenPng(const Board& board, const std::string& path, std::string* error);
// The same into an output opened already, which it commits; false, with the
// system's reason in `why`, when it could not be written whole.
bool WriteScreenPng(const Board& board, OutputFile& out, std::string* why);
// The same for a picture given as its rows, row 0 first (Board::Picture()).
bool WritePicturePng(std::span<const uint8_t> picture, const std::string& path, std::string* error);
bool WritePicturePng(std::span<const uint8_t> picture, OutputFile& out, std::string* why);

// Reads a PNG that WritePicturePng wrote (a 1024 x 1024 picture in the 16
// screen colours) back into its rows, row 0 first; false, with the reason,
// when the file cannot be read or holds another picture.
bool ReadPicturePng(const std::string& path, std::vector<uint8_t>& picture, std::string* error);

}  // namespace vidi
