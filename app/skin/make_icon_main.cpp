// Writes the program's icon file: the tool icon of the skin, drawn by the same code that
// paints it in the windows, at each of kProgramIconSizes with alpha. The resource compiler can only
// embed a file into the executable, so app/resources/tarnwick.ico is this tool's output,
// generated and committed; after a change to the icon's drawing, make it anew:
//
//   tarnwick-make-icon app/resources/tarnwick.ico
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "app/skin/ico_file.h"
#include "app/skin/program_icon.h"
#include "platform/memory/raster_surface.h"

using namespace tarnwick;

namespace {

bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (out) return true;
  }
  std::remove(path.c_str());  // no half-written icon left behind
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: tarnwick-make-icon OUT.ico\n");
    return 2;
  }
  RasterSurface scratch;
  std::vector<skin::IconImage> images;
  for (int size : skin::kProgramIconSizes) images.push_back({size, skin::programIconArgb(scratch, size)});
  const std::vector<uint8_t> ico = skin::encodeIco(images);
  if (ico.empty() || !writeFile(argv[1], ico)) {
    std::fprintf(stderr, "cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
