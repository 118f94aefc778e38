#pragma once

#include "transfer/OpenPanel.h"

#include <memory>

namespace quindle {

// The open panel as a free-standing file dialog: the desktop's own where it has one, else Qt's.
// Asked for files and folders alike without a desktop dialog, it is Qt's own, whose confirm button
// takes any mix of selected files and folders. It opens where the last one was left.
class FileDialogOpenPanel : public OpenPanel, public std::enable_shared_from_this<FileDialogOpenPanel> {
public:
    void begin(const OpenPanelOptions& options, Completion completion) override;

    // False where the desktop's own dialog serves, which takes files or a folder, not both at once.
    static bool takesFilesAndFoldersTogether();
};

// The factory the transfer model is given.
std::shared_ptr<OpenPanel> makeFileDialogOpenPanel();

} // namespace quindle
