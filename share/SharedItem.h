#pragma once

#include "net/Result.h"
#include "http/Language.h"
#include "net/UniqueFd.h"

#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <system_error>

namespace quindle {

// One item of a share as it was when the share began.
struct SharedItem {
    std::string path; // absolute, the bytes the system knows it by
    std::string name; // the last path component as people read it: always UTF-8
    bool isFolder = false;
    // A file's bytes; for a folder, the bytes of the regular files inside it.
    std::int64_t size = 0;
    // False for a folder whose walk has not told its size yet, or could not.
    bool sizeKnown = true;
    // Which file or folder it was, so that nothing put at its path later is taken for it.
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    // Text offered as it is rather than a file: its UTF-8 bytes are held here, never on disk,
    // and path is empty.
    bool isText = false;
    std::string text{};
};

// Why a text cannot be offered: nothing but blanks, not UTF-8, or past limits::maxTextBytes.
enum class TextProblem { none, empty, notUtf8, tooLong };
TextProblem checkText(std::string_view text);

// The item that offers the text, checked with checkText first; number tells it from the
// share's other texts in its download name, written in the language of the computer's user, who
// named nothing ("文字1.txt", "Text 1.txt").
SharedItem textItem(std::string text, std::size_t number, Language language = Language::simplifiedChinese);

// The item at the path if it is, itself and not through a link, a readable regular file or a
// readable folder. Sizes a folder only when asked, since that walks the whole tree.
std::optional<SharedItem> describeItem(const std::string& path, bool sizeFolder = true);

// The bytes of the regular files under the folder, links never followed. An entry that cannot
// be looked at is left out, as the folder's zip leaves it out; nothing when the folder itself
// cannot be read, descriptors or memory run out, a folder moves during the walk, or the walk is
// asked to stop.
std::optional<std::int64_t> folderSize(const std::string& path, std::stop_token stop = {});

// Opens the very file or folder the item was when the share began, for reading; an error when
// its path now leads anywhere else (a link, a swapped parent folder, another file).
Result<UniqueFd> openItem(const SharedItem& item);

// The name the phone saves the item under: a folder arrives as a zip archive.
std::string downloadName(const SharedItem& item);

} // namespace quindle
