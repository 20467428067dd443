/*
 * Implements the toolkit-independent part of the forms layer: control-name matching, look-up by
 * name and element number with the error texts that go with it, the registry of factories for
 * hosted kinds, and the reading and checking of definition keys into a ControlSpec. SpecReader
 * wraps each PropertyBag read so that every FormError names the control. readControlSpec builds a
 * spec for one control. checkDefinition walks the whole tree through checkControl, which also
 * calls readControlSpec on every control so that key errors surface early. centredOver,
 * nextTabStop, readingOrder and runUnlessBusy are small helpers for placement, focus and timers
 * that keep no state of their own.
 */
#include "platform/forms.h"

#include <algorithm>
#include <cstddef>
#include <map>
#include <tuple>

#include "platform/text.h"

namespace tarnwick::forms {

bool equalsName(std::string_view a, std::string_view b) { return equalsIgnoreCase(a, b); }

namespace {

// An absent "index" key gives -1, the number of a control of its own.
int indexOf(const FormControl& definition) {
  return definition.properties.find("index") ? definition.properties.readIntegerAs<int>("index", -1) : -1;
}

// The element number is appended only for index >= 0: ("ImageExit", 2) gives "ImageExit" (2) in
// quotes, and ("ImageExit", -1) gives only the quoted name.
std::string describe(std::string_view name, int index) {
  std::string s = "\"" + std::string(name) + "\"";
  if (index >= 0) s += " (" + std::to_string(index) + ")";
  return s;
}

}  // namespace

Control::Control(const FormControl& definition)
    : kind_(definition.kind), name_(definition.name), index_(indexOf(definition)) {}

// Keeps width and height: bounds {10, 20, 110, 70} moved to (5, 5) become {5, 5, 105, 55}.
void Widget::moveTo(int left, int top) {
  Rect r = bounds();
  setBounds(Rect{left, top, left + (r.right - r.left), top + (r.bottom - r.top)});
}

// Scans controls_ in definition order and returns the first control whose name and index both
// match. Failing that, it picks the message from what it saw: no control of the name; a plain
// control asked for where only elements exist; an element asked of a plain control (isArray is
// taken from the last control of the name); or a missing element.
Control& Window::find(std::string_view name, int index) const {
  bool named = false;
  bool isArray = false;
  for (Control* c : controls_) {
    if (!equalsName(c->name(), name)) continue;
    named = true;
    isArray = c->index() >= 0;
    if (c->index() == index) return *c;
  }
  std::string where = "the window \"" + this->name() + "\" ";
  if (!named) throw FormError(0, where + "has no control named " + describe(name, -1));
  if (index < 0) throw FormError(0, where + "has a control array " + describe(name, -1) + ": name an element");
  if (!isArray) throw FormError(0, where + "has " + describe(name, -1) + ", which is not a control array");
  throw FormError(0, where + "has no element " + describe(name, index));
}

// Always throws; Window::cast calls it when dynamic_cast fails, passing T::kKind as the wanted
// kind.
void Window::wrongKind(const Control& c, const char* wanted) const {
  throw FormError(0, "in the window \"" + name() + "\", " + describe(c.name(), c.index()) + " is a " + c.kind() +
                         ", not a " + wanted);
}

// A kind already registered (case ignored) gets the new factory in its old place and keeps its
// first spelling; only a pointer is stored.
void Forms::registerControl(std::string kind, ControlFactory& factory) {
  for (auto& [k, f] : factories_) {
    if (equalsName(k, kind)) {
      f = &factory;
      return;
    }
  }
  factories_.emplace_back(std::move(kind), &factory);
}

// Linear search, case ignored; null when no factory is registered for the kind.
ControlFactory* Forms::factoryFor(std::string_view kind) const {
  for (const auto& [k, f] : factories_)
    if (equalsName(k, kind)) return f;
  return nullptr;
}

// "Image" is a second name for Picture; every kind not in the table, registered or not, comes back
// as Hosted.
KnownKind knownKind(std::string_view kind) {
  static const std::pair<const char*, KnownKind> kinds[] = {
      {"Form", KnownKind::Form},       {"Panel", KnownKind::Panel},       {"Picture", KnownKind::Picture},
      {"Image", KnownKind::Picture},   {"Label", KnownKind::Label},       {"ListBox", KnownKind::ListBox},
      {"CheckBox", KnownKind::CheckBox}, {"Timer", KnownKind::Timer},
  };
  for (const auto& [name, k] : kinds)
    if (equalsName(name, kind)) return k;
  return KnownKind::Hosted;
}

namespace {

// Typed reads of one control's keys, with the control named in every complaint.
class SpecReader {
 public:
  // With checkKeys, each key in the bag must be one of `allowed` (case ignored) or the read fails;
  // hosted controls turn the check off because their factory reads keys the toolkit does not know.
  SpecReader(const FormControl& c, std::initializer_list<const char*> allowed, bool checkKeys = true) : c_(c) {
    if (!checkKeys) return;
    for (const auto& [key, value] : c.properties.entries()) {
      bool known = false;
      for (const char* a : allowed) known = known || equalsName(a, key);
      if (!known) fail("the key \"" + key + "\" is not a setting of a " + c.kind);
    }
  }
  template <typename F>
  auto read(F&& f) const {
    // Any FormError from the bag is rethrown through fail, with a leading "window definition: "
    // dropped so the control's name takes its place; fail never returns, so the catch path needs
    // no value.
    try {
      return f(c_.properties);
    } catch (const FormError& e) {
      std::string message = e.what();
      const std::string prefix = "window definition: ";
      if (message.compare(0, prefix.size(), prefix) == 0) message.erase(0, prefix.size());
      fail(message);
    }
  }
  bool boolean(const char* key, bool d) const {
    return read([&](const PropertyBag& p) { return p.readBool(key, d); });
  }
  std::string string(const char* key, const std::string& d) const {
    return read([&](const PropertyBag& p) { return p.readString(key, d); });
  }
  FontSpec font(const FontSpec& d) const {
    return read([&](const PropertyBag& p) { return p.readFont("font", d); });
  }
  Color color(const char* key, Color d) const {
    int64_t v = read([&](const PropertyBag& p) { return p.readInteger(key, d); });
    // Rejects values outside 0 .. 0xFFFFFF, such as negative numbers or 0x1000000.
    if (v < 0 || v > 0xFFFFFF) fail("the value of \"" + std::string(key) + "\" is not a colour 0x00BBGGRR");
    return static_cast<Color>(v);
  }
  // One of the words, case ignored; returns its position.
  size_t choice(const char* key, std::initializer_list<const char*> words) const {
    // The first word is the default, so a missing key gives position 0; the callers cast the
    // position to an enum, so each word list follows its enum's order (startposition absent:
    // "owner", 0, Start::Owner).
    std::string v = string(key, *words.begin());
    size_t i = 0;
    for (const char* w : words) {
      if (equalsName(w, v)) return i;
      ++i;
    }
    fail("\"" + v + "\" is not a value of \"" + key + "\"");
  }
  // Prefixes the message with the control's quoted name, without an element number.
  [[noreturn]] void fail(const std::string& message) const {
    throw FormError(0, describe(c_.name, -1) + ": " + message);
  }

 private:
  const FormControl& c_;
};

}  // namespace

// Starts from the ControlSpec defaults with the container's font, then each known kind checks its
// own key list and reads each key with its default.
ControlSpec readControlSpec(const FormControl& c, const FontSpec& containerFont) {
  ControlSpec s;
  s.font = containerFont;
  switch (knownKind(c.kind)) {
    case KnownKind::Form: {
      SpecReader r(c, {"caption", "enabled", "font", "backcolor", "startposition", "taskbar"});
      s.caption = r.string("caption", "");
      s.enabled = r.boolean("enabled", true);
      // A Form does not take the container's font; without a font key it gets FontSpec{}.
      s.font = r.font(FontSpec{});
      s.backColor = r.color("backcolor", s.backColor);
      s.startPosition = static_cast<ControlSpec::Start>(r.choice("startposition", {"owner", "screen", "manual"}));
      s.taskbar = r.boolean("taskbar", true);
      s.visible = false;  // shown by show() or showModal()
      break;
    }
    case KnownKind::Panel:
    case KnownKind::Picture: {
      // Panel and Picture share one key list, so the keys only one of them knows are rejected by
      // hand below, with the same words the constructor uses.
      SpecReader r(c, {"index", "visible", "enabled", "caption", "backcolor", "font", "decorative", "tabstop"});
      s.visible = r.boolean("visible", true);
      s.enabled = r.boolean("enabled", true);
      s.caption = r.string("caption", "");
      s.backColor = r.color("backcolor", s.backColor);
      if (knownKind(c.kind) == KnownKind::Panel) {
        s.font = r.font(containerFont);
        for (const char* key : {"decorative", "tabstop"})
          if (c.properties.find(key)) r.fail("the key \"" + std::string(key) + "\" is not a setting of a " + c.kind);
      } else {
        if (c.properties.find("font")) r.fail("the key \"font\" is not a setting of a " + c.kind);
        s.decorative = r.boolean("decorative", false);
        s.tabStop = r.boolean("tabstop", false);
        // A decorative picture has no window to take the focus.
        if (s.decorative && s.tabStop) r.fail("a decorative picture cannot be a tab stop");
      }
      break;
    }
    case KnownKind::Label: {
      SpecReader r(c, {"index", "visible", "enabled", "caption", "forecolor", "backcolor", "transparent", "font",
                       "underline", "wordwrap", "alignment", "handpointer"});
      s.visible = r.boolean("visible", true);
      s.enabled = r.boolean("enabled", true);
      s.caption = r.string("caption", "");
      s.foreColor = r.color("forecolor", s.foreColor);
      s.backColor = r.color("backcolor", s.backColor);
      s.transparent = r.boolean("transparent", false);
      s.font = r.font(containerFont);
      s.underline = r.boolean("underline", false);
      s.wordWrap = r.boolean("wordwrap", true);
      s.alignment = static_cast<TextAlignment>(r.choice("alignment", {"left", "right", "center"}));
      s.handPointer = r.boolean("handpointer", false);
      break;
    }
    case KnownKind::ListBox: {
      SpecReader r(c, {"index", "visible", "enabled", "caption", "font", "tooltip"});
      s.visible = r.boolean("visible", true);
      s.enabled = r.boolean("enabled", true);
      s.caption = r.string("caption", "");
      s.font = r.font(containerFont);
      s.toolTip = r.string("tooltip", "");
      break;
    }
    case KnownKind::CheckBox: {
      SpecReader r(c, {"index", "visible", "enabled", "caption", "forecolor", "backcolor", "font", "checked"});
      s.visible = r.boolean("visible", true);
      s.enabled = r.boolean("enabled", true);
      s.caption = r.string("caption", "");
      s.foreColor = r.color("forecolor", s.foreColor);
      s.backColor = r.color("backcolor", s.backColor);
      s.font = r.font(containerFont);
      s.checked = r.boolean("checked", false);
      break;
    }
    case KnownKind::Timer: {
      SpecReader r(c, {"index", "interval", "enabled"});
      s.enabled = r.boolean("enabled", true);
      int64_t interval = r.read([](const PropertyBag& p) { return p.readInteger("interval", 0); });
      // The upper bound keeps the value within int before the cast.
      if (interval < 0 || interval > 0x7FFFFFFF) r.fail("the interval must be 0 or more milliseconds");
      s.interval = static_cast<int>(interval);
      break;
    }
    case KnownKind::Hosted: {
      // The control reads its own settings from the same bag; the toolkit only shows or hides it.
      s.visible = SpecReader(c, {}, false).boolean("visible", true);
      break;
    }
  }
  return s;
}

namespace {

// What checkControl records of each control it has seen anywhere in the window: the kind as
// written and the index (-1 for a plain control).
struct NameEntry {
  std::string kind;
  int index;
};

// Checks run in this order for each control, then recurse depth first into its children. `names`
// is shared by the whole tree, so names must be unique in the window, not just in one container.
void checkControl(const FormControl& c, const Forms& forms, bool top,
                  std::vector<std::pair<std::string, NameEntry>>& names) {
  KnownKind kind = knownKind(c.kind);
  if (top && kind != KnownKind::Form) throw FormError(0, "a window definition begins with a Form, not a " + c.kind);
  if (!top && kind == KnownKind::Form) throw FormError(0, describe(c.name, -1) + ": a Form cannot be inside a window");
  if (kind == KnownKind::Hosted && !forms.factoryFor(c.kind))
    throw FormError(0, describe(c.name, -1) + ": no control of the kind \"" + c.kind + "\" is known");
  if (!c.children.empty() && kind != KnownKind::Form && kind != KnownKind::Panel)
    throw FormError(0, describe(c.name, -1) + ": a " + c.kind + " cannot hold controls");
  int index = -1;
  // An "index" that cannot be read becomes -2, so it gets the same message as a negative one; the
  // top Form may not have an index at all.
  if (c.properties.find("index")) {
    try {
      index = c.properties.readIntegerAs<int>("index", -1);
    } catch (const FormError&) {
      index = -2;
    }
    if (index < 0 || top) throw FormError(0, describe(c.name, -1) + ": \"index\" must be a whole number 0 or more");
  }
  // Against every earlier control of the same name: an equal index (two plain controls both have
  // -1) is a duplicate; one plain and one element is a clash; otherwise the kinds must agree.
  // Hosted kinds are compared by name and known kinds by KnownKind, so Picture and Image elements
  // may share an array.
  for (const auto& [name, entry] : names) {
    if (!equalsName(name, c.name)) continue;
    if (entry.index == index) throw FormError(0, describe(c.name, index) + " is defined twice");
    if (entry.index < 0 || index < 0)
      throw FormError(0, describe(c.name, -1) + " is both a control and a control array");
    bool sameKind = knownKind(entry.kind) == KnownKind::Hosted ? equalsName(entry.kind, c.kind)
                                                                 : knownKind(entry.kind) == knownKind(c.kind);
    if (!sameKind)
      throw FormError(0, "the control array " + describe(c.name, -1) + " mixes " + entry.kind + " and " + c.kind);
  }
  names.emplace_back(c.name, NameEntry{c.kind, index});
  // The spec is thrown away; the call is made only for the FormErrors it raises.
  readControlSpec(c, FontSpec{});
  for (const FormControl& child : c.children) checkControl(child, forms, false, names);
}

}  // namespace

void checkDefinition(const FormControl& root, const Forms& forms) {
  std::vector<std::pair<std::string, NameEntry>> names;
  checkControl(root, forms, true, names);
}

// An area of {0, 0, 800, 600} and a 300 x 200 window give {250, 200, 550, 400}; a window larger
// than the area starts before its edge.
Rect centredOver(const Rect& area, int width, int height) {
  int left = area.left + ((area.right - area.left) - width) / 2;
  int top = area.top + ((area.bottom - area.top) - height) / 2;
  return Rect{left, top, left + width, top + height};
}

int nextTabStop(const std::vector<bool>& canFocus, int current, bool forward) {
  const int n = static_cast<int>(canFocus.size());
  if (n == 0) return -1;
  // A current outside 0 .. n-1 counts as just before the first stop (forward) or just after the
  // last (backward), so the first step lands on 0 or n-1.
  int start = current >= 0 && current < n ? current : (forward ? -1 : n);
  for (int k = 1; k <= n; ++k) {
    // The second modulo keeps negative sums in range: n = 4, start 0, backward, k = 1 gives 3.
    // Because k runs up to n, current itself is tried last and is returned when it is the only
    // stop that can take the focus.
    int i = ((start + (forward ? k : -k)) % n + n) % n;
    if (canFocus[static_cast<size_t>(i)]) return i;
  }
  return -1;
}

std::vector<size_t> readingOrder(const std::vector<Rect>& places) {
  std::vector<size_t> byTop(places.size());
  for (size_t i = 0; i < byTop.size(); ++i) byTop[i] = i;
  // Stable, so places with equal tops keep their given order.
  std::stable_sort(byTop.begin(), byTop.end(), [&](size_t a, size_t b) { return places[a].top < places[b].top; });
  std::vector<size_t> order;
  order.reserve(places.size());
  size_t rowStart = 0;
  while (rowStart < byTop.size()) {
    int rowBottom = places[byTop[rowStart]].bottom;
    size_t rowEnd = rowStart + 1;
    // The row grows while the next place starts above the lowest bottom so far, so overlaps chain:
    // A (0..100), B (50..200) and C (150..250) form one row although A and C do not meet. A top
    // equal to rowBottom starts a new row.
    while (rowEnd < byTop.size() && places[byTop[rowEnd]].top < rowBottom) {
      rowBottom = std::max(rowBottom, places[byTop[rowEnd]].bottom);
      ++rowEnd;
    }
    std::vector<size_t> row(byTop.begin() + static_cast<std::ptrdiff_t>(rowStart),
                            byTop.begin() + static_cast<std::ptrdiff_t>(rowEnd));
    // Within a row the order is by left edge, then by top, so a column reads from top to bottom;
    // stable for places in the same spot.
    std::stable_sort(row.begin(), row.end(), [&](size_t a, size_t b) {
      const Rect& p = places[a];
      const Rect& q = places[b];
      return p.left != q.left ? p.left < q.left : p.top < q.top;
    });
    order.insert(order.end(), row.begin(), row.end());
    rowStart = rowEnd;
  }
  return order;
}

// Idle's destructor clears the flag on return and while an exception unwinds. It is made only
// after the busy check, so a call that is turned away leaves the running handler's flag set.
void runUnlessBusy(bool& busy, const std::function<void()>& handler) {
  if (busy) return;
  struct Idle {
    bool& flag;
    ~Idle() { flag = false; }
  } idle{busy};
  busy = true;
  handler();
}

}  // namespace tarnwick::forms
