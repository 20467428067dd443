/*
 * Paints the scan window's pictures and assembles the window that shows them. paintScanWindowSkin
 * makes a background, a caption strip and three exit-button states at one DPI. ScanWindow loads
 * the definition under its owner, shows the skin, wires the chrome's exit button to FormRepair's
 * closeRequest rather than closing directly, and loads the logic last. showModal switches the
 * run-scan timer on before the modal showing, since that call only returns once the window has
 * closed.
 */
#include "app/scan_window.h"

#include "app/skin/skin_art.h"

namespace tarnwick {

ScanWindowSkin paintScanWindowSkin(forms::Forms& toolkit, int dpi) {
  ScanWindowSkin skin;
  skin.dpi = dpi;
  auto image = [&](int width, int height) { return toolkit.createImage(scaleToDpi(width, dpi), scaleToDpi(height, dpi)); };
  skin.background = image(skin::kScanWindowWidth, skin::kScanWindowHeight);
  skin::paintScanWindowBackground(skin.background->surface(), dpi);
  // The caption's width is the literal 700, used for both the image size and the painting, so the
  // two must stay equal.
  skin.caption = image(700, skin::kCaptionHeight);
  skin::paintCaptionStrip(skin.caption->surface(), 700, dpi);
  for (int i = 0; i < 3; ++i) {
    skin.exit[i] = image(skin::kImageButtonWidth, skin::kImageButtonHeight);
    skin::paintImageButton(skin.exit[i]->surface(), skin::ImageButtonKind::Exit,
                           static_cast<skin::ImageButtonState>(i), dpi);
  }
  return skin;
}

ScanWindow::ScanWindow(forms::Forms& toolkit, Ports& ports, HttpClient& http, Shell& shell,
                       forms::Window* owner, const ScanWindowSkin& skin)
    : toolkit_(toolkit), skin_(skin), window_(toolkit.loadWindow(kFormRepairDefinition, owner)) {
  forms::Window& w = *window_;
  showSkin();
  // Moved to a display of another scale, the window shows its pictures painted for it.
  w.onDpiChanged = [this] { showSkin(); };
  forms::Picture& caption = w.get<forms::Picture>("ImageCaption");

  logic_ = std::make_unique<FormRepair>(w, toolkit, ports, shell);
  chrome_ = std::make_unique<WindowChrome>(w);
  chrome_->addCaptionStrip(caption);
  // The exit button only asks FormRepair to close, so the logic can refuse, for example while work
  // runs.
  chrome_->addImageButton("ImageExit", [this] { logic_->closeRequest(); });
  chrome_->addHoverLink(w.get<forms::Label>("LabelAd"));
  ad_ = std::make_unique<AdLine>(toolkit, w, ports, http, shell);
  logic_->load();
}

void ScanWindow::showSkin() {
  forms::Window& w = *window_;
  // The skin handed in is kept as is when its DPI matches the window's; otherwise it is repainted
  // here, and later openings still receive the caller's copy.
  if (skin_.dpi != w.dpi()) skin_ = paintScanWindowSkin(toolkit_, w.dpi());
  w.setBackground(skin_.background);
  w.get<forms::Picture>("ImageCaption").setImage(skin_.caption);
  const std::vector<forms::Picture*> exit = w.array<forms::Picture>("ImageExit");
  // Bounded by both counts, so a definition with more or fewer than three exit pictures neither
  // overruns nor fails.
  for (size_t i = 0; i < exit.size() && i < skin_.exit.size(); ++i) exit[i]->setImage(skin_.exit[i]);
}

void ScanWindow::showModal() {
  window_->get<forms::Timer>("TimerRunScan").setEnabled(true);
  window_->showModal();
}

}  // namespace tarnwick
