/*
 * Supplies the headless host's system colours from a map of colour index to RGB, filled with the
 * classic scheme.
 */
#include "platform/memory/memory_button_host.h"

namespace tarnwick {

FixedSystemColors::FixedSystemColors()
    : colors_{{kColorButtonFace, rgb(212, 208, 200)},     {kColorButtonShadow, rgb(128, 128, 128)},
              {kColorButtonText, rgb(0, 0, 0)},           {kColorButtonHighlight, rgb(255, 255, 255)},
              {kColorDarkShadow3d, rgb(64, 64, 64)},      {kColorLight3d, rgb(212, 208, 200)}} {}

Color FixedSystemColors::sysColor(int index) const {
  auto it = colors_.find(index);
  // An index with no entry gives 0.
  return it == colors_.end() ? 0 : it->second;
}

}  // namespace tarnwick
