#pragma once

namespace quindle {

// Picks Qt Quick's software renderer where OpenGL itself would be drawn by the processor (no
// GPU: a virtual machine, a remote or headless session). It redraws only what changed, where
// emulated OpenGL redraws the whole window for every frame, so a moving progress row costs a
// fraction of the CPU. A renderer the user chose (QT_QUICK_BACKEND, QSG_RHI_BACKEND) stands.
// Call after the application object exists and before the first window.
void chooseSceneGraph();

} // namespace quindle
