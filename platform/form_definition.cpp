/*
 * Reads window definitions into a tree of FormControl values and writes such trees back as text.
 * The parser keeps a stack of open begin blocks: begin pushes a control, a property line fills the
 * top one's PropertyBag, and end pops the top control into its parent, or makes it the root once
 * the stack is empty. PropertyBag keeps keys in written order and matches them without regard to
 * case.
 */
#include "platform/form_definition.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sstream>

#include "platform/text.h"

namespace tarnwick {

FormError::FormError(int line, const std::string& message)
    : std::runtime_error(line > 0 ? "window definition, line " + std::to_string(line) + ": " + message
                                  : "window definition: " + message),
      line_(line) {}

// ---- PropertyBag ----

const PropertyValue* PropertyBag::find(std::string_view key) const {
  // set and the parser keep at most one entry per key in any case, so the first match is the only
  // one.
  for (const auto& [k, v] : entries_)
    if (equalsIgnoreCase(k, key)) return &v;
  return nullptr;
}

// A replaced key keeps its first spelling and its place in the order, so setting "caption" over
// "Caption" changes only the value.
void PropertyBag::set(std::string_view key, PropertyValue value) {
  for (auto& [k, v] : entries_) {
    if (equalsIgnoreCase(k, key)) {
      v = std::move(value);
      return;
    }
  }
  entries_.emplace_back(std::string(key), std::move(value));
}

void PropertyBag::write(std::string_view key, const PropertyValue& value, const PropertyValue& defaultValue) {
  // Variant equality needs the same alternative, so an integer 5 written against a double default
  // 5.0 is not the default and is stored.
  if (value == defaultValue) {
    // A key written earlier with another value must not survive a write of the default.
    std::erase_if(entries_, [&](const auto& e) { return equalsIgnoreCase(e.first, key); });
    return;
  }
  set(key, value);
}

void PropertyBag::wrongType(std::string_view key, const char* expected) {
  throw FormError(0, "the value of \"" + std::string(key) + "\" is not " + expected);
}

bool PropertyBag::readBool(std::string_view key, bool defaultValue) const {
  const PropertyValue* v = find(key);
  if (!v) return defaultValue;
  // No conversion between types: a stored integer 1 is not read as true.
  if (auto b = std::get_if<bool>(v)) return *b;
  wrongType(key, "true or false");
}

int64_t PropertyBag::readInteger(std::string_view key, int64_t defaultValue) const {
  const PropertyValue* v = find(key);
  if (!v) return defaultValue;
  if (auto i = std::get_if<int64_t>(v)) return *i;
  wrongType(key, "an integer");
}

double PropertyBag::readNumber(std::string_view key, double defaultValue) const {
  const PropertyValue* v = find(key);
  if (!v) return defaultValue;
  if (auto d = std::get_if<double>(v)) return *d;
  // The one widening allowed: "size = 9" stored as integer 9 reads as 9.0.
  if (auto i = std::get_if<int64_t>(v)) return static_cast<double>(*i);
  wrongType(key, "a number");
}

std::string PropertyBag::readString(std::string_view key, const std::string& defaultValue) const {
  const PropertyValue* v = find(key);
  if (!v) return defaultValue;
  if (auto s = std::get_if<std::string>(v)) return *s;
  wrongType(key, "a string");
}

FontSpec PropertyBag::readFont(std::string_view key, const FontSpec& defaultValue) const {
  const PropertyValue* v = find(key);
  if (!v) return defaultValue;
  if (auto f = std::get_if<FontSpec>(v)) return *f;
  wrongType(key, "a font");
}

// Searches direct children only, in written order; a grandchild of that name is not found.
const FormControl* FormControl::findChild(std::string_view childName) const {
  for (const FormControl& c : children)
    if (equalsIgnoreCase(c.name, childName)) return &c;
  return nullptr;
}

// ---- Reader ----

namespace {

// A cursor over one line held as a view, so the line must outlive the reader. Every token reader
// skips spaces and tabs first; fail throws with the line number.
class LineReader {
 public:
  LineReader(std::string_view line, int number) : s_(line), line_(number) {}

  void skipSpaces() {
    while (at_ < s_.size() && (s_[at_] == ' ' || s_[at_] == '\t')) ++at_;
  }
  bool atEnd() {
    skipSpaces();
    return at_ >= s_.size();
  }
  bool accept(char c) {
    skipSpaces();
    if (at_ < s_.size() && s_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }
  void expect(char c) {
    if (!accept(c)) fail(std::string("expected \"") + c + "\"");
  }
  // A run of characters up to a space, "=", "(", ")" or ",".
  std::string word() {
    skipSpaces();
    size_t begin = at_;
    while (at_ < s_.size() && s_[at_] != ' ' && s_[at_] != '\t' && s_[at_] != '=' && s_[at_] != '(' &&
           s_[at_] != ')' && s_[at_] != ',')
      ++at_;
    return std::string(s_.substr(begin, at_ - begin));
  }
  // Accepts only digits with an optional leading minus that fit in 32 bits: "3000000000" and "+5"
  // both fail.
  int integer(const char* what) {
    std::string w = word();
    int64_t v = 0;
    if (!parseInteger(w, v) || v < INT32_MIN || v > INT32_MAX) fail(std::string("expected ") + what);
    return static_cast<int>(v);
  }
  // Reads to the next unescaped quote and decodes the four escapes the writer's quote produces;
  // any other escape is refused.
  std::string quoted() {
    skipSpaces();
    if (at_ >= s_.size() || s_[at_] != '"') fail("expected a string in double quotes");
    ++at_;
    std::string out;
    while (at_ < s_.size() && s_[at_] != '"') {
      char c = s_[at_++];
      if (c == '\\') {
        if (at_ >= s_.size()) break;
        char e = s_[at_++];
        switch (e) {
          case 'n': out += '\n'; break;
          case 't': out += '\t'; break;
          case '\\': out += '\\'; break;
          case '"': out += '"'; break;
          default: fail(std::string("unknown escape \\") + e);
        }
      } else {
        out += c;
      }
    }
    if (at_ >= s_.size()) fail("the string has no closing quote");
    ++at_;
    return out;
  }
  // Order decides the type: a quote gives a string, true, false and font match in any case, and
  // integer is tried before number, so "5" becomes int64_t and "5.0" double. word stops at "(", so
  // "font(" yields "font".
  PropertyValue value() {
    skipSpaces();
    if (at_ < s_.size() && s_[at_] == '"') return quoted();
    std::string w = word();
    std::string lower = w;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower == "true") return true;
    if (lower == "false") return false;
    if (lower == "font") return font();
    int64_t i = 0;
    if (parseInteger(w, i)) return i;
    double d = 0;
    if (parseNumber(w, d)) return d;
    fail(w.empty() ? "expected a value" : "\"" + w + "\" is not a value");
  }
  [[noreturn]] void fail(const std::string& message) { throw FormError(line_, message); }

 private:
  // Bold and italic are cleared before the flags are read; a flag given twice is accepted, and a
  // size of zero or below is refused.
  FontSpec font() {
    FontSpec f;
    expect('(');
    f.name = quoted();
    expect(',');
    std::string size = word();
    if (!parseNumber(size, f.size) || !(f.size > 0)) fail("expected a font size");
    f.bold = f.italic = false;
    while (accept(',')) {
      std::string flag = word();
      if (equalsIgnoreCase(flag, "bold"))
        f.bold = true;
      else if (equalsIgnoreCase(flag, "italic"))
        f.italic = true;
      else
        fail("unknown font style \"" + flag + "\"");
    }
    expect(')');
    return f;
  }
  // Only an optional minus and digits count, so "5.0" falls through to parseNumber; a value too
  // large for 64 bits makes std::stoll throw, which becomes false.
  static bool parseInteger(const std::string& w, int64_t& out) {
    if (w.empty()) return false;
    size_t i = (w[0] == '-') ? 1 : 0;
    if (i == w.size()) return false;
    for (size_t k = i; k < w.size(); ++k)
      if (w[k] < '0' || w[k] > '9') return false;
    try {
      out = std::stoll(w);
    } catch (const std::exception&) {
      return false;
    }
    return true;
  }
  // The classic locale keeps "." as the decimal point whatever the user's locale; eof after the
  // read means the whole word was used, so "5x" is refused.
  static bool parseNumber(const std::string& w, double& out) {
    if (w.empty()) return false;
    std::istringstream in(w);
    in.imbue(std::locale::classic());
    in >> out;
    return !in.fail() && in.eof() && std::isfinite(out);
  }

  std::string_view s_;
  size_t at_ = 0;
  int line_;
};

}  // namespace

// Far more than any window needs (ours nest three deep). The control tree is freed, compared
// and written by recursion, so a definition nested a hundred thousand deep would overflow the
// stack; it is refused instead.
constexpr size_t kMaxNesting = 64;

FormControl parseFormDefinition(std::string_view text) {
  std::vector<std::string> lines = splitLines(text);
  std::vector<FormControl> stack;
  std::optional<FormControl> root;
  for (size_t n = 0; n < lines.size(); ++n) {
    LineReader in(lines[n], static_cast<int>(n + 1));
    // Blank lines and lines whose first non-space character is "#" are skipped anywhere, even
    // after the root block closes.
    if (in.atEnd() || in.accept('#')) continue;
    std::string first = in.word();
    if (first.empty()) in.fail("expected a key, \"begin\" or \"end\"");
    // Once the root block is closed, any further statement is an error; only blank and comment
    // lines may follow.
    if (root) in.fail("text after the end of the definition");
    if (equalsIgnoreCase(first, "begin")) {
      FormControl c;
      c.kind = in.word();
      c.name = in.word();
      if (c.kind.empty() || c.name.empty()) in.fail("\"begin\" needs a kind and a name");
      c.left = in.integer("the left edge");
      c.top = in.integer("the top edge");
      c.width = in.integer("the width");
      c.height = in.integer("the height");
      if (c.width < 0 || c.height < 0) in.fail("a size cannot be negative");
      if (!in.atEnd()) in.fail("unexpected text after the size");
      if (stack.size() == kMaxNesting) in.fail("controls nested more than 64 deep");
      stack.push_back(std::move(c));
    } else if (equalsIgnoreCase(first, "end")) {
      if (!in.atEnd()) in.fail("unexpected text after \"end\"");
      if (stack.empty()) in.fail("\"end\" without \"begin\"");
      // Each closed control is moved into its parent, so children keep the order they were written
      // in.
      FormControl done = std::move(stack.back());
      stack.pop_back();
      if (stack.empty())
        root = std::move(done);
      else
        stack.back().children.push_back(std::move(done));
    } else {
      if (stack.empty()) in.fail("a property outside any \"begin\" block");
      in.expect('=');
      PropertyValue v = in.value();
      if (!in.atEnd()) in.fail("unexpected text after the value");
      // Duplicates are found without regard to case, so "Caption" and "caption" in one block fail.
      if (stack.back().properties.find(first)) in.fail("the key \"" + first + "\" is given twice");
      stack.back().properties.set(first, std::move(v));
    }
  }
  // An unclosed block is reported at the last line, naming the innermost control still open.
  if (!stack.empty())
    throw FormError(static_cast<int>(lines.size()), "\"" + stack.back().name + "\" has no \"end\"");
  if (!root) throw FormError(0, "the definition is empty");
  return std::move(*root);
}

// ---- Writer ----

namespace {

// The inverse of LineReader::quoted for backslash, quote, newline and tab; every other character
// is written as it is.
std::string quote(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '"': out += "\\\""; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      default: out += c;
    }
  }
  return out + "\"";
}

// Shortest text that reads back as the same double, always with a decimal point so it reads
// back as a number rather than an integer.
std::string numberText(double d) {
  char buf[64];
  // Tries 1 to 17 significant digits and stops at the first that reads back equal; 17 always
  // round-trips a double. Example: 0.1 stops at "0.1", and 9 gives "9", which becomes "9.0" below.
  for (int precision = 1; precision <= 17; ++precision) {
    std::snprintf(buf, sizeof buf, "%.*g", precision, d);
    if (std::strtod(buf, nullptr) == d) break;
  }
  std::string s = buf;
  if (s.find_first_of(".eEn") == std::string::npos) s += ".0";
  return s;
}

// Writes each alternative in the form LineReader::value reads it as; fonts carry the style flags
// only when set.
std::string valueText(const PropertyValue& v) {
  struct {
    std::string operator()(bool b) const { return b ? "true" : "false"; }
    std::string operator()(int64_t i) const { return std::to_string(i); }
    std::string operator()(double d) const { return numberText(d); }
    std::string operator()(const std::string& s) const { return quote(s); }
    std::string operator()(const FontSpec& f) const {
      return "font(" + quote(f.name) + ", " + numberText(f.size) + (f.bold ? ", bold" : "") +
             (f.italic ? ", italic" : "") + ")";
    }
  } visitor;
  return std::visit(visitor, v);
}

void writeControl(const FormControl& c, int depth, std::string& out) {
  // Two spaces per nesting level; properties sit one level deeper than their begin line, and
  // children follow all properties.
  std::string indent(static_cast<size_t>(depth) * 2, ' ');
  out += indent + "begin " + c.kind + " " + c.name + " " + std::to_string(c.left) + " " + std::to_string(c.top) +
         " " + std::to_string(c.width) + " " + std::to_string(c.height) + "\n";
  for (const auto& [key, value] : c.properties.entries()) out += indent + "  " + key + " = " + valueText(value) + "\n";
  for (const FormControl& child : c.children) writeControl(child, depth + 1, out);
  out += indent + "end\n";
}

}  // namespace

std::string writeFormDefinition(const FormControl& root) {
  std::string out;
  writeControl(root, 0, out);
  return out;
}

}  // namespace tarnwick
