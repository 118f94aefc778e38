#include "net/WorkQueue.h"

#include <asio/post.hpp>

#include <cassert>
#include <future>
#include <pthread.h>
#include <signal.h>

namespace quindle {

WorkQueue::WorkQueue(std::string label)
    : guard_(asio::make_work_guard(io_)), thread_([this, label = std::move(label)] {
          // Thread names are limited to 15 bytes; the tail of the label is the telling part.
          std::string name = label.size() > 15 ? label.substr(label.size() - 15) : label;
          pthread_setname_np(pthread_self(), name.c_str());
          // sendfile has no MSG_NOSIGNAL: a phone that goes away mid-file would end the whole
          // process with SIGPIPE. Blocked on this thread, the call just fails with EPIPE.
          sigset_t pipe;
          sigemptyset(&pipe);
          sigaddset(&pipe, SIGPIPE);
          pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
          io_.run();
      }) {}

WorkQueue::~WorkQueue() {
    guard_.reset();
    io_.stop();
    if (thread_.joinable()) thread_.join();
}

void WorkQueue::post(std::function<void()> block) { asio::post(io_, std::move(block)); }

void WorkQueue::runSync(const std::function<void()>& block) {
    assert(!isCurrent());
    std::promise<void> done;
    asio::post(io_, [&] {
        block();
        done.set_value();
    });
    done.get_future().wait();
}

} // namespace quindle
