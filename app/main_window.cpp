#include "app/main_window.h"

#include "app/skin/hand_cursor.h"
#include "app/skin/skin_art.h"

#include <future>
#include <iterator>
#include <system_error>

namespace tarnwick {
namespace {

constexpr const char* kSelectors[] = {"ImageScanner", "ImageRestore", "ImageSettings", "ImageRecords"};

void setImageButton(forms::Window& w, const char* name, const std::array<forms::ImagePtr, 3>& pictures) {
  const std::vector<forms::Picture*> elements = w.array<forms::Picture>(name);
  for (size_t i = 0; i < elements.size() && i < pictures.size(); ++i) elements[i]->setImage(pictures[i]);
}

template <typename Paint>
forms::ImagePtr painted(forms::Forms& toolkit, int dpi, int width, int height, Paint&& paint) {
  forms::ImagePtr image = toolkit.createImage(scaleToDpi(width, dpi), scaleToDpi(height, dpi));
  paint(image->surface());
  return image;
}

}  // namespace

MainWindowSkin paintMainWindowSkin(forms::Forms& toolkit, int dpi) {
  MainWindowSkin skin;
  skin.dpi = dpi;
  skin.background = painted(toolkit, dpi, skin::kMainWindowWidth, skin::kMainWindowHeight,
                            [dpi](Surface& s) { skin::paintMainWindowBackground(s, dpi); });
  skin.caption = painted(toolkit, dpi, skin::kMainCaptionWidth, skin::kCaptionHeight,
                         [dpi](Surface& s) { skin::paintCaptionStrip(s, skin::kMainCaptionWidth, dpi); });
  for (int i = 0; i < 3; ++i) {
    const auto state = static_cast<skin::ImageButtonState>(i);
    skin.minimise[i] = painted(toolkit, dpi, skin::kImageButtonWidth, skin::kImageButtonHeight, [&](Surface& s) {
      skin::paintImageButton(s, skin::ImageButtonKind::Minimise, state, dpi);
    });
    skin.exit[i] = painted(toolkit, dpi, skin::kImageButtonWidth, skin::kImageButtonHeight, [&](Surface& s) {
      skin::paintImageButton(s, skin::ImageButtonKind::Exit, state, dpi);
    });
  }
  const skin::Page pages[] = {skin::Page::Scan, skin::Page::Restore, skin::Page::Settings, skin::Page::Records};
  for (size_t i = 0; i < std::size(pages); ++i) {
    for (int selected = 0; selected < 2; ++selected) {
      skin.selectors[i][selected] = painted(toolkit, dpi, skin::kSelectorWidth, skin::kSelectorHeight, [&](Surface& s) {
        skin::paintPageSelector(s, pages[i], selected != 0, dpi);
      });
    }
  }
  skin.heading = painted(toolkit, dpi, skin::kScanHeadingWidth, skin::kScanHeadingHeight,
                         [dpi](Surface& s) { skin::paintScanHeading(s, dpi); });
  skin.checkMark = painted(toolkit, dpi, skin::kCheckMarkSize, skin::kCheckMarkSize,
                           [dpi](Surface& s) { skin::paintCheckMark(s, dpi); });
  skin.separator = painted(toolkit, dpi, skin::kSeparatorWidth, skin::kSeparatorHeight,
                           [dpi](Surface& s) { skin::paintSeparatorLine(s, dpi); });
  return skin;
}

MainWindow::MainWindow(forms::Forms& toolkit, Ports& ports, Shell& shell, HttpClient& http,
                       std::function<void()> endProcess)
    : toolkit_(toolkit),
      ports_(ports),
      shell_(shell),
      http_(http),
      endProcess_(std::move(endProcess)) {
  // The skin is painted on a second thread while this one makes the window: making its
  // controls is mostly waiting (under Wine, for the server) and the skin is arithmetic on
  // memory, so on two cores the one hides the other.
  // At the scale of the display the window opens on, known before the window is made.
  const int dpi = toolkit.displayDpi();
  std::future<MainWindowSkin> painting;
  try {
    painting = std::async(std::launch::async, [&toolkit, dpi] { return paintMainWindowSkin(toolkit, dpi); });
  } catch (const std::system_error&) {
    // No second thread to be had: painted below, one after the other.
  }
  window_ = toolkit.loadWindow(kFormScannerDefinition);
  if (painting.valid()) skin_ = painting.get();
  const skin::CursorMasks hand = skin::handCursorMasks();
  forms::PointerImage pointer;
  pointer.hotSpot = hand.hotSpot;
  pointer.andMask = hand.andMask;
  pointer.xorMask = hand.xorMask;
  toolkit.setHandPointer(pointer);
  forms::Window& w = *window_;
  showSkin();
  w.onDpiChanged = [this] { showSkin(); };
  forms::Picture& caption = w.get<forms::Picture>("ImageCaption");

  logic_ = std::make_unique<FormScanner>(w, toolkit, ports, shell,
                                         FormScanner::Actions{[this] { scanNow(); }, [this] { exitProgram(); }});
  chrome_ = std::make_unique<WindowChrome>(w);
  chrome_->addCaptionStrip(caption);
  chrome_->addImageButton("ImageMin", [&w] { w.minimize(); });
  chrome_->addImageButton("ImageExit", [this] { exitProgram(); });
  chrome_->addHoverLink(w.get<forms::Label>("LabelAd"));
  ad_ = std::make_unique<AdLine>(toolkit, w, ports, http, shell);
  w.onCloseRequest = [this] { closeRequest(); };
  logic_->load();
}

void MainWindow::showSkin() {
  forms::Window& w = *window_;
  if (skin_.dpi != w.dpi()) skin_ = paintMainWindowSkin(toolkit_, w.dpi());
  w.setBackground(skin_.background);
  w.get<forms::Picture>("ImageCaption").setImage(skin_.caption);
  setImageButton(w, "ImageMin", skin_.minimise);
  setImageButton(w, "ImageExit", skin_.exit);
  for (size_t i = 0; i < std::size(kSelectors); ++i) {
    w.get<forms::Picture>(kSelectors[i], 0).setImage(skin_.selectors[i][0]);
    w.get<forms::Picture>(kSelectors[i], 2).setImage(skin_.selectors[i][1]);
  }
  w.get<forms::Picture>("ImageHeading").setImage(skin_.heading);
  for (forms::Picture* check : w.array<forms::Picture>("ImageCheck")) check->setImage(skin_.checkMark);
  w.get<forms::Picture>("ImageSeparator").setImage(skin_.separator);
}

void MainWindow::scanNow() {
  if (scanOpen_) return;  // the scan window is loading or open: one at a time
  scanOpen_ = true;
  struct Closed {
    MainWindow& self;
    ~Closed() {
      // Unloaded: the next opening loads it again, with a new engine and the history read again.
      self.scanWindow_.reset();
      self.scanOpen_ = false;
      if (!self.window_->closed()) self.window_->setEnabled(true);
    }
  } closed{*this};
  // The load yields once per history line: the main window takes no input from here on, not
  // only once the modal showing begins, so neither a second click, the exit button nor a page
  // selector can run inside the load.
  window_->setEnabled(false);
  // Painted at the first opening rather than at start, where it would hold back the main
  // window; every later opening shows the same pictures.
  if (scanSkin_.dpi != window_->dpi()) scanSkin_ = paintScanWindowSkin(toolkit_, window_->dpi());
  scanWindow_ = std::make_unique<ScanWindow>(toolkit_, ports_, http_, shell_, window_.get(), scanSkin_);
  // The modal showing disables the owner again at once and enables it before its window goes,
  // so the system hands the activation back to the main window; nothing runs in between.
  window_->setEnabled(true);
  scanWindow_->showModal();
}

void MainWindow::closeRequest() {
  // The system asks (Task Manager's End task, a session ending, the taskbar menu). With the
  // scan window open the request goes to it, as its own exit button's would: refused while a
  // scan or a repair runs (a walk on the stack must not lose its windows), else it closes and
  // the program ends.
  if (scanOpen_) {
    if (!scanWindow_) return;  // still loading: the load is on the stack
    scanWindow_->logic().closeRequest();
    if (!scanWindow_->window().closed()) return;
  }
  exitProgram();
}

void MainWindow::exitProgram() {
  if (scanWindow_) scanWindow_->window().close();
  window_->close();
  if (endProcess_) endProcess_();
}

}  // namespace tarnwick
