#pragma once
// A minimal PNG encoder for screenshots of the raster surface: 8-bit RGB, deflate with stored
// blocks only, so it needs no compression library.
#include <cstdint>
#include <string>
#include <vector>

namespace tarnwick {

uint32_t crc32(const uint8_t* data, size_t size, uint32_t crc = 0);
uint32_t adler32(const uint8_t* data, size_t size);

// `pixels` holds width x height colours in 0x00BBGGRR, row by row from the top.
std::vector<uint8_t> encodePng(int width, int height, const std::vector<uint32_t>& pixels);
// False when the file cannot be written; a partly written file is removed.
bool writePngFile(const std::string& path, int width, int height, const std::vector<uint32_t>& pixels);

}  // namespace tarnwick
