/*
 * An in-memory forms toolkit for tests. HeadlessForms::load parses a definition into a
 * HeadlessWindow and builds each control, recording its container, window, tab stop and timers,
 * while every window registers itself with the toolkit. Simulated input goes through reachable(),
 * which refuses anything hidden, disabled or inside a closed window. Modal sessions, message
 * boxes, shortcut menus and save dialogs take their answers from queues scripted by the test and
 * throw logic_error when none is queued. Time is virtual: advanceTime fires due timers in order
 * and drains posted tasks after each tick.
 */
#include "platform/memory/headless_forms.h"

#include <algorithm>

namespace tarnwick::forms {

// ---- HeadlessNode ----

bool HeadlessNode::reachable() const {
  // The window must be open, visible, enabled and not blocked. The loop then checks this node and
  // each container above it, up to the node whose container_ is null.
  if (!window_ || window_->closed_ || !window_->visible() || !window_->enabled() || window_->blocked()) return false;
  for (const HeadlessNode* n = this; n; n = n->container_)
    if (!n->ownVisible() || !n->ownEnabled()) return false;
  return true;
}

// Only a node listed among its window's tab stops takes focus; any other call leaves focus
// unchanged. Reachability is not checked here.
void HeadlessNode::takeFocus() {
  if (!window_) return;
  for (Widget* w : window_->tabStops_)
    if (dynamic_cast<HeadlessNode*>(w) == this) window_->focused_ = w;
}

// ---- PointerDriver ----

namespace {

// The point is relative to the widget's top left; the right and bottom edges lie outside. Example:
// a widget 100 wide contains x 99 but not x 100.
bool inside(const Rect& bounds, Point at) {
  return at.x >= 0 && at.y >= 0 && at.x < bounds.right - bounds.left && at.y < bounds.bottom - bounds.top;
}

void fire(const std::function<void(const PointerEvent&)>& handler, const PointerEvent& e) {
  if (handler) handler(e);
}

}  // namespace

bool PointerDriver::pointerMove(Point at, int heldButtons) {
  // A pressed widget keeps the pointer, wherever it moves.
  if (held_ == 0 && (!takesPointer_ || !node_.reachable() || !inside(bounds_(), at))) return false;
  fire(events_.onPointerMove, PointerEvent{at, heldButtons, 0});
  return true;
}

// held_ is a bit set of the buttons pressed through this driver, which later moves and releases
// rely on.
bool PointerDriver::pointerDown(int button, Point at) {
  if (!takesPointer_ || !node_.reachable() || !inside(bounds_(), at)) return false;
  held_ |= button;
  if (button == kPointerLeft) leftPressed_ = true;
  fire(events_.onPointerDown, PointerEvent{at, button, 0});
  return true;
}

// A click needs a left press that began here and a left release inside the bounds; onClick fires
// after onPointerUp.
bool PointerDriver::pointerUp(int button, Point at) {
  if (!(held_ & button)) return false;  // no press of that button began here
  held_ &= ~button;
  bool clicked = button == kPointerLeft && leftPressed_ && inside(bounds_(), at);
  if (button == kPointerLeft) leftPressed_ = false;
  fire(events_.onPointerUp, PointerEvent{at, button, 0});
  if (clicked && events_.onClick) events_.onClick();
  return true;
}

// When the press is refused, no release is sent.
bool PointerDriver::click(Point at) {
  if (!pointerDown(kPointerLeft, at)) return false;
  pointerUp(kPointerLeft, at);
  return true;
}

// ---- Widgets ----

HeadlessLabel::HeadlessLabel(const FormControl& d, const ControlSpec& spec)
    : HeadlessWidget<Label>(d),
      PointerDriver(*this, *this, [this] { return bounds(); }),
      spec_(spec),
      caption_(spec.caption),
      foreColor_(spec.foreColor),
      underline_(spec.underline),
      font_(spec.font) {}

HeadlessListBox::HeadlessListBox(const FormControl& d, const ControlSpec& spec)
    : HeadlessWidget<ListBox>(d), toolTip_(spec.toolTip), font_(spec.font) {}

// The selection goes back to -1, meaning no row.
void HeadlessListBox::clear() {
  rows_.clear();
  selected_ = -1;
}

// -1 clears the selection; no click handler runs.
void HeadlessListBox::selectRow(int row) {
  if (row < -1 || row >= count()) throw std::out_of_range("the list \"" + name() + "\" has no row " + std::to_string(row));
  selected_ = row;
}

std::string HeadlessListBox::rowText(int row) const {
  if (row < 0 || row >= count()) throw std::out_of_range("the list \"" + name() + "\" has no row " + std::to_string(row));
  return rows_[static_cast<size_t>(row)];
}

void HeadlessListBox::setRowText(int row, const std::string& text) {
  if (row < 0 || row >= count()) throw std::out_of_range("the list \"" + name() + "\" has no row " + std::to_string(row));
  rows_[static_cast<size_t>(row)] = text;
}

// The selection is dropped, not shifted, whichever row was removed.
void HeadlessListBox::removeRow(int row) {
  if (row < 0 || row >= count()) throw std::out_of_range("the list \"" + name() + "\" has no row " + std::to_string(row));
  rows_.erase(rows_.begin() + row);
  selected_ = -1;
}

// updates_ counts open updates, so an end with none open throws instead of going negative.
void HeadlessListBox::endUpdate() {
  if (updates_ == 0) throw std::logic_error("the list \"" + name() + "\" ends an update it did not begin");
  --updates_;
}

// The row is checked before reachability, so a bad row throws even on a hidden list; an
// unreachable list returns false and keeps its selection.
bool HeadlessListBox::clickRow(int row) {
  if (row < 0 || row >= count()) throw std::out_of_range("the list \"" + name() + "\" has no row " + std::to_string(row));
  if (!reachable()) return false;
  takeFocus();
  selected_ = row;
  if (onClick) onClick();
  return true;
}

// Row -1 stands for a click below the rows: the selection stays and only the menu opens. The menu
// point follows the row: with bounds left 5 and top 40, row 2 opens at (15, 74).
bool HeadlessListBox::rightClickRow(int row) {
  if (row < -1 || row >= count()) throw std::out_of_range("the list \"" + name() + "\" has no row " + std::to_string(row));
  if (!reachable()) return false;
  takeFocus();
  if (row >= 0) {
    selected_ = row;
    if (onClick) onClick();
  }
  if (onContextMenu) onContextMenu(Point{bounds().left + 10, bounds().top + 10 + 12 * std::max(row, 0)});
  return true;
}

// The menu opens at the list's top-left corner, and the selection is left alone.
bool HeadlessListBox::menuKey() {
  if (!reachable()) return false;
  takeFocus();
  if (onContextMenu) onContextMenu(Point{bounds().left, bounds().top});
  return true;
}

bool HeadlessListBox::pressKey(int keyCode) {
  if (!reachable()) return false;
  takeFocus();
  if (onKeyDown) onKeyDown(keyCode);
  return true;
}

HeadlessCheckBox::HeadlessCheckBox(const FormControl& d, const ControlSpec& spec)
    : HeadlessWidget<CheckBox>(d), spec_(spec), checked_(spec.checked), caption_(spec.caption) {}

// The state flips before onClick, so the handler reads the new value.
bool HeadlessCheckBox::click() {
  if (!reachable()) return false;
  takeFocus();
  checked_ = !checked_;
  if (onClick) onClick();
  return true;
}

// Only Space toggles, whatever the modifiers.
void HeadlessCheckBox::keyPressed(int keyCode, int modifiers) {
  if (keyCode != kKeySpace) return;
  checked_ = !checked_;
  if (onClick) onClick();
}

HeadlessPicture::HeadlessPicture(const FormControl& d, const ControlSpec& spec)
    : HeadlessWidget<Picture>(d),
      PointerDriver(*this, *this, [this] { return bounds(); }, !spec.decorative),
      backColor_(spec.backColor),
      tabStop_(spec.tabStop) {}

// An onKeyDown handler that returns true takes the key; otherwise Return or Space acts as a click.
void HeadlessPicture::keyPressed(int keyCode, int modifiers) {
  if (onKeyDown && onKeyDown(keyCode)) return;
  if ((keyCode == kKeyReturn || keyCode == kKeySpace) && onClick) onClick();
}

// Only a RasterImage, or null to clear, is accepted.
void HeadlessPicture::setImage(ImagePtr image) {
  if (image && !dynamic_cast<RasterImage*>(image.get()))
    throw std::invalid_argument("the picture \"" + name() + "\" was given an image of another toolkit");
  image_ = std::move(image);
}

// ---- Timer ----

HeadlessTimer::HeadlessTimer(const FormControl& d, const ControlSpec& spec, HeadlessForms& forms, HeadlessWindow& window)
    : Timer(d), forms_(forms), window_(window), interval_(spec.interval), enabled_(spec.enabled), dueAt_(forms.now() + spec.interval) {}

// The interval restarts from the current virtual time; 0 is accepted and makes dueAt report -1.
void HeadlessTimer::setInterval(int milliseconds) {
  if (milliseconds < 0) throw std::invalid_argument("a timer interval cannot be negative");
  interval_ = milliseconds;
  dueAt_ = forms_.now() + interval_;
}

// Enabling restarts the count from now, even on a timer that is already enabled; disabling keeps
// dueAt_, but dueAt then reports -1.
void HeadlessTimer::setEnabled(bool enabled) {
  if (enabled) dueAt_ = forms_.now() + interval_;
  enabled_ = enabled;
}

// -1 means never due, and advanceTime skips such timers.
int64_t HeadlessTimer::dueAt() const {
  if (!enabled_ || interval_ == 0 || window_.closed()) return -1;
  return dueAt_;
}

// A tick while busy_ is set is refused and not counted; ticks_ counts even without an onTick
// handler.
bool HeadlessTimer::tick() {
  if (!enabled_ || interval_ == 0 || window_.closed() || busy_) return false;
  dueAt_ = forms_.now() + interval_;
  ++ticks_;
  if (onTick) runUnlessBusy(busy_, onTick);
  return true;
}

// ---- Window ----

HeadlessWindow::HeadlessWindow(const FormControl& d, const ControlSpec& spec, HeadlessForms& forms,
                               HeadlessWindow* owner)
    : HeadlessWidget<Window>(d),
      PointerDriver(*this, *this, [this] { return bounds(); }),
      forms_(forms),
      owner_(owner),
      spec_(spec),
      caption_(spec.caption),
      dpi_(owner ? owner->dpi() : forms.screenDpi) {
  // Every window starts hidden whatever its spec says, and the base setVisible skips placement.
  HeadlessWidget<Window>::setVisible(false);
  setEnabled(spec.enabled);
  // Registration lets advanceTime and bringProgramForward reach the window; the destructor removes
  // it.
  forms_.windows_.push_back(this);
}

void HeadlessWindow::moveToDisplayOf(int dpi) {
  if (dpi == dpi_) return;
  dpi_ = dpi;
  if (onDpiChanged) onDpiChanged();
}

// A modal window destroyed while still open gives back its owner's count, as close would have.
HeadlessWindow::~HeadlessWindow() {
  if (modal_ && !closed_ && owner_) --owner_->modalChildren_;
  std::erase(forms_.windows_, this);
}

void HeadlessWindow::setBackground(ImagePtr image) {
  if (image && !dynamic_cast<RasterImage*>(image.get()))
    throw std::invalid_argument("the window \"" + name() + "\" was given an image of another toolkit");
  background_ = std::move(image);
}

// Placement happens once, so a window hidden and shown again keeps its position. Manual keeps the
// defined bounds; Owner centres over the owner only while it exists and is open, otherwise over
// the screen.
void HeadlessWindow::place() {
  if (placed_) return;
  placed_ = true;
  Rect r = bounds();
  int w = r.right - r.left;
  int h = r.bottom - r.top;
  if (spec_.startPosition == ControlSpec::Start::Manual) return;
  bool overOwner = spec_.startPosition == ControlSpec::Start::Owner && owner_ && !owner_->closed();
  setBounds(centredOver(overOwner ? owner_->bounds() : forms_.screen, w, h));
}

void HeadlessWindow::setVisible(bool visible) {
  if (visible && closed_) throw std::logic_error("the window \"" + name() + "\" was closed and cannot be shown again");
  if (visible) place();
  HeadlessWidget<Window>::setVisible(visible);
}

// Initial focus is set only when no reachable control holds it.
void HeadlessWindow::show() {
  setVisible(true);
  if (!focusedControl()) focusFirst();
}

// The owner's modal count rises before the session runs; the scripted session must close the
// window, or runSession throws.
void HeadlessWindow::showModal() {
  show();
  modal_ = true;
  if (owner_) ++owner_->modalChildren_;
  forms_.runSession(*this);
}

// Progress is cleared before closed_ is set, because setTaskbarProgress does nothing on a closed
// window. The early return keeps the owner's modal count from dropping twice.
void HeadlessWindow::close() {
  if (closed_) return;
  if (showsProgress_) setTaskbarProgress(ProgressState::None);
  closed_ = true;
  HeadlessWidget<Window>::setVisible(false);
  if (modal_ && owner_) --owner_->modalChildren_;
}

// Walks up the owners to the first window whose spec gives it a taskbar button; nullptr when there
// is none.
HeadlessWindow* HeadlessWindow::buttonWindow() {
  if (spec_.taskbar) return this;
  return owner_ ? owner_->buttonWindow() : nullptr;
}

// Each state is appended to the button window's history, with the percent kept only for Normal:
// (Paused, 40) is recorded as (Paused, 0). showsProgress_ lets close clear it.
void HeadlessWindow::setTaskbarProgress(ProgressState state, int percent) {
  HeadlessWindow* button = buttonWindow();
  if (closed_ || !button || button->closed()) return;
  button->taskbarButton_.shown.push_back({state, state == ProgressState::Normal ? percent : 0});
  showsProgress_ = state != ProgressState::None;
}

// Flashing happens only while the program is in the background; bringProgramForward stops it.
void HeadlessWindow::flashTaskbarButton() {
  HeadlessWindow* button = buttonWindow();
  if (closed_ || !button || button->closed() || forms_.programInForeground) return;
  button->taskbarButton_.flashing = true;
  ++button->taskbarButton_.flashes;
}

// An onCloseRequest handler replaces the close, so the window stays open unless the handler closes
// it.
void HeadlessWindow::requestClose() {
  if (closed_) return;
  if (onCloseRequest)
    onCloseRequest();
  else
    close();
}

bool HeadlessWindow::isTabStop(const Widget* widget) const {
  return std::find(tabStops_.begin(), tabStops_.end(), widget) != tabStops_.end();
}

// Only visible direct children of the container are taken, and only tab stops or panels. Children
// are taken in reading order of their bounds. A panel contributes its own stops at its own place
// and is never a stop itself, so a hidden panel hides everything inside it.
void HeadlessWindow::collectTabStops(const HeadlessNode* container, std::vector<Widget*>& out) const {
  std::vector<Widget*> items;
  std::vector<Rect> places;
  for (const auto& owned : owned_) {
    auto* widget = dynamic_cast<Widget*>(owned.get());
    auto* node = dynamic_cast<const HeadlessNode*>(owned.get());
    if (!widget || !node || node->container_ != container || !widget->visible()) continue;
    if (!isTabStop(widget) && !dynamic_cast<HeadlessPanel*>(widget)) continue;
    items.push_back(widget);
    places.push_back(widget->bounds());
  }
  for (size_t i : readingOrder(places)) {
    if (auto* panel = dynamic_cast<HeadlessPanel*>(items[i]))
      collectTabStops(panel, out);
    else
      out.push_back(items[i]);
  }
}

std::vector<Widget*> HeadlessWindow::tabOrder() const {
  std::vector<Widget*> out;
  collectTabStops(this, out);
  return out;
}

// A focused control that has become unreachable reads as no focus, though focused_ still holds it.
Widget* HeadlessWindow::focusedControl() const {
  auto* node = dynamic_cast<HeadlessNode*>(focused_);
  return node && node->reachable() ? dynamic_cast<Widget*>(focused_) : nullptr;
}

// Controls that are not tab stops, or are unreachable, are refused.
bool HeadlessWindow::setFocus(Widget& control) {
  auto* node = dynamic_cast<HeadlessNode*>(&control);
  if (!isTabStop(&control) || !node || !node->reachable()) return false;
  focused_ = &control;
  return true;
}

// current stays -1 when nothing is focused or the focus is not in the order. The flags pass
// reachability per stop, and a negative result leaves focus unchanged.
void HeadlessWindow::moveFocus(bool forward) {
  const std::vector<Widget*> stops = tabOrder();
  std::vector<bool> canFocus;
  int current = -1;
  const Widget* focus = focusedControl();
  for (size_t i = 0; i < stops.size(); ++i) {
    canFocus.push_back(dynamic_cast<HeadlessNode*>(stops[i])->reachable());
    if (stops[i] == focus) current = static_cast<int>(i);
  }
  int next = nextTabStop(canFocus, current, forward);
  if (next >= 0) focused_ = stops[static_cast<size_t>(next)];
}

// Pictures can be tab stops but never take the first focus.
void HeadlessWindow::focusFirst() {
  const std::vector<Widget*> stops = tabOrder();
  std::vector<bool> canFocus;
  for (Widget* w : stops)
    canFocus.push_back(!dynamic_cast<Picture*>(w) && dynamic_cast<HeadlessNode*>(w)->reachable());
  int first = nextTabStop(canFocus, -1, true);
  if (first >= 0) focused_ = stops[static_cast<size_t>(first)];
}

// The window's own onKeyDown handler sees the key first. Tab with no modifier or Shift alone moves
// focus, and Shift moves it backwards. Alt+F4 with no other modifier asks to close. Any other key,
// Tab with Ctrl included, goes to the focused control. The result is true whenever the window
// could take the key.
bool HeadlessWindow::pressKey(int keyCode, int modifiers) {
  if (closed_ || !visible() || !enabled() || blocked()) return false;
  if (onKeyDown && onKeyDown(keyCode, modifiers)) return true;
  if (keyCode == kKeyTab && (modifiers & ~kModifierShift) == 0) {
    moveFocus((modifiers & kModifierShift) == 0);
  } else if (keyCode == kKeyF4 && modifiers == kModifierAlt) {
    requestClose();
  } else if (Widget* focus = focusedControl()) {
    dynamic_cast<HeadlessNode*>(focus)->keyPressed(keyCode, modifiers);
  }
  return true;
}

MessageAnswer HeadlessWindow::messageBox(const std::string& text, MessageIcon icon, MessageButtons buttons) {
  return forms_.showMessage(*this, text, icon, buttons);
}

// The menu is recorded before the script is checked, so a test that fails here still sees it. A
// negative choice comes back unchecked; a choice past the items, or on a disabled item, throws.
int HeadlessWindow::popupMenu(const std::vector<MenuItem>& items, Point at) {
  forms_.menus_.push_back(HeadlessForms::ShownMenu{name(), items, at});
  if (forms_.menuChoices_.empty())
    throw std::logic_error("a shortcut menu of \"" + name() + "\" had no scripted choice");
  const int choice = forms_.menuChoices_.front();
  forms_.menuChoices_.pop_front();
  if (choice >= static_cast<int>(items.size()) || (choice >= 0 && !items[static_cast<size_t>(choice)].enabled))
    throw std::logic_error("the scripted menu choice " + std::to_string(choice) + " cannot be chosen");
  return choice;
}

// A scripted nullopt stands for a cancelled dialog; a chosen type must index into types.
std::optional<SaveChoice> HeadlessWindow::saveFileDialog(const std::string& suggestedName,
                                                         const std::vector<FileType>& types) {
  forms_.saveSuggestions.push_back(suggestedName);
  if (forms_.saveChoices_.empty())
    throw std::logic_error("a save dialog of \"" + name() + "\" had no scripted answer");
  std::optional<SaveChoice> choice = std::move(forms_.saveChoices_.front());
  forms_.saveChoices_.pop_front();
  if (choice && choice->type >= types.size()) throw std::logic_error("the scripted file type does not exist");
  return choice;
}

// clipboardBusy makes the write fail and leaves the clipboard as it was.
bool HeadlessWindow::setClipboardText(const std::string& text) {
  if (forms_.clipboardBusy) return false;
  forms_.clipboard = text;
  return true;
}

// ---- Toolkit ----

HeadlessForms::~HeadlessForms() = default;

ImagePtr HeadlessForms::createImage(int width, int height) { return std::make_shared<RasterImage>(width, height); }

std::unique_ptr<Window> HeadlessForms::loadWindow(std::string_view definition, Window* owner) {
  HeadlessWindow* typedOwner = nullptr;
  if (owner) {
    typedOwner = dynamic_cast<HeadlessWindow*>(owner);
    if (!typedOwner) throw std::invalid_argument("the owner is a window of another toolkit");
  }
  return load(definition, typedOwner);
}

// window_ points at the window itself so its own reachable check works. Children are built with
// the window as container, and the window's font passes down to them.
std::unique_ptr<HeadlessWindow> HeadlessForms::load(std::string_view definition, HeadlessWindow* owner) {
  FormControl root = parseFormDefinition(definition);
  checkDefinition(root, *this);
  ControlSpec spec = readControlSpec(root, FontSpec{});
  auto window = std::make_unique<HeadlessWindow>(root, spec, *this, owner);
  window->window_ = window.get();
  window->addControl(*window);
  for (const FormControl& child : root.children) build(child, *window, *window, spec.font);
  return window;
}

// Tab stops follow the kind: lists, check boxes and hosted widgets always; pictures as their spec
// says; panels, labels and timers never.
void HeadlessForms::build(const FormControl& c, HeadlessWindow& window, const HeadlessNode& container,
                          const FontSpec& font) {
  KnownKind kind = knownKind(c.kind);
  ControlSpec spec = readControlSpec(c, font);
  std::unique_ptr<Control> made;
  bool tabStop = false;
  switch (kind) {
    case KnownKind::Panel: made = std::make_unique<HeadlessPanel>(c, spec); break;
    case KnownKind::Picture: made = std::make_unique<HeadlessPicture>(c, spec); tabStop = spec.tabStop; break;
    case KnownKind::Label: made = std::make_unique<HeadlessLabel>(c, spec); break;
    case KnownKind::ListBox: made = std::make_unique<HeadlessListBox>(c, spec); tabStop = true; break;
    case KnownKind::CheckBox: made = std::make_unique<HeadlessCheckBox>(c, spec); tabStop = true; break;
    case KnownKind::Timer: {
      auto timer = std::make_unique<HeadlessTimer>(c, spec, *this, window);
      window.timers_.push_back(timer.get());
      made = std::move(timer);
      break;
    }
    case KnownKind::Hosted: {
      // A hosted factory must yield a HeadlessNode; otherwise FormError.
      std::unique_ptr<Widget> w = factoryFor(c.kind)->create(HostedControlSite{c, 0, font});
      if (!w || !dynamic_cast<HeadlessNode*>(w.get()))
        throw FormError(0, "\"" + c.name + "\": the factory for \"" + c.kind + "\" made no headless widget");
      made = std::move(w);
      tabStop = true;
      break;
    }
    case KnownKind::Form: break;  // refused by checkDefinition
  }
  // Timers are not widgets, so they get no container, visibility or tab stop. Hosted widgets keep
  // the enabled state their factory gave them.
  if (auto* widget = dynamic_cast<Widget*>(made.get())) {
    auto* node = dynamic_cast<HeadlessNode*>(widget);
    node->container_ = &container;
    node->window_ = &window;
    widget->setVisible(spec.visible);
    if (kind != KnownKind::Hosted) widget->setEnabled(spec.enabled);
    if (tabStop) window.tabStops_.push_back(widget);
  }
  Control& control = *made;
  window.owned_.push_back(std::move(made));
  window.addControl(control);
  // A panel's children take the panel as container and the panel's own font.
  if (kind == KnownKind::Panel) {
    const auto& panel = dynamic_cast<const HeadlessNode&>(control);
    for (const FormControl& child : c.children) build(child, window, panel, spec.font);
  }
}

// Guarded by the mutex so other threads can post while the test thread drains.
void HeadlessForms::post(std::function<void()> task) {
  std::lock_guard<std::mutex> lock(postedMutex_);
  posted_.push_back(std::move(task));
}

size_t HeadlessForms::pendingPosts() const {
  std::lock_guard<std::mutex> lock(postedMutex_);
  return posted_.size();
}

void HeadlessForms::bringProgramForward() {
  programInForeground = true;
  for (HeadlessWindow* w : windows_) w->taskbarButton_.flashing = false;
}

// Each task is taken under the lock but run outside it. A task can post more work, which runs in
// the same call, and other threads can post meanwhile. Returns how many tasks ran.
size_t HeadlessForms::runPosted() {
  size_t ran = 0;
  for (;;) {
    std::function<void()> task;
    {
      std::lock_guard<std::mutex> lock(postedMutex_);
      if (posted_.empty()) return ran;
      task = std::move(posted_.front());
      posted_.pop_front();
    }
    ++ran;
    task();
  }
}

// Posted tasks always run; the duringDoEvents hook is never re-entered, and the flag is reset even
// when it throws.
void HeadlessForms::doEvents() {
  ++doEventsCalls_;
  runPosted();
  if (inDoEvents_ || !duringDoEvents) return;
  inDoEvents_ = true;
  try {
    duringDoEvents();
  } catch (...) {
    inDoEvents_ = false;
    throw;
  }
  inDoEvents_ = false;
}

void HeadlessForms::runUntilClosed(Window& window) {
  auto* w = dynamic_cast<HeadlessWindow*>(&window);
  if (!w) throw std::invalid_argument("the window belongs to another toolkit");
  runSession(*w);
}

// An already closed window returns without using a script. Scripts are used in order, and each
// must close its window.
void HeadlessForms::runSession(HeadlessWindow& window) {
  if (window.closed()) return;
  if (sessions_.empty())
    throw std::logic_error("the window \"" + window.name() + "\" waits for the user, and the test scripted nothing");
  auto script = std::move(sessions_.front());
  sessions_.pop_front();
  script(window);
  if (!window.closed())
    throw std::logic_error("the script for the window \"" + window.name() + "\" ended with the window still open");
}

// An Ok-only box takes only the answer Ok, and any other box takes anything but Ok. An answer is
// popped only once it fits, so a throw leaves the queue as it was.
MessageAnswer HeadlessForms::showMessage(HeadlessWindow& window, const std::string& text, MessageIcon icon,
                                         MessageButtons buttons) {
  if (answers_.empty())
    throw std::logic_error("message box \"" + text + "\" from \"" + window.name() + "\" had no scripted answer");
  MessageAnswer answer = answers_.front();
  bool fits = buttons == MessageButtons::Ok ? answer == MessageAnswer::Ok : answer != MessageAnswer::Ok;
  if (!fits)
    throw std::logic_error("the scripted answer does not fit the buttons of message box \"" + text + "\"");
  answers_.pop_front();
  messages_.push_back(ShownMessage{window.name(), text, icon, buttons, answer, window.caption()});
  return answer;
}

// Each pass takes the earliest due timer at or before the target, and on a tie the first found in
// window order. Example: from now 0, a 100 ms timer and advanceTime(250) give ticks at 100 and
// 200, and the clock ends at 250.
void HeadlessForms::advanceTime(int milliseconds) {
  if (milliseconds < 0) throw std::invalid_argument("the clock does not run backwards");
  const int64_t target = now_ + milliseconds;
  for (;;) {
    HeadlessTimer* next = nullptr;
    // Windows may close or go away inside a tick: look again each time.
    for (HeadlessWindow* w : windows_)
      for (HeadlessTimer* t : w->timers_) {
        int64_t due = t->dueAt();
        if (due >= 0 && due <= target && (!next || due < next->dueAt())) next = t;
      }
    if (!next) break;
    // max keeps the clock from going back when a timer is already overdue.
    now_ = std::max(now_, next->dueAt());
    next->dueAt_ = now_ + next->interval_;  // a busy timer's tick is dropped, not retried
    next->tick();
    runPosted();
  }
  // The clock reaches the target even when no timer was due.
  now_ = std::max(now_, target);
}

}  // namespace tarnwick::forms
