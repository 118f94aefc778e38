#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quindle::test {

// Socket buffer sizes fixed before connecting; 0 leaves the system's, which grow.
struct SocketBuffers {
    int send = 0;
    int receive = 0;
};

// A blocking client on 127.0.0.1 whose every wait is bounded.
class LoopbackClient {
public:
    explicit LoopbackClient(std::uint16_t port, std::chrono::milliseconds timeout = std::chrono::seconds(10),
                            SocketBuffers buffers = {});
    ~LoopbackClient();
    LoopbackClient(const LoopbackClient&) = delete;
    LoopbackClient& operator=(const LoopbackClient&) = delete;

    bool connected() const { return fd_ >= 0; }
    int descriptor() const { return fd_; }
    // Sends every send() at once, so a server sees writes as small as they were made.
    void setNoDelay();
    bool send(std::string_view bytes);
    // Like send(), and on failure the errno it failed with (EAGAIN once the timeout passed).
    int sendOrError(std::string_view bytes);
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

// A server that serves four requests at once: four holders take its places with holding, a
// request it keeps open (a body that stops part-way, a download no one reads), and once held
// says the server has them all, a fifth sends request and waits, unanswered, until a place frees.
// problem is empty when all went so.
struct FullTable {
    std::vector<std::unique_ptr<LoopbackClient>> holders;
    std::unique_ptr<LoopbackClient> waiting;
    std::string problem;
};
FullTable fillConnectionTable(std::uint16_t port, std::string_view holding, std::string_view request,
                              const std::function<bool(const FullTable&)>& held,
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

// A client that sends its whole request, head and body, before it reads anything, through a
// send buffer far smaller than the body: the body goes only as fast as the server takes it.
// cleanEnd tells whether the answer then ended normally rather than by a reset or the timeout.
struct SentWhole {
    std::string answer;
    std::size_t bodySent = 0;
    int sendError = 0;
    bool cleanEnd = false;
};
SentWhole sendWholeThenRead(std::uint16_t port, std::string_view head, std::size_t bodySize,
                            std::chrono::milliseconds timeout = std::chrono::seconds(10));

// A client that sends head and then bytes without end, never reading, until a send fails or
// timeout passes: how much went out, the errno that stopped it (EAGAIN for the timeout), and when.
struct SentUntilStopped {
    std::size_t bodySent = 0;
    int sendError = 0;
    std::chrono::steady_clock::duration took{};
};
SentUntilStopped sendUntilStopped(std::uint16_t port, std::string_view head,
                                  std::chrono::milliseconds timeout = std::chrono::seconds(10));

// The send buffer both of them use, and the most a loopback socket's receive buffer grows to: what
// the kernel can hold of a body on its way however little the server reads.
inline constexpr int smallSendBuffer = 64 * 1024;
std::size_t largestReceiveBuffer();

} // namespace quindle::test
