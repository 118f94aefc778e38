/*
 * Joins reads into one buffer and looks for the blank line that closes the head; take() cuts at
 * the offset append() stored on finding it.
 */
#include "http/HeadBuffer.h"

#include "http/Limits.h"

#include <algorithm>
#include <string_view>

namespace quindle {

namespace {
constexpr std::string_view terminator = "\r\n\r\n";
}

HeadBuffer::State HeadBuffer::append(std::span<const std::uint8_t> data) {
    bytes_.insert(bytes_.end(), data.begin(), data.end());
    // Only the new bytes and the three before them can complete a terminator.
    std::size_t from = bytes_.size() - data.size();
    // With 10 bytes held and 5 added, the search starts at 10 - 3 = 7.
    from = from >= 3 ? from - 3 : 0;
    auto found = std::search(bytes_.begin() + static_cast<std::ptrdiff_t>(from), bytes_.end(),
                             terminator.begin(), terminator.end());
    if (found == bytes_.end()) return bytes_.size() > limits::headLimit ? State::tooLarge : State::incomplete;
    end_ = static_cast<std::size_t>(found - bytes_.begin());
    // The terminator counts, so a head has at most 16384 - 4 = 16380 bytes; body bytes behind it
    // do not count.
    return end_ + terminator.size() > limits::headLimit ? State::tooLarge : State::complete;
}

HeadBuffer::Split HeadBuffer::take() {
    Split split;
    split.head.assign(reinterpret_cast<const char*>(bytes_.data()), end_);
    split.rest.assign(bytes_.begin() + static_cast<std::ptrdiff_t>(end_ + terminator.size()), bytes_.end());
    // Swapping with an empty vector frees the memory, which clear() would keep.
    std::vector<std::uint8_t>().swap(bytes_);
    return split;
}

} // namespace quindle
