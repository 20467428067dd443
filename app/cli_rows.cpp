/*
 * Writes a finding as one line of JSON and reads such lines back into value identities.
 * scanRowJson writes the display fields with jsonString and keyPath and valueName with
 * jsonExactString. parseScanRowsFile removes a byte order mark, turns UTF-16 into UTF-8, splits
 * the lines and skips blank ones. It passes each line to parseScanRowJson, which uses
 * FlatObjectReader and keeps only root, keyPath and valueName. The first line that fails stops
 * reading with its number and the reason.
 */
#include "app/cli_rows.h"

#include <cstdio>

#include "app/cli_output.h"
#include "platform/text.h"

namespace tarnwick {
namespace {

// Just enough JSON for one line that holds one flat object: a nested object or array is no scan
// row, so it is refused rather than skipped over.
class FlatObjectReader {
 public:
  // Names are kept as UTF-8, and string values as UTF-16 code units, so an escaped unpaired
  // surrogate survives. Numbers, true, false and null are checked but not kept.
  struct Field {
    std::string name;
    bool isString = false;
    std::u16string text;  // when isString
  };

  // The reader holds only a view, so the line must outlive it.
  explicit FlatObjectReader(std::string_view line) : s_(line) {}

  // The fields in the order written, or nullopt with `error()` set.
  std::optional<std::vector<Field>> read() {
    std::vector<Field> fields;
    if (!object(fields)) return std::nullopt;
    return fields;
  }
  const std::string& error() const { return error_; }

 private:
  // An empty object "{}" is accepted. A repeated field name is refused, and only whitespace may
  // follow the closing brace.
  bool object(std::vector<Field>& fields) {
    space();
    if (!take('{')) return fail("not a JSON object");
    space();
    if (!take('}')) {
      for (;;) {
        Field f;
        std::u16string name;
        space();
        if (peek() != '"') return fail("a field name is missing");
        if (!string(name)) return false;
        f.name = utf16ToUtf8(name);
        space();
        if (!take(':')) return fail("\":\" is missing after a field name");
        space();
        if (peek() == '"') {
          f.isString = true;
          if (!string(f.text)) return false;
        } else if (!scalar()) {
          return false;
        }
        for (const Field& seen : fields) {
          if (seen.name == f.name) return fail("the field \"" + f.name + "\" appears twice");
        }
        fields.push_back(std::move(f));
        space();
        if (take('}')) break;
        if (!take(',')) return fail("\",\" or \"}\" is missing");
      }
    }
    space();
    // fail always returns false, so trailing text makes object return false with the error set.
    return i_ == s_.size() || fail("something follows the object");
  }

  // At the end of input, peek returns '\0', which matches no quote, digit or brace, so callers
  // need no separate end check.
  char peek() const { return i_ < s_.size() ? s_[i_] : '\0'; }
  bool take(char c) {
    if (i_ >= s_.size() || s_[i_] != c) return false;
    ++i_;
    return true;
  }
  void space() {
    while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\r' || s_[i_] == '\n')) ++i_;
  }
  // Only the first error is kept, with a 1-based position: i_ = 0 is reported as character 1.
  bool fail(const std::string& what) {
    if (error_.empty()) error_ = what + " (at character " + std::to_string(i_ + 1) + ")";
    return false;
  }

  // Raw text between escapes must be UTF-8 as it stands: a byte that is not would come back
  // as U+FFFD and name some other value.
  bool appendRun(size_t from, std::u16string& out) {
    // Decoding to UTF-16 and encoding back must give the same bytes; any byte replaced on the way
    // makes the round trip differ.
    const std::string_view run = s_.substr(from, i_ - from);
    const std::u16string wide = utf8ToUtf16(run);
    if (utf16ToUtf8(wide) != run) return fail("the text is not UTF-8");
    out += wide;
    return true;
  }

  // The caller has already checked that peek() is the opening quote.
  bool string(std::u16string& out) {
    ++i_;  // the opening quote
    size_t run = i_;
    while (i_ < s_.size()) {
      const auto c = static_cast<unsigned char>(s_[i_]);
      if (c == '"') {
        if (!appendRun(run, out)) return false;
        ++i_;
        return true;
      }
      if (c < 0x20) return fail("a control character inside a string");
      if (c != '\\') {
        ++i_;
        continue;
      }
      // The raw run is flushed before the escape is decoded, and run restarts after it.
      if (!appendRun(run, out)) return false;
      ++i_;
      const char e = peek();
      // At the end of input, e is '\0' and i_ passes the end; the default case steps back before
      // failing.
      ++i_;
      switch (e) {
        case '"': out += u'"'; break;
        case '\\': out += u'\\'; break;
        case '/': out += u'/'; break;
        case 'b': out += u'\b'; break;
        case 'f': out += u'\f'; break;
        case 'n': out += u'\n'; break;
        case 'r': out += u'\r'; break;
        case 't': out += u'\t'; break;
        case 'u': {
          // One code unit each: a pair written as two escapes joins by itself, and an unpaired
          // surrogate stays what it is, as the registry may hold it.
          unsigned value = 0;
          for (int k = 0; k < 4; ++k, ++i_) {
            const char h = peek();
            const int d = h >= '0' && h <= '9' ? h - '0'
                          : h >= 'a' && h <= 'f' ? h - 'a' + 10
                          : h >= 'A' && h <= 'F' ? h - 'A' + 10
                                                 : -1;
            if (d < 0) return fail("\\u needs four hexadecimal digits");
            value = value * 16 + static_cast<unsigned>(d);
          }
          out += static_cast<char16_t>(value);
          break;
        }
        default:
          --i_;
          return fail("an unknown escape in a string");
      }
      run = i_;
    }
    return fail("a string without its closing quote");
  }

  bool digits() {
    const size_t from = i_;
    while (peek() >= '0' && peek() <= '9') ++i_;
    return i_ > from;
  }

  // Keywords are matched by prefix, so "truex" takes "true" and then fails at the missing "," or
  // "}". A number is an optional minus, then 0 or digits, then an optional fraction and an
  // optional signed exponent.
  bool scalar() {
    for (const std::string_view word : {"true", "false", "null"}) {
      if (s_.substr(i_, word.size()) == word) {
        i_ += word.size();
        return true;
      }
    }
    const char c = peek();
    if (c == '{' || c == '[') return fail("a nested object or array");
    if (c != '-' && (c < '0' || c > '9')) return fail("a value is missing or not JSON");
    take('-');
    // A leading zero takes only the zero, so in "01" the 1 is left over and fails as a missing
    // separator.
    if (!take('0') && !digits()) return fail("a number without digits");
    if (take('.') && !digits()) return fail("a number without digits after its point");
    if (take('e') || take('E')) {
      if (!take('+')) take('-');
      if (!digits()) return fail("a number without digits in its exponent");
    }
    return true;
  }

  std::string_view s_;
  size_t i_ = 0;
  std::string error_;
};

}  // namespace

std::string jsonExactString(std::u16string_view text) {
  std::string out = "\"";
  for (const char16_t c : text) {
    if (c == u'"' || c == u'\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
      out += escape;
    }
  }
  return out + "\"";
}

// The display fields can change on their way through a shell, but keyPath and valueName are
// written in exact ASCII so the value can be named again.
std::string scanRowJson(const Finding& f) {
  return "{\"type\":" + jsonString(f.errorType) + ",\"root\":" + jsonString(f.root) +
         ",\"key\":" + jsonString(f.key) + ",\"data\":" + jsonString(f.value) +
         ",\"missingFile\":" + jsonString(f.missingFile) + ",\"keyPath\":" + jsonExactString(f.id.keyPath) +
         ",\"valueName\":" + jsonExactString(f.id.valueName) + "}";
}

// The lambda records why a field is missing or is not a string. The fields are looked up as root,
// keyPath and valueName, and the first one that fails gives whyNot.
ScanRowRead parseScanRowJson(std::string_view line) {
  ScanRowRead result;
  FlatObjectReader reader(line);
  const std::optional<std::vector<FlatObjectReader::Field>> fields = reader.read();
  if (!fields) {
    result.whyNot = reader.error();
    return result;
  }
  auto text = [&](const char* name) -> const std::u16string* {
    for (const auto& f : *fields) {
      if (f.name == name) {
        if (!f.isString) result.whyNot = std::string("\"") + name + "\" is not a string";
        return f.isString ? &f.text : nullptr;
      }
    }
    result.whyNot = std::string("no \"") + name + "\" field";
    return nullptr;
  };
  ValueIdentity id;
  const std::u16string* root = text("root");
  if (!root) return result;
  id.root = RootKeyFromName(utf16ToUtf8(*root));
  // RootKeyFromName returns 0 for a name that is not a root key.
  if (id.root == 0) {
    result.whyNot = "\"root\" is not the name of a root key";
    return result;
  }
  const std::u16string* keyPath = text("keyPath");
  // valueName is looked up only when keyPath was found, so whyNot names the first field that is
  // missing.
  const std::u16string* valueName = keyPath ? text("valueName") : nullptr;
  if (!keyPath || !valueName) return result;
  id.keyPath = *keyPath;
  id.valueName = *valueName;
  result.id = std::move(id);
  return result;
}

ScanRowsFile parseScanRowsFile(std::string_view bytes) {
  std::string text;
  // A UTF-8 byte order mark is dropped and the rest is used as it stands.
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") {
    text = bytes.substr(3);
  } else if (bytes.substr(0, 2) == "\xFF\xFE" || bytes.substr(0, 2) == "\xFE\xFF") {
    std::string little(bytes.substr(2));
    // For FE FF, each pair of bytes is swapped so that the UTF-16 text can be decoded as
    // little-endian.
    if (bytes[0] == '\xFE') {
      for (size_t i = 0; i + 1 < little.size(); i += 2) std::swap(little[i], little[i + 1]);
    }
    text = utf16ToUtf8(utf16leBytesToText(reinterpret_cast<const uint8_t*>(little.data()), little.size()));
  } else {
    text = bytes;
  }
  ScanRowsFile file;
  const std::vector<std::string> lines = splitLines(text);
  for (size_t n = 0; n < lines.size(); ++n) {
    // Blank lines are skipped but still counted, so badLine matches the line number an editor
    // shows.
    if (trimSpaces(lines[n]).empty()) continue;
    ScanRowRead row = parseScanRowJson(lines[n]);
    if (!row.id) {
      // A bad line discards the rows read before it, so a bad file yields no rows at all.
      file.rows.clear();
      file.badLine = n + 1;
      file.whyNot = std::move(row.whyNot);
      return file;
    }
    file.rows.push_back(std::move(*row.id));
  }
  return file;
}

}  // namespace tarnwick
