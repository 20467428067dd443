// A look at the windows' skin pictures as GDI paints them, saved as PNG, one sheet a window:
// the pictures placed where the window places them, with stand-ins for its controls (labels
// in their fonts and colours, plain list boxes with sample rows, the real command buttons) so
// the room the pictures leave for each control can be judged by eye; below it the window's
// smaller pictures alone, at full size and enlarged.
//
// With --dpi the sheet is painted at that display scale, as the windows would be there: the
// pictures at their scaled size, the stand-ins at scaled places and fonts (96 by default).
//
//   tarnwick-skin-preview.exe [--dpi N] scan|main OUT.png
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/skin/hand_cursor.h"
#include "app/skin/program_icon.h"
#include "app/skin/skin_art.h"
#include "app/skin/skin_draw.h"
#include "controls/command.h"
#include "controls/win32/button_window_win.h"
#include "platform/memory/memory_button_host.h"
#include "platform/dpi.h"
#include "platform/memory/png_writer.h"
#include "platform/win32/gdi_surface_win.h"
#include "platform/win32/wide_win.h"

using namespace tarnwick;

namespace {

constexpr int kMargin = 16;
constexpr int kPartsTop = kMargin + skin::kScanWindowHeight + 24;
constexpr int kMainPartsHeight = 262;
constexpr int kZoom = 4;
constexpr Color kSheet = rgb(96, 100, 108);
constexpr Color kNote = rgb(70, 74, 82);

const FontSpec kWindowFont{"SimSun", 9.0, false, false};
const FontSpec kWindowBold{"SimSun", 9.0, true, false};
const FontSpec kCountFont{"Verdana", 14.25, true, false};
const FontSpec kNoteFont{"Tahoma", 8.0, false, false};
const FontSpec kScanNowFont{"Verdana", 9.0, false, false};

// The display scale of the sheet. Every place below is in 96-DPI pixels and goes through px.
int dpi = kBaseDpi;
int px(int v) { return scaleToDpi(v, dpi); }

void text(GdiSurface& sheet, int x, int y, const std::string& s, const FontSpec& font, Color color) {
  sheet.setFont(fontAtDpi(font, dpi));
  TextExtent e = sheet.measureText(s);
  sheet.drawText(s, {px(x), px(y), px(x) + e.width + 2, px(y) + e.height + 2}, kTextSingleLine, color);
}

void place(GdiSurface& sheet, const GdiSurface& picture, int x, int y) { picture.copyTo(sheet.dc(), px(x), px(y)); }

void zoomed(GdiSurface& sheet, const GdiSurface& picture, int x, int y, int zoom) {
  StretchBlt(sheet.dc(), px(x), px(y), picture.width() * zoom, picture.height() * zoom, picture.dc(), 0, 0,
             picture.width(), picture.height(), SRCCOPY);
}

// A command button as the window shows it: the real control painted on its own surface.
void button(GdiSurface& sheet, int x, int y, int w, int h, const char* caption, bool enabled,
            const FontSpec& font = kWindowFont) {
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
  bag.set("Font", fontAtDpi(font, dpi));
  command.load(bag);
  const int width = px(x + w) - px(x), height = px(y + h) - px(y);
  host.area = {0, 0, static_cast<double>(width), static_cast<double>(height)};
  command.resize(width, height);
  if (!enabled) command.setEnabled(false);
  place(sheet, surface, x, y);
}

// A plain list box: the system's thin border around white, rows in the window's font.
void listBox(GdiSurface& sheet, int x, int y, int w, int h, const std::vector<std::string>& rows) {
  sheet.fillRect({px(x), px(y), px(x + w), px(y + h)}, rgb(255, 255, 255));
  sheet.frameRect({px(x), px(y), px(x + w), px(y + h)}, rgb(130, 135, 144));
  int top = y + 2;
  for (const std::string& row : rows) {
    sheet.setFont(fontAtDpi(kWindowFont, dpi));
    sheet.drawText(row, {px(x + 3), px(top), px(x + w - 2), px(top + 12)}, kTextSingleLine, rgb(0, 0, 0));
    top += 12;
  }
}

void scanWindow(GdiSurface& sheet, int ox, int oy) {
  GdiSurface background, strip, exit;
  skin::paintScanWindowBackground(background, dpi);
  skin::paintCaptionStrip(strip, 700, dpi);
  skin::paintImageButton(exit, skin::ImageButtonKind::Exit, skin::ImageButtonState::Normal, dpi);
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
  text(sheet, ox + 24, oy + 440, "错误项目：", kWindowFont, black);
  text(sheet, ox + 88, oy + 440, "CLSID\\{4A1B}\\InprocServer32\\", kWindowFont, black);
  text(sheet, ox + 24, oy + 456, "错误数据：", kWindowFont, black);
  text(sheet, ox + 88, oy + 457, "C:\\Program Files\\Gone\\x.dll", kWindowFont, orange);
  text(sheet, ox + 24, oy + 472, "缺少文件：", kWindowFont, black);
  text(sheet, ox + 88, oy + 472, "C:\\Program Files\\Gone\\x.dll", kWindowFont, black);
  button(sheet, ox + 24, oy + 488, 121, 25, "扫描", false);
  button(sheet, ox + 160, oy + 488, 121, 25, "停止", true);
  button(sheet, ox + 416, oy + 488, 153, 25, "修复", false);
  button(sheet, ox + 664, oy + 488, 97, 25, "返回", true);
  text(sheet, ox + 24, oy + 536, "广告文字在这一行显示", kWindowFont, orange);
}

void parts(GdiSurface& sheet, int ox, int oy) {
  // A light ground like the banner's, so the buttons' rounded corners blend in as they do there.
  sheet.fillRect({px(ox - 8), px(oy - 8), px(ox + skin::kScanWindowWidth + 8), px(oy + 160)}, rgb(255, 255, 255));
  GdiSurface strip;
  skin::paintCaptionStrip(strip, 700, dpi);
  text(sheet, ox, oy, "caption strip 700 x 25 (main window 681 x 25)", kNoteFont, kNote);
  place(sheet, strip, ox, oy + 16);

  const char* const states[] = {"normal", "hover", "pressed"};
  int y = oy + 56;
  const skin::ImageButtonKind kinds[] = {skin::ImageButtonKind::Exit, skin::ImageButtonKind::Minimise};
  for (int k = 0; k < 2; ++k) {
    for (int i = 0; i < 3; ++i) {
      GdiSurface picture;
      skin::paintImageButton(picture, kinds[k], static_cast<skin::ImageButtonState>(i), dpi);
      int x = ox + (k * 3 + i) * 128;
      text(sheet, x, y, std::string(k == 0 ? "exit " : "minimise ") + states[i], kNoteFont, kNote);
      place(sheet, picture, x, y + 16);
      zoomed(sheet, picture, x, y + 36, kZoom);
    }
  }
}

// The hand pointer as the screen shows it: its black and white over what lies beneath, the
// hot spot at (x, y).
void cursor(GdiSurface& sheet, int x, int y, int zoom = 1) {
  const skin::CursorMasks hand = skin::handCursorMasks();
  const int left = px(x) - hand.hotSpot.x * zoom, top = px(y) - hand.hotSpot.y * zoom;
  for (int cy = 0; cy < skin::CursorMasks::kSize; ++cy)
    for (int cx = 0; cx < skin::CursorMasks::kSize; ++cx) {
      Rect r{left + cx * zoom, top + cy * zoom, left + (cx + 1) * zoom, top + (cy + 1) * zoom};
      switch (skin::cursorPixel(hand, cx, cy)) {
        case skin::CursorPixel::Black: sheet.fillRect(r, rgb(0, 0, 0)); break;
        case skin::CursorPixel::White: sheet.fillRect(r, rgb(255, 255, 255)); break;
        case skin::CursorPixel::Inverted:
          sheet.fillRect(r, static_cast<Color>(sheet.getPixel(r.left, r.top)) ^ 0xFFFFFF);
          break;
        case skin::CursorPixel::Screen: break;
      }
    }
}

// The program icon as Windows composes it: its straight-alpha pixels laid over the sheet, at
// (x, y) of the sheet's own pixels.
void icon(GdiSurface& sheet, int x, int y, int size, int zoom = 1) {
  GdiSurface scratch;
  const std::vector<uint32_t> argb = skin::programIconArgb(scratch, size);
  for (int iy = 0; iy < size; ++iy)
    for (int ix = 0; ix < size; ++ix) {
      const uint32_t p = argb[static_cast<size_t>(iy) * size + ix];
      const Color c = rgb((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
      for (int zy = 0; zy < zoom; ++zy)
        for (int zx = 0; zx < zoom; ++zx)
          skin::blendPixel(sheet, x + ix * zoom + zx, y + iy * zoom + zy, c, (p >> 24) / 255.0);
    }
}

void mainWindow(GdiSurface& sheet, int ox, int oy) {
  GdiSurface background, strip, minimise, exit;
  skin::paintMainWindowBackground(background, dpi);
  skin::paintCaptionStrip(strip, skin::kMainCaptionWidth, dpi);
  skin::paintImageButton(minimise, skin::ImageButtonKind::Minimise, skin::ImageButtonState::Normal, dpi);
  skin::paintImageButton(exit, skin::ImageButtonKind::Exit, skin::ImageButtonState::Normal, dpi);
  place(sheet, background, ox, oy);
  place(sheet, strip, ox + 32, oy);
  place(sheet, minimise, ox + 720, oy + skin::kImageButtonTop);
  place(sheet, exit, ox + 752, oy + skin::kImageButtonTop);

  const Color white = rgb(255, 255, 255), black = rgb(0, 0, 0), grey = rgb(128, 128, 128),
              darkGrey = rgb(64, 64, 64), orange = rgb(255, 128, 0);
  text(sheet, ox + 32, oy + 8, "Tarnwick", kWindowFont, black);
  text(sheet, ox + 48, oy + 112, "扫描和修复", kWindowFont, white);

  // The selectors in the order the window stacks them, the scan page's selected.
  const skin::Page pages[] = {skin::Page::Scan, skin::Page::Restore, skin::Page::Settings, skin::Page::Records};
  for (int i = 0; i < 4; ++i) {
    GdiSurface selector;
    skin::paintPageSelector(selector, pages[i], i == 0, dpi);
    place(sheet, selector, ox + skin::kSelectorLeft, oy + skin::kSelectorTops[i]);
  }

  // The scan page: its panel in the system's window colour, the heading, the fourteen
  // categories with their check marks, the separator and "立刻扫描".
  const int pageX = ox + 216, pageY = oy + 144;
  const DWORD window = GetSysColor(COLOR_WINDOW);
  sheet.fillRect({px(pageX), px(pageY), px(pageX + 553), px(pageY + 377)},
                 rgb(GetRValue(window), GetGValue(window), GetBValue(window)));
  GdiSurface heading, check, separator;
  skin::paintScanHeading(heading, dpi);
  skin::paintCheckMark(check, dpi);
  skin::paintSeparatorLine(separator, dpi);
  place(sheet, heading, pageX + 16, pageY + 32);
  const char* const items[2][7] = {
      {"Activex控件,桌面应用程序集成、组件对象模型入口", "失效的共享程序信息", "无效的系统开机自启动项目",
       "无效的系统软件设备文件", "无效的应用程序路径信息", "失效的文件关联信息", "错误的声音和应用程序事件"},
      {"过期缓存和无效的历史记录文件", "空的注册表键值", "异常的系统服务项目", "文件扩展服务项目",
       "Windows字体文件信息", "无效的快捷方式和目录", "已过期应用程序信息"},
  };
  const int labelTops[7] = {88, 120, 144, 168, 192, 216, 240};
  for (int column = 0; column < 2; ++column)
    for (int row = 0; row < 7; ++row) {
      const int labelLeft = column == 0 ? 64 : 280, top = labelTops[row];
      place(sheet, check, pageX + labelLeft - 24, pageY + (row == 0 ? 96 : top));
      sheet.setFont(fontAtDpi(kWindowFont, dpi));
      const Rect label{px(pageX + labelLeft), px(pageY + top), px(pageX + labelLeft + 161),
                       px(pageY + top + (row == 0 ? 25 : 17))};
      sheet.drawText(items[column][row], label, kTextWordBreak, darkGrey);
    }
  place(sheet, separator, pageX + 248, pageY + 272);
  button(sheet, pageX + 344, pageY + 304, 137, 41, "立刻扫描", true, kScanNowFont);

  text(sheet, ox + 32, oy + 536, "http://www.tarnwick.example/", kWindowFont, grey);
  text(sheet, ox + 224, oy + 536, "广告文字在这一行显示", kWindowFont, orange);
  text(sheet, ox + 696, oy + 536, "v3.7.2", kWindowFont, grey);
  // The hand pointer over the advertisement line, as the user sees it there.
  cursor(sheet, ox + 262, oy + 541);
}

void mainParts(GdiSurface& sheet, int ox, int oy) {
  sheet.fillRect({px(ox - 8), px(oy - 8), px(ox + skin::kMainWindowWidth + 8), px(oy + kMainPartsHeight - 8)},
                 rgb(255, 255, 255));

  // The selectors: normal and selected side by side, over the column's colour as in the window.
  text(sheet, ox, oy, "page selectors 199 x 36: normal, selected", kNoteFont, kNote);
  const skin::Page pages[] = {skin::Page::Scan, skin::Page::Restore, skin::Page::Settings, skin::Page::Records};
  for (int i = 0; i < 4; ++i)
    for (int selected = 0; selected < 2; ++selected) {
      GdiSurface selector;
      skin::paintPageSelector(selector, pages[i], selected == 1, dpi);
      place(sheet, selector, ox + selected * 207, oy + 16 + i * 44);
    }

  const int rx = ox + 430;
  GdiSurface heading, check, separator;
  skin::paintScanHeading(heading, dpi);
  skin::paintCheckMark(check, dpi);
  skin::paintSeparatorLine(separator, dpi);
  text(sheet, rx, oy, "scan page heading 269 x 38", kNoteFont, kNote);
  place(sheet, heading, rx, oy + 16);
  text(sheet, rx, oy + 62, "check mark 16 x 16, separator 267 x 1", kNoteFont, kNote);
  place(sheet, check, rx, oy + 80);
  zoomed(sheet, check, rx + 24, oy + 80, 4);
  place(sheet, separator, rx + 96, oy + 96);
  zoomed(sheet, separator, rx + 96, oy + 104, 1);
  StretchBlt(sheet.dc(), px(rx + 96), px(oy + 110), separator.width(), px(6), separator.dc(), 0, 0,
             separator.width(), separator.height(), SRCCOPY);

  // The program icon at the sizes the system asks for at this scale: small, large and the
  // shell's 48 (drawn at any size; the .ico file carries those up to 200 %).
  const int sizes[] = {px(16), px(32), px(48)};
  text(sheet, rx, oy + 140,
       "program icon " + std::to_string(sizes[0]) + ", " + std::to_string(sizes[1]) + ", " +
           std::to_string(sizes[2]) + " with alpha, hand pointer",
       kNoteFont, kNote);
  const int iy = oy + 160;
  sheet.fillRect({px(rx + 168), px(iy - 4), px(rx + 356), px(iy + 72)}, kSheet);
  for (int ground = 0; ground < 2; ++ground) {
    int x = px(rx + ground * 176);
    for (int size : sizes) {
      icon(sheet, x, px(iy + 56) - size, size);
      x += size + px(8);
    }
  }
  cursor(sheet, rx + 136, iy + 16);
  cursor(sheet, rx + 314, iy + 12, 2);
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
  int first = 1;
  if (argc == 5 && fromWide(argv[1]) == "--dpi") {
    dpi = std::atoi(fromWide(argv[2]).c_str());
    first = 3;
  }
  const std::string which = argc == first + 2 ? fromWide(argv[first]) : "";
  if ((which != "scan" && which != "main") || dpi < kBaseDpi || dpi > 4 * kBaseDpi) {
    std::fprintf(stderr, "usage: tarnwick-skin-preview [--dpi 96..384] scan|main OUT.png\n");
    return 2;
  }
  GdiSurface sheet;
  if (which == "scan") {
    sheet.resize(px(skin::kScanWindowWidth + 2 * kMargin), px(kPartsTop + 168));
    sheet.clear(kSheet);
    scanWindow(sheet, kMargin, kMargin);
    parts(sheet, kMargin, kPartsTop);
  } else {
    sheet.resize(px(skin::kMainWindowWidth + 2 * kMargin), px(kPartsTop + kMainPartsHeight));
    sheet.clear(kSheet);
    mainWindow(sheet, kMargin, kMargin);
    mainParts(sheet, kMargin, kPartsTop);
  }

  std::vector<uint32_t> pixels = pixelsOf(sheet);
  std::string out = fromWide(argv[first + 1]);
  if (pixels.empty() || !writePngFile(out, sheet.width(), sheet.height(), pixels)) {
    std::fprintf(stderr, "cannot write %s\n", out.c_str());
    return 1;
  }
  return 0;
}
