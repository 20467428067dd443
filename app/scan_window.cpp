#include "app/scan_window.h"

#include "app/skin/skin_art.h"

namespace tarnwick {

ScanWindowSkin paintScanWindowSkin(forms::Forms& toolkit) {
  ScanWindowSkin skin;
  skin.background = toolkit.createImage(skin::kScanWindowWidth, skin::kScanWindowHeight);
  skin::paintScanWindowBackground(skin.background->surface());
  skin.caption = toolkit.createImage(700, skin::kCaptionHeight);
  skin::paintCaptionStrip(skin.caption->surface(), 700);
  for (int i = 0; i < 3; ++i) {
    skin.exit[i] = toolkit.createImage(skin::kImageButtonWidth, skin::kImageButtonHeight);
    skin::paintImageButton(skin.exit[i]->surface(), skin::ImageButtonKind::Exit,
                           static_cast<skin::ImageButtonState>(i));
  }
  return skin;
}

ScanWindow::ScanWindow(forms::Forms& toolkit, Ports& ports, HttpClient& http, Shell& shell,
                       forms::Window* owner, const ScanWindowSkin& skin)
    : window_(toolkit.loadWindow(kFormRepairDefinition, owner)) {
  forms::Window& w = *window_;
  w.setBackground(skin.background);
  forms::Picture& caption = w.get<forms::Picture>("ImageCaption");
  caption.setImage(skin.caption);
  const std::vector<forms::Picture*> exit = w.array<forms::Picture>("ImageExit");
  for (size_t i = 0; i < exit.size() && i < skin.exit.size(); ++i) exit[i]->setImage(skin.exit[i]);

  logic_ = std::make_unique<FormRepair>(w, toolkit, ports, shell);
  chrome_ = std::make_unique<WindowChrome>(w);
  chrome_->addCaptionStrip(caption);
  chrome_->addImageButton("ImageExit", [this] { logic_->closeRequest(); });
  chrome_->addHoverLink(w.get<forms::Label>("LabelAd"));
  ad_ = std::make_unique<AdLine>(toolkit, w, ports, http, shell);
  logic_->load();
}

void ScanWindow::showModal() {
  window_->get<forms::Timer>("TimerRunScan").setEnabled(true);
  window_->showModal();
}

}  // namespace tarnwick
