#pragma once

#include "net/Result.h"
#include "net/UniqueFd.h"

#include <cstddef>

namespace quindle {

// The pipe a body passes through on its way from the socket into the file, so that its bytes
// are never copied into this process.
struct BodyPipe {
    UniqueFd readEnd;
    UniqueFd writeEnd;
    // How much it holds at once; a read into it asks for no more.
    std::size_t capacity = 0;
};

// A pipe of up to limits::pipeSize, or the error that kept it from being made (out of
// descriptors, say); smaller where the user's pipes already hold their share of memory.
Result<BodyPipe> openBodyPipe();

} // namespace quindle
