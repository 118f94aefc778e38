#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace quindle {

// One file the upload server has saved under its final name.
struct ReceivedFile {
    std::string id;   // a random UUID in text form; the record's identity
    std::string path; // final location in the receive folder
    std::chrono::system_clock::time_point date;
    std::int64_t size = 0; // the declared length
    std::string peer;      // the address of the phone that sent it
    std::string uploadId;  // the id its row had while the bytes arrived: the one to mark saved
    bool operator==(const ReceivedFile&) const = default;
};

// The record of a file that has just been given its final name: new id, dated now.
ReceivedFile receivedNow(std::string path, std::int64_t size, std::string peer, std::string uploadId);

} // namespace quindle
