#pragma once

namespace porlak {

class Treadmain;

// Gives the window's controls the names and descriptions a screen reader speaks; what
// they show stays as it is.
void name_controls(Treadmain& window);

}  // namespace porlak
