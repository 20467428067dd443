#pragma once
// Painting of the command button: the complete look of one control for its type, variant,
// colours, state, hover and focus, onto any Surface.
#include "controls/command_model.h"
#include "platform/button_host.h"
#include "platform/surface.h"

namespace tarnwick {

// Paints `state` (kStateUp or kStateDown) and stores it as the model's `ButtonState`. Unless
// forced, a paint of the state and caption already shown does nothing, which is what keeps
// mouse moves with the button held free. Nothing is painted while the height is 0. Returns
// whether it painted; after painting the host is told the image changed.
bool PaintButton(CommandModel& model, Surface& surface, ButtonHost& host, int state, bool force);

// Nearest integer, halves to the even one (2.5 gives 2, 3.5 gives 4): the rounding every size
// and colour computation of the painting uses.
int rnd(double value);

}  // namespace tarnwick
