#pragma once

#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

namespace quindle {

struct OpenPanelOptions {
    bool allowsMultipleSelection = false;
    bool canChooseDirectories = false;
    bool canChooseFiles = true;
    // Title of the confirm button; empty keeps the panel's own.
    QString prompt;
};

enum class OpenPanelResponse { cancel = 0, ok = 1 };

// A free-standing file picker.
class OpenPanel {
public:
    using Completion = std::function<void(OpenPanelResponse response, const QList<QUrl>& urls)>;

    virtual ~OpenPanel() = default;

    // Shows the panel and returns at once. The panel keeps itself alive while it is shown (the caller
    // may let go of it as soon as this returns) and, when it closes, calls the completion exactly once
    // on the main thread with the response and the file URLs of every chosen item.
    virtual void begin(const OpenPanelOptions& options, Completion completion) = 0;
};

// Makes a new panel for each request, or none where no panel can be shown.
using OpenPanelFactory = std::function<std::shared_ptr<OpenPanel>()>;

struct NoOpenPanel {
    std::shared_ptr<OpenPanel> operator()() const { return nullptr; }
};

} // namespace quindle
