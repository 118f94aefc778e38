#pragma once

#include "WindowHarness.h"
#include "tests/support/EventLoop.h"
#include "tests/support/LoopbackClient.h"

#include <QUrl>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

// What a phone does to the window's running receiver, over loopback, as the upload page does it.
namespace quindle::test {

// Receives photo.jpg through the running receiver and waits for its row.
inline void receivePhoto(WindowHarness& ui, const std::string& body = "hello") {
    const QUrl address = ui.receiver->url();
    const std::string authority = "127.0.0.1:" + std::to_string(address.port());
    const qsizetype before = ui.receiver->received().size();
    const std::string answer =
        exchange(static_cast<std::uint16_t>(address.port()),
                 "POST " + address.path().toStdString() +
                     "upload?name=photo.jpg HTTP/1.1\r\nHost: " + authority + "\r\nOrigin: http://" +
                     authority + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
    ASSERT_NE(answer.find(" 201 "), std::string::npos) << answer;
    ASSERT_TRUE(waitUntil([&] { return ui.receiver->received().size() > before; }));
}

// Sends a text through the running receiver, as the upload page posts it.
inline void receiveText(WindowHarness& ui, const std::string& text) {
    const QUrl address = ui.receiver->url();
    const std::string authority = "127.0.0.1:" + std::to_string(address.port());
    const std::string answer =
        exchange(static_cast<std::uint16_t>(address.port()),
                 "POST " + address.path().toStdString() + "text HTTP/1.1\r\nHost: " + authority +
                     "\r\nOrigin: http://" + authority +
                     "\r\nContent-Length: " + std::to_string(text.size()) + "\r\n\r\n" + text);
    ASSERT_NE(answer.find(" 201 "), std::string::npos) << answer;
}

// A piece of a file through the route a phone comes back to, cut off in its middle as a phone
// that goes away cuts it: the upload waits, paused.
inline void pauseUpload(WindowHarness& ui, const std::string& name) {
    const QUrl address = ui.receiver->url();
    const std::string authority = "127.0.0.1:" + std::to_string(address.port());
    LoopbackClient phone(static_cast<std::uint16_t>(address.port()));
    ASSERT_TRUE(phone.send("PUT " + address.path().toStdString() +
                           "uploads/0123456789abcdef0123456789abcdef?name=" + name +
                           "&size=4000&offset=0 HTTP/1.1\r\nHost: " + authority + "\r\nOrigin: http://" +
                           authority + "\r\nContent-Length: 4000\r\n\r\n" + std::string(1000, 'p')));
    ASSERT_TRUE(phone.readByServer());
    phone.reset();
    ASSERT_TRUE(waitUntil([&] {
        const auto& uploads = ui.receiver->uploads();
        return uploads.size() == 1 && uploads.front().paused;
    }));
}

} // namespace quindle::test
