#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quindle {

// Gathers the bytes of a request up to the empty line that ends its head, which
// must end within the head limit. Shared by every server that reads one request.
class HeadBuffer {
public:
    enum class State { incomplete, tooLarge, complete };

    struct Split {
        std::string head;               // without its terminator
        std::vector<std::uint8_t> rest; // what came after it in the same reads
    };

    State append(std::span<const std::uint8_t> data);
    // What has come so far, head or not.
    std::string_view received() const {
        return {reinterpret_cast<const char*>(bytes_.data()), bytes_.size()};
    }
    // Hands out the head and the bytes after it, and releases the buffer. Only once complete.
    Split take();

private:
    std::vector<std::uint8_t> bytes_;
    std::size_t end_ = 0; // offset of the terminator once found
};

} // namespace quindle
