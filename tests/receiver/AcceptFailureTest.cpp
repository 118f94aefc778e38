#include "net/Listener.h"

#include <asio/error.hpp>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

namespace quindle {
namespace {

struct Case {
    int error;
    AcceptFailure expected;
};

// One peer's or one network's trouble must never stop the listener; only a fault of the
// listening socket itself does.
TEST(AcceptFailure, ClassifiesEveryErrorAcceptCanGive) {
    const Case cases[] = {
        {EMFILE, AcceptFailure::retryLater},     {ENFILE, AcceptFailure::retryLater},
        {ENOBUFS, AcceptFailure::retryLater},    {ENOMEM, AcceptFailure::retryLater},
        {ECONNABORTED, AcceptFailure::retryNow}, {EINTR, AcceptFailure::retryNow},
        {EAGAIN, AcceptFailure::retryNow},       {EPROTO, AcceptFailure::retryNow},
        {EPERM, AcceptFailure::retryNow},        {ENETDOWN, AcceptFailure::retryNow},
        {ENOPROTOOPT, AcceptFailure::retryNow},  {EHOSTDOWN, AcceptFailure::retryNow},
        {ENONET, AcceptFailure::retryNow},       {EHOSTUNREACH, AcceptFailure::retryNow},
        {EOPNOTSUPP, AcceptFailure::retryNow},   {ENETUNREACH, AcceptFailure::retryNow},
        {EBADF, AcceptFailure::fatal},           {EINVAL, AcceptFailure::fatal},
        {ENOTSOCK, AcceptFailure::fatal},        {EFAULT, AcceptFailure::fatal},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::strerror(c.error));
        EXPECT_EQ(classifyAcceptFailure(std::error_code(c.error, std::system_category())), c.expected);
        EXPECT_EQ(classifyAcceptFailure(std::error_code(c.error, asio::error::get_system_category())),
                  c.expected);
    }
    // The same number in another domain says nothing about the socket.
    EXPECT_EQ(classifyAcceptFailure(std::error_code(EINTR, std::generic_category())), AcceptFailure::fatal);
    EXPECT_EQ(classifyAcceptFailure(asio::error::eof), AcceptFailure::fatal);
}

} // namespace
} // namespace quindle
