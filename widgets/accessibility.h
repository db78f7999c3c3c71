#pragma once
// Makes the knob and the switch slider known to screen readers as Qt's own
// dial and slider are: role, name, value, and a settable value. A combo box
// given an accessible name reads with that name; Qt on Linux reads its
// current text as its name, so that two drive lists both read "File System (/)".

namespace pixmerge {

// Idempotent; every constructor of those widgets, and every maker of a named combo box, calls it.
void InstallAccessibility();

}  // namespace pixmerge
