#pragma once

#include "transfer/OpenPanel.h"

#include <memory>

namespace quindle {

// The open panel as a free-standing Qt file dialog. The dialog picks several files at once, or
// folders when only folders are asked for: it cannot offer both kinds in one selection.
class FileDialogOpenPanel : public OpenPanel, public std::enable_shared_from_this<FileDialogOpenPanel> {
public:
    void begin(const OpenPanelOptions& options, Completion completion) override;
};

// The factory the transfer model is given.
std::shared_ptr<OpenPanel> makeFileDialogOpenPanel();

} // namespace quindle
