#pragma once

namespace quindle {

// Qt Quick reports every item to assistive technology as enabled, whatever its `enabled` says,
// and every window as a plain window: this makes a disabled item read as disabled (and not
// focusable), tells when that changes, and has a dialog window read as a dialog. Installed once
// per process, before the first window.
void exposeEnabledState();

} // namespace quindle
