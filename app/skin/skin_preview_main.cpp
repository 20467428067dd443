// A look at the scan window's skin pictures as GDI paints them, saved as one PNG: the pictures
// placed where the window places them, with stand-ins for its controls (labels in their fonts
// and colours, plain list boxes with sample rows, the real command buttons) so the room the
// pictures leave for each control can be judged by eye; below it the caption strip and the six
// caption-button pictures alone, at full size and enlarged.
//
//   tarnwick-skin-preview.exe OUT.png
#include <windows.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/skin/skin_art.h"
#include "controls/command.h"
#include "controls/win32/button_window_win.h"
#include "platform/memory/memory_button_host.h"
#include "platform/memory/png_writer.h"
#include "platform/win32/gdi_surface_win.h"
#include "platform/win32/wide_win.h"

using namespace tarnwick;

namespace {

constexpr int kMargin = 16;
constexpr int kPartsTop = kMargin + skin::kScanWindowHeight + 24;
constexpr int kZoom = 4;
constexpr Color kSheet = rgb(96, 100, 108);
constexpr Color kNote = rgb(70, 74, 82);

const FontSpec kWindowFont{"SimSun", 9.0, false, false};
const FontSpec kWindowBold{"SimSun", 9.0, true, false};
const FontSpec kCountFont{"Verdana", 14.25, true, false};
const FontSpec kNoteFont{"Tahoma", 8.0, false, false};

void text(GdiSurface& sheet, int x, int y, const std::string& s, const FontSpec& font, Color color) {
  sheet.setFont(font);
  TextExtent e = sheet.measureText(s);
  sheet.drawText(s, {x, y, x + e.width + 2, y + e.height + 2}, kTextSingleLine, color);
}

void place(GdiSurface& sheet, const GdiSurface& picture, int x, int y) { picture.copyTo(sheet.dc(), x, y); }

// A command button as the window shows it: the real control painted on its own surface.
void button(GdiSurface& sheet, int x, int y, int w, int h, const char* caption, bool enabled) {
  static Win32SystemColors colors;
  GdiSurface surface;
  MemoryButtonHost host;
  Command command(surface, host, colors);
  PropertyBag bag;
  bag.set("ButtonType", int64_t{1});
  bag.set("XpType", int64_t{2});
  bag.set("ColorScheme", int64_t{1});
  bag.set("BackColor", int64_t{rgb(255, 255, 255)});
  bag.set("Caption", std::string(caption));
  bag.set("Font", kWindowFont);
  command.load(bag);
  host.area = {0, 0, static_cast<double>(w), static_cast<double>(h)};
  command.resize(w, h);
  if (!enabled) command.setEnabled(false);
  place(sheet, surface, x, y);
}

// A plain list box: the system's thin border around white, rows in the window's font.
void listBox(GdiSurface& sheet, int x, int y, int w, int h, const std::vector<std::string>& rows) {
  sheet.fillRect({x, y, x + w, y + h}, rgb(255, 255, 255));
  sheet.frameRect({x, y, x + w, y + h}, rgb(130, 135, 144));
  int top = y + 2;
  for (const std::string& row : rows) {
    sheet.setFont(kWindowFont);
    sheet.drawText(row, {x + 3, top, x + w - 2, top + 12}, kTextSingleLine, rgb(0, 0, 0));
    top += 12;
  }
}

void scanWindow(GdiSurface& sheet, int ox, int oy) {
  GdiSurface background, strip, exit;
  skin::paintScanWindowBackground(background);
  skin::paintCaptionStrip(strip, 700);
  skin::paintImageButton(exit, skin::ImageButtonKind::Exit, skin::ImageButtonState::Normal);
  place(sheet, background, ox, oy);
  place(sheet, strip, ox + 32, oy);
  place(sheet, exit, ox + 752, oy + skin::kImageButtonTop);

  const Color white = rgb(255, 255, 255), black = rgb(0, 0, 0), orange = rgb(255, 128, 0);
  text(sheet, ox + 32, oy + 8, "Tarnwick", kWindowFont, black);
  text(sheet, ox + 24, oy + 112, "正在扫描：", kWindowFont, white);
  text(sheet, ox + 96, oy + 112, "HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes\\CLSID\\{0002DF01-0000-0000-C000-000000000046}",
       kWindowFont, white);
  text(sheet, ox + 632, oy + 56, "错误量：", kWindowBold, black);
  text(sheet, ox + 688, oy + 48, "128", kCountFont, rgb(255, 0, 0));
  text(sheet, ox + 632, oy + 80, "已修复：", kWindowBold, black);
  text(sheet, ox + 688, oy + 72, "0", kCountFont, rgb(0, 192, 0));

  const struct {
    int left, width, headerX;
    const char* header;
    std::vector<std::string> rows;
  } lists[] = {
      {16, 153, 56, "错误类型", {"VALUE VALUE", "VALUE VALUE", "VALUE NAME"}},
      {176, 193, 248, "错误源", {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE"}},
      {376, 193, 448, "错误项目", {"CLSID\\{4A1B}\\InprocServer32\\", "Software\\Demo\\Path", "SharedDLLs\\C:\\old.dll"}},
      {576, 193, 640, "错误数据", {"C:\\Program Files\\Gone\\x.dll", "C:\\Demo\\missing.exe", "1"}},
  };
  for (const auto& list : lists) {
    text(sheet, ox + list.headerX, oy + 152, list.header, kWindowFont, white);
    listBox(sheet, ox + list.left, oy + 168, list.width, 266, list.rows);
  }
  text(sheet, ox + 24, oy + 448, "错误项目：", kWindowFont, black);
  text(sheet, ox + 88, oy + 448, "CLSID\\{4A1B}\\InprocServer32\\", kWindowFont, black);
  text(sheet, ox + 24, oy + 464, "错误数据：", kWindowFont, black);
  text(sheet, ox + 88, oy + 465, "C:\\Program Files\\Gone\\x.dll", kWindowFont, orange);
  button(sheet, ox + 24, oy + 488, 121, 25, "扫描", false);
  button(sheet, ox + 160, oy + 488, 121, 25, "停止", true);
  button(sheet, ox + 416, oy + 488, 153, 25, "修复", false);
  button(sheet, ox + 664, oy + 488, 97, 25, "返回", true);
  text(sheet, ox + 24, oy + 536, "广告文字在这一行显示", kWindowFont, orange);
}

void parts(GdiSurface& sheet, int ox, int oy) {
  // A light ground like the banner's, so the buttons' rounded corners blend in as they do there.
  sheet.fillRect({ox - 8, oy - 8, ox + skin::kScanWindowWidth + 8, oy + 160}, rgb(255, 255, 255));
  GdiSurface strip;
  skin::paintCaptionStrip(strip, 700);
  text(sheet, ox, oy, "caption strip 700 x 25 (main window 681 x 25)", kNoteFont, kNote);
  place(sheet, strip, ox, oy + 16);

  const char* const states[] = {"normal", "hover", "pressed"};
  int y = oy + 56;
  const skin::ImageButtonKind kinds[] = {skin::ImageButtonKind::Exit, skin::ImageButtonKind::Minimise};
  for (int k = 0; k < 2; ++k) {
    for (int i = 0; i < 3; ++i) {
      GdiSurface picture;
      skin::paintImageButton(picture, kinds[k], static_cast<skin::ImageButtonState>(i));
      int x = ox + (k * 3 + i) * 128;
      text(sheet, x, y, std::string(k == 0 ? "exit " : "minimise ") + states[i], kNoteFont, kNote);
      place(sheet, picture, x, y + 16);
      StretchBlt(sheet.dc(), x, y + 36, picture.width() * kZoom, picture.height() * kZoom, picture.dc(), 0, 0,
                 picture.width(), picture.height(), SRCCOPY);
    }
  }
}

// The sheet's pixels as 0x00BBGGRR, row by row from the top.
std::vector<uint32_t> pixelsOf(const GdiSurface& sheet) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = sheet.width();
  info.bmiHeader.biHeight = -sheet.height();
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  std::vector<uint32_t> bgra(static_cast<size_t>(sheet.width()) * sheet.height());
  HBITMAP bitmap = static_cast<HBITMAP>(GetCurrentObject(sheet.dc(), OBJ_BITMAP));
  if (!GetDIBits(sheet.dc(), bitmap, 0, sheet.height(), bgra.data(), &info, DIB_RGB_COLORS)) return {};
  for (uint32_t& p : bgra) p = ((p & 0xFF) << 16) | (p & 0xFF00) | ((p >> 16) & 0xFF);
  return bgra;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: tarnwick-skin-preview OUT.png\n");
    return 2;
  }
  GdiSurface sheet;
  sheet.resize(skin::kScanWindowWidth + 2 * kMargin, kPartsTop + 168);
  sheet.clear(kSheet);
  scanWindow(sheet, kMargin, kMargin);
  parts(sheet, kMargin, kPartsTop);

  std::vector<uint32_t> pixels = pixelsOf(sheet);
  std::string out = fromWide(argv[1]);
  if (pixels.empty() || !writePngFile(out, sheet.width(), sheet.height(), pixels)) {
    std::fprintf(stderr, "cannot write %s\n", out.c_str());
    return 1;
  }
  return 0;
}
