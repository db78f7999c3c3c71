#pragma once
// Makes the knob and the switch slider known to screen readers as Qt's own
// dial and slider are: role, name, value, and a settable value.

namespace pixmerge {

// Idempotent; every constructor of those widgets calls it.
void InstallAccessibility();

}  // namespace pixmerge
