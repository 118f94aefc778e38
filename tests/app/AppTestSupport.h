#pragma once

#include <QByteArray>
#include <QImage>

#include <chrono>
#include <functional>
#include <optional>

namespace quindle::test {

// Runs the event loop until the condition holds or the time is up; answers the condition.
bool waitFor(const std::function<bool()>& condition,
             std::chrono::milliseconds timeout = std::chrono::seconds(10));

// The bytes of the one QR code zbar finds in the image, or nothing.
std::optional<QByteArray> decodeQr(const QImage& image);

} // namespace quindle::test
