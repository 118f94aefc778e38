#pragma once

#include "transfer/OpenPanel.h"

#include <memory>

namespace quindle {

// The open panel as a free-standing Qt file dialog. Asked for files and folders alike, it is Qt's
// own dialog, whose confirm button takes any mix of selected files and folders.
class FileDialogOpenPanel : public OpenPanel, public std::enable_shared_from_this<FileDialogOpenPanel> {
public:
    void begin(const OpenPanelOptions& options, Completion completion) override;
};

// The factory the transfer model is given.
std::shared_ptr<OpenPanel> makeFileDialogOpenPanel();

} // namespace quindle
