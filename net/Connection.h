#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <system_error>

#include <sys/types.h>

namespace quindle {

// One accepted stream connection as the upload side sees it. Every callback runs
// on the work queue. Tests and the fuzzer put a connection without a network here.
class Connection {
public:
    // data is valid only during the call; isComplete means the peer ended its side.
    using ReceiveHandler =
        std::function<void(std::span<const std::uint8_t> data, bool isComplete, std::error_code error)>;
    using SendHandler = std::function<void(std::error_code error)>;
    using FileSentHandler = std::function<void(std::size_t sent, std::error_code error)>;
    using PipedHandler = std::function<void(std::size_t count, bool isComplete, std::error_code error)>;
    // Moves up to size bytes from the socket into the pipe without waiting, as splice(2) with
    // SPLICE_F_NONBLOCK: their count, 0 at the end of the stream, or -1 with errno set.
    using SocketSplice = std::function<ssize_t(int socket, int pipe, std::size_t size)>;

    virtual ~Connection() = default;

    // Only a failure is reported; it arrives at most once.
    virtual void setFailedHandler(std::function<void(std::error_code)> handler) = 0;
    virtual void start() = 0;
    // One read outstanding at a time: 1 to maximum bytes, or none with an end or an error.
    virtual void receive(std::size_t maximum, ReceiveHandler handler) = 0;
    // Like receive, but the bytes go into the pipe whose writing end is pipe instead of to the
    // handler, without passing through this process where the connection can do that; the
    // handler gets their count, which may come with the end or an error. maximum must fit into
    // the pipe's free room. A connection with a socket moves them with splice; this form copies
    // what receive brings.
    virtual void receiveToPipe(int pipe, std::size_t maximum, SocketSplice splice, PipedHandler handler);
    // Whether bytes of the peer's are already here that no receive has taken; never waits.
    virtual bool hasUnreadBytes() { return false; }
    // The bytes go out in order; the handler runs once, when they are handed over or failed.
    virtual void send(std::string bytes, SendHandler handler) = 0;
    // Sends from 1 to count bytes of the open file fd, from offset, straight from the file
    // without passing through this process, and tells how many went. A file that ends at or
    // before offset fails with io_error. The handler runs once; fd stays the caller's and must
    // stay open until then. One send of either kind is outstanding at a time.
    virtual void sendFile(int fd, std::uint64_t offset, std::size_t count, FileSentHandler handler) = 0;
    // Closes at once; also allowed before start.
    virtual void cancel() = 0;
    // Closes after an answer has been sent: the peer reads it through to the end even while it is
    // still sending, which a plain close with unread bytes would cut off. Nothing is asked of the
    // connection afterwards. This form just cancels.
    virtual void lingeringClose() { cancel(); }
    // The peer's IP address as text, or "" where there is none (connections without a network).
    virtual std::string peerAddress() const { return {}; }
};

} // namespace quindle
