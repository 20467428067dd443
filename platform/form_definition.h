#pragma once
// Window definitions: the text files that describe a window's controls (kind, name, place,
// size) and each control's saved properties, embedded in the program and parsed when a window
// is built. The format, one statement per line:
//
//   # comment
//   begin Form FormScanner 0 0 600 420
//     caption = "Tarnwick"
//     begin Command CommandStart 24 300 97 25
//       xptype = 2
//       font = font("Tahoma", 9, bold)
//     end
//   end
//
// `begin` takes the kind, the name and left, top, width and height in pixels; controls nest.
// A value is true or false, an integer, a number with a decimal point, a string in double
// quotes (escapes \\ \" \n \t) or a font: font("name", size[, bold][, italic]). Keys match
// without regard to case and keep the order in which they were written.
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "platform/surface.h"

namespace tarnwick {

using PropertyValue = std::variant<bool, int64_t, double, std::string, FontSpec>;

// A definition that cannot be read, with the line it failed on (1-based; 0 when the fault is
// not tied to a line, such as a value of the wrong type found by the control that reads it).
class FormError : public std::runtime_error {
 public:
  FormError(int line, const std::string& message);
  int line() const { return line_; }

 private:
  int line_;
};

class PropertyBag {
 public:
  const PropertyValue* find(std::string_view key) const;
  // Sets a key, replacing a key of the same name in any case, or appending it.
  void set(std::string_view key, PropertyValue value);
  // Stores the value unless it equals the default, so a definition holds only what differs.
  void write(std::string_view key, const PropertyValue& value, const PropertyValue& defaultValue);

  // Typed reads: the stored value, or the default when the key is absent. A stored value of
  // another type is a FormError naming the key (an integer is accepted where a number is read).
  bool readBool(std::string_view key, bool defaultValue) const;
  int64_t readInteger(std::string_view key, int64_t defaultValue) const;
  // An integer within the range of T, or a FormError naming the key.
  template <typename T>
  T readIntegerAs(std::string_view key, T defaultValue) const;
  double readNumber(std::string_view key, double defaultValue) const;
  std::string readString(std::string_view key, const std::string& defaultValue) const;
  FontSpec readFont(std::string_view key, const FontSpec& defaultValue) const;

  const std::vector<std::pair<std::string, PropertyValue>>& entries() const { return entries_; }
  bool operator==(const PropertyBag&) const = default;

 private:
  [[noreturn]] static void wrongType(std::string_view key, const char* expected);
  std::vector<std::pair<std::string, PropertyValue>> entries_;
};

struct FormControl {
  std::string kind;
  std::string name;
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  PropertyBag properties;
  std::vector<FormControl> children;

  // The direct child of that name, case ignored; nullptr when there is none.
  const FormControl* findChild(std::string_view childName) const;
  bool operator==(const FormControl&) const = default;
};

// Reads a definition holding exactly one top-level block. Throws FormError.
FormControl parseFormDefinition(std::string_view text);
std::string writeFormDefinition(const FormControl& root);

template <typename T>
T PropertyBag::readIntegerAs(std::string_view key, T defaultValue) const {
  int64_t v = readInteger(key, defaultValue);
  if (v < static_cast<int64_t>(std::numeric_limits<T>::min()) || v > static_cast<int64_t>(std::numeric_limits<T>::max()))
    throw FormError(0, "the value of \"" + std::string(key) + "\" is out of range");
  return static_cast<T>(v);
}

}  // namespace tarnwick
