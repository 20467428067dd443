/*
 * Holds text helpers for console output and the scan's progress display. displayWidth measures
 * UTF-8 text in terminal columns, and padRight and printErrorTable align the findings table by it.
 * jsonString and consoleText prepare text for output. ScanProgress writes to standard error: it
 * redraws in place on a terminal and prints an occasional whole line otherwise. clear must run
 * before other standard-error output to wipe the drawn line.
 */
#include "app/cli_output.h"

#include <algorithm>
#include <cstdio>

#include "platform/text.h"

namespace tarnwick {

size_t displayWidth(std::string_view text) {
  size_t width = 0;
  const std::u16string w = utf8ToUtf16(text);
  for (char16_t c : w) {
    // A low surrogate is skipped, so a character outside the basic plane counts once, as one
    // column, by its high surrogate.
    if (c >= 0xDC00 && c <= 0xDFFF) continue;
    const bool wide = (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) ||
                      (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
                      (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
                      (c >= 0xFFE0 && c <= 0xFFE6);
    // Each listed range counts two columns. Four ideographs in 0x2E80-0xA4CF measure 8.
    width += wide ? 2 : 1;
  }
  return width;
}

std::string jsonString(std::string_view text) {
  std::string out = "\"";
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out.push_back(ch);
        }
    }
  }
  return out + "\"";
}

std::string consoleText(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 1);
  for (size_t i = 0; i < text.size(); ++i) {
    // A CR before an LF is dropped. "a\r\nb" becomes "a\nb\n" once the closing newline is added.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out.push_back(text[i]);
  }
  out.push_back('\n');
  return out;
}

namespace {

std::string padRight(const std::string& text, size_t width) {
  const size_t w = displayWidth(text);
  // Text is never cut. Text wider than its column comes back whole and shifts the rest of its row.
  return w >= width ? text : text + std::string(width - w, ' ');
}

}  // namespace

void printErrorTable(const std::vector<std::array<std::string, 5>>& rows, Console& console) {
  const std::array<std::string, 5> header = {"错误类型", "错误源", "错误项目", "错误数据", "缺少文件"};
  // The fifth column is last and unpadded, so only four widths are kept, and the header sets their
  // minimum.
  size_t widths[4] = {displayWidth(header[0]), displayWidth(header[1]), displayWidth(header[2]),
                      displayWidth(header[3])};
  for (const auto& r : rows) {
    for (int c = 0; c < 4; ++c) widths[c] = std::max(widths[c], displayWidth(r[c]));
  }
  // A very long key or data text pushes only its own row's later columns.
  widths[2] = std::min<size_t>(widths[2], 70);
  widths[3] = std::min<size_t>(widths[3], 70);
  auto line = [&](const std::array<std::string, 5>& r) {
    console.out(padRight(r[0], widths[0]) + "  " + padRight(r[1], widths[1]) + "  " +
                padRight(r[2], widths[2]) + "  " + padRight(r[3], widths[3]) + "  " + r[4] + "\n");
  };
  line(header);
  for (const auto& r : rows) line(r);
}

ScanProgress::ScanProgress(Console& console, SystemInfo& system)
    : console_(console), system_(system), terminal_(console.errIsTerminal()) {}

void ScanProgress::currentKeyChanged(const std::string& fullKeyName) {
  if (terminal_) {
    // Redrawn in place: carriage return, the new line, blanks over what the old one left.
    std::string key = fullKeyName;
    if (key.size() > 60) {
      size_t from = key.size() - 57;
      while (from < key.size() && (static_cast<unsigned char>(key[from]) & 0xC0) == 0x80) ++from;
      key = "..." + key.substr(from);  // the end of a key path says most
    }
    const std::string line = std::to_string(session_ ? session_->keysWalked() : 0) + " keys  " + key;
    const size_t width = displayWidth(line);
    // If the last line drew 50 columns and this one 30, 20 blanks cover the rest.
    console_.err("\r" + line + std::string(drawnWidth_ > width ? drawnWidth_ - width : 0, ' '));
    drawnWidth_ = width;
  } else if (system_.monotonicSeconds() >= nextLine_) {
    // A pipe or a file gets a whole line now and then rather than a flood.
    nextLine_ = system_.monotonicSeconds() + 2.0;
    console_.err("scanning " + fullKeyName + "\n");
  }
}

void ScanProgress::clear() {
  // Ends on a carriage return so the next output starts at column 0.
  if (terminal_ && drawnWidth_ > 0) console_.err("\r" + std::string(drawnWidth_, ' ') + "\r");
  drawnWidth_ = 0;
}

}  // namespace tarnwick
