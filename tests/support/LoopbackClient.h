#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quindle::test {

// A blocking client on 127.0.0.1 whose every wait is bounded.
class LoopbackClient {
public:
    explicit LoopbackClient(std::uint16_t port, std::chrono::milliseconds timeout = std::chrono::seconds(10));
    ~LoopbackClient();
    LoopbackClient(const LoopbackClient&) = delete;
    LoopbackClient& operator=(const LoopbackClient&) = delete;

    bool connected() const { return fd_ >= 0; }
    int descriptor() const { return fd_; }
    // Sends every send() at once, so a server sees writes as small as they were made.
    void setNoDelay();
    bool send(std::string_view bytes);
    // Reads until the server closes or the timeout passes; closedByPeer tells which.
    std::string readAll();
    bool closedByPeer() const { return closedByPeer_; }
    // True when neither a byte nor the end of the stream arrives within the time.
    bool quietFor(std::chrono::milliseconds time);
    // Waits (bounded) until the server has read every byte sent so far, as the kernel counts
    // them: a later send then reaches it in a read of its own.
    bool readByServer(std::chrono::milliseconds timeout = std::chrono::seconds(5));
    // Half-closes the sending side, as a client that has sent its whole request.
    void shutdownSend();
    // Ends the connection abruptly (RST).
    void reset();
    void close();

private:
    int fd_ = -1;
    bool closedByPeer_ = false;
};

// One request on its own connection: the whole answer, or "" if none came.
std::string exchange(std::uint16_t port, std::string_view request);

// Repeats request on fresh connections until accepted(answer) holds or the time is up;
// answers the last answer received. For a server whose state changes off this thread.
std::string exchangeUntil(std::uint16_t port, std::string_view request,
                          const std::function<bool(const std::string&)>& accepted,
                          std::chrono::milliseconds timeout = std::chrono::seconds(5));

// A server that serves four connections at once: four idle clients fill its table, and a
// fifth that has sent request waits, unanswered, in the kernel's queue until a place frees.
// problem is empty when every client connected.
struct FullTable {
    std::vector<std::unique_ptr<LoopbackClient>> idle;
    std::unique_ptr<LoopbackClient> waiting;
    std::string problem;
};
FullTable fillConnectionTable(std::uint16_t port, std::string_view request,
                              std::chrono::milliseconds timeout = std::chrono::seconds(10));

// Sends the bytes one at a time to each client, one byte every interval, as a peer that keeps
// its connection busy without ever finishing its request; stops when the server has closed every
// client or limit has passed. True when it closed all of them.
bool trickleUntilClosed(const std::vector<std::unique_ptr<LoopbackClient>>& clients, std::string_view bytes,
                        std::chrono::milliseconds interval, std::chrono::milliseconds limit);

// What a client that sends a body of bodySize bytes after head gets back when, as browsers and
// curl do, it watches for an answer while sending, stops sending once one begins and then
// reads it to the end. cleanEnd tells whether the stream ended normally rather than by a
// reset, a failed send before any answer, or the timeout.
struct AnswerWhileSending {
    std::string answer;
    bool cleanEnd = false;
    std::size_t bodySent = 0;
};
AnswerWhileSending answerWhileSending(std::uint16_t port, std::string_view head, std::size_t bodySize,
                                      std::chrono::milliseconds timeout = std::chrono::seconds(10));

} // namespace quindle::test
