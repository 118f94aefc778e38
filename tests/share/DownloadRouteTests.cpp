#include "files/FileName.h"
#include "http/Decoding.h"
#include "http/Limits.h"
#include "http/Messages.h"
#include "http/RequestHead.h"
#include "http/SizeText.h"
#include "share/DownloadPage.h"
#include "share/DownloadRoute.h"
#include "share/ShareLimits.h"
#include "share/ShareMessages.h"
#include "share/SharedItem.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <vector>

using namespace quindle;

namespace {

// Ends in a slash, so a relative link from the page can be appended to it as it is.
const std::string prefix = "/0123456789abcdef0123456789abcdef/";
const std::string authority = "127.0.0.1:8080";

// The head text has no line break at its end, so extra must begin with "\r\n" to add a header
// line. A head that does not validate fails the test, but an empty RequestHead is returned so that
// the remaining cases of a table still run.
RequestHead validated(const std::string& method, const std::string& target, const std::string& extra = "") {
    auto result =
        validateHead(method + " " + target + " HTTP/1.1\r\nHost: " + authority + extra, authority, prefix);
    EXPECT_TRUE(std::holds_alternative<RequestHead>(result)) << target;
    return std::holds_alternative<RequestHead>(result) ? std::get<RequestHead>(result) : RequestHead{};
}

} // namespace

TEST(DownloadRoute, PageItemsAndRefusals) {
    const std::vector<std::string> names = {"a b.txt", "照片.jpg", "Folder.zip"};
    const DownloadRoute page{DownloadRoute::Kind::page, 0};
    auto item = [](std::size_t index) { return DownloadRoute{DownloadRoute::Kind::item, index}; };
    const Refusal noRoute{404, messages::noSuchRoute};
    const Refusal noFile{404, messages::noSuchFile};
    const Refusal withBody{400, messages::pageWithBody};
    struct Case {
        std::string method;
        std::string target;
        std::string extra;
        std::variant<Refusal, DownloadRoute> expected;
    };
    const Case cases[] = {
        {"GET", prefix, "", page},
        {"GET", prefix, "\r\nContent-Length: 0", page},
        {"GET", prefix + "files/0/a%20b.txt", "", item(0)},
        {"GET", prefix + "files/1/%E7%85%A7%E7%89%87.jpg", "", item(1)},
        {"GET", prefix + "files/1/%e7%85%a7%e7%89%87.jpg", "", item(1)},
        {"GET", prefix + "files/2/Folder.zip", "", item(2)},
        // The name is part of the address: a wrong or malformed one names no file.
        {"GET", prefix + "files/0/a%20b.tx", "", noFile},
        {"GET", prefix + "files/1/a%20b.txt", "", noFile},
        {"GET", prefix + "files/3/x", "", noFile},
        {"GET", prefix + "files/99999999999999999999999/x", "", noFile},
        {"GET", prefix + "files/01/a%20b.txt", "", noRoute},
        {"GET", prefix + "files/-1/x", "", noRoute},
        {"GET", prefix + "files/0", "", noRoute},
        {"GET", prefix + "files/0/", "", noRoute},
        {"GET", prefix + "files/0/a/b", "", noRoute},
        {"GET", prefix + "files/", "", noRoute},
        {"GET", prefix + "upload", "", noRoute},
        {"GET", prefix + "?x=1", "", noRoute},
        {"GET", prefix + "files/0/a%20b.txt?x", "", noRoute},
        // The page's one query is its language; an item takes none.
        {"GET", prefix + "?lang=en", "", page},
        {"HEAD", prefix + "?lang=zh-TW", "", page},
        {"GET", prefix + "?lang=", "", noRoute},
        {"GET", prefix + "?lang=en&x=1", "", noRoute},
        {"GET", prefix + "files/0/a%20b.txt?lang=en", "", noRoute},
        {"POST", prefix, "", noRoute},
        {"HEAD", prefix, "", page},
        {"HEAD", prefix + "files/1/%E7%85%A7%E7%89%87.jpg", "", item(1)},
        {"HEAD", prefix + "files/3/x", "", noFile},
        {"HEAD", prefix + "upload", "", noRoute},
        {"head", prefix, "", noRoute},
        {"get", prefix, "", noRoute},
        {"GET", prefix, "\r\nContent-Length: 5", withBody},
        {"GET", prefix + "files/0/a%20b.txt", "\r\nContent-Length: 00", withBody},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(routeDownload(validated(c.method, c.target, c.extra), prefix, names), c.expected)
            << c.method << " " << c.target << c.extra;
    }
}

TEST(DownloadRoute, ChoosesRanges) {
    const std::string tag = "\"1-3e8-5\"";
    struct Case {
        std::optional<std::string> range;
        std::optional<std::string> ifRange;
        std::uint64_t size;
        RangeChoice expected;
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt, 1000, WholeBody{}},
        {"bytes=0-99", std::nullopt, 1000, ByteRange{0, 99}},
        {"bytes=100-", std::nullopt, 1000, ByteRange{100, 999}},
        {"bytes=990-5000", std::nullopt, 1000, ByteRange{990, 999}},
        {"bytes=999-999", std::nullopt, 1000, ByteRange{999, 999}},
        {"bytes=-10", std::nullopt, 1000, ByteRange{990, 999}},
        {"bytes=-5000", std::nullopt, 1000, ByteRange{0, 999}},
        {"BYTES=0-0", std::nullopt, 1000, ByteRange{0, 0}},
        {"bytes=0007-8", std::nullopt, 1000, ByteRange{7, 8}},
        {"bytes=1000-", std::nullopt, 1000, Unsatisfiable{}},
        {"bytes=1000-1001", std::nullopt, 1000, Unsatisfiable{}},
        {"bytes=99999999999999999999999-", std::nullopt, 1000, Unsatisfiable{}},
        {"bytes=-0", std::nullopt, 1000, Unsatisfiable{}},
        // An empty file has no range to give: whatever is asked, the empty body.
        {"bytes=0-", std::nullopt, 0, WholeBody{}},
        {"bytes=-5", std::nullopt, 0, WholeBody{}},
        {"bytes=5-10", std::nullopt, 0, WholeBody{}},
        // Not one satisfiable-looking range of bytes: ignored, the whole file follows.
        {"bytes=5-2", std::nullopt, 1000, WholeBody{}},
        {"bytes=0-1,5-6", std::nullopt, 1000, WholeBody{}},
        {"items=0-5", std::nullopt, 1000, WholeBody{}},
        {"bytes=a-", std::nullopt, 1000, WholeBody{}},
        {"bytes=", std::nullopt, 1000, WholeBody{}},
        {"bytes=-", std::nullopt, 1000, WholeBody{}},
        {"bytes 0-5", std::nullopt, 1000, WholeBody{}},
        // A resume of the same file gets its range; of a changed file, the whole file again.
        {"bytes=500-", tag, 1000, ByteRange{500, 999}},
        {"bytes=500-", "\"other\"", 1000, WholeBody{}},
        {"bytes=500-", "Wed, 21 Oct 2015 07:28:00 GMT", 1000, WholeBody{}},
    };
    for (const auto& c : cases) {
        const std::string* range = c.range ? &*c.range : nullptr;
        const std::string* ifRange = c.ifRange ? &*c.ifRange : nullptr;
        EXPECT_EQ(chooseRange(range, ifRange, c.size, tag), c.expected)
            << c.range.value_or("(none)") << " / " << c.ifRange.value_or("(none)") << " / " << c.size;
    }
}

// If-Match first, compared strongly; If-Unmodified-Since only without it, and only for an item
// with a modification time.
TEST(DownloadRoute, JudgesPreconditions) {
    const std::string tag = "\"1-3e8-5\"";
    const std::int64_t modified = 1445412480; // Wed, 21 Oct 2015 07:28:00 GMT
    const std::optional<std::string> none;
    struct Case {
        std::optional<std::string> ifMatch;
        std::optional<std::string> ifUnmodifiedSince;
        bool hasValidators; // a file has both; a folder's zip, a text and the page neither
        bool holds;
    };
    const Case cases[] = {
        {none, none, true, true},
        {none, none, false, true},
        {tag, none, true, true},
        {"\"old\"", none, true, false},
        {"\"old\", " + tag, none, true, true},
        {"\"old\"," + tag + " ,", none, true, true},
        {"*", none, true, true},
        {"*", none, false, true},
        {tag, none, false, false},
        // Strong comparison: a weak tag never matches, not even the same one.
        {"W/" + tag, none, true, false},
        // A list that cannot be read protects the resume: it names nothing.
        {"1-3e8-5", none, true, false},
        {tag.substr(0, 5), none, true, false},
        {tag + "x", none, true, false},
        {"*, " + tag, none, true, false},
        {"", none, true, false},
        // A date at or after the modification time holds, before it fails, in all three forms.
        {none, "Wed, 21 Oct 2015 07:28:00 GMT", true, true},
        {none, "Wed, 21 Oct 2015 07:28:01 GMT", true, true},
        {none, "Wed, 21 Oct 2015 07:27:59 GMT", true, false},
        {none, "Wednesday, 21-Oct-15 07:27:59 GMT", true, false},
        {none, "Wed Oct 21 07:27:59 2015", true, false},
        {none, "Wed Oct 21 07:28:00 2015", true, true},
        // An unreadable date, a list of dates, or an item without a date: no effect.
        {none, "yesterday", true, true},
        {none, "Wed, 21 Oct 2015 07:27:59 GMT, Wed, 21 Oct 2015 07:27:59 GMT", true, true},
        {none, "Thu, 21 Oct 2015 07:27:59 GMT", true, false}, // the day's name is not held against it
        {none, "Wed, 21 Oct 2015 07:27:59 GMT", false, true},
        // With If-Match present the date is not looked at, whichever way it points.
        {tag, "Wed, 21 Oct 2015 07:27:59 GMT", true, true},
        {"\"old\"", "Wed, 21 Oct 2015 07:28:00 GMT", true, false},
    };
    for (const auto& c : cases) {
        const std::string* ifMatch = c.ifMatch ? &*c.ifMatch : nullptr;
        const std::string* since = c.ifUnmodifiedSince ? &*c.ifUnmodifiedSince : nullptr;
        EXPECT_EQ(preconditionsHold(ifMatch, since,
                                    c.hasValidators ? std::optional<std::string_view>(tag) : std::nullopt,
                                    c.hasValidators ? std::optional(modified) : std::nullopt),
                  c.holds)
            << c.ifMatch.value_or("(none)") << " / " << c.ifUnmodifiedSince.value_or("(none)") << " / "
            << c.hasValidators;
    }
}

TEST(DownloadRoute, ContentDispositionCarriesTheExactNameAndNothingThatBreaksTheHead) {
    // The plain filename gets one underscore per character, not per byte: two for the six bytes of
    // 照片. The filename* form keeps the exact name as percent-encoded UTF-8, with the space as %20.
    EXPECT_EQ(contentDisposition("照片 1.jpg"),
              "attachment; filename=\"__ 1.jpg\"; filename*=UTF-8''%E7%85%A7%E7%89%87%201.jpg");
    // A quote or backslash would upset the quoted string, and a percent sign could be read as an
    // escape, so all three are replaced. The semicolon is harmless inside quotes and stays, but
    // filename* has no quotes and needs %3B.
    EXPECT_EQ(contentDisposition("a\"b\\c%d;e.txt"),
              "attachment; filename=\"a_b_c_d;e.txt\"; filename*=UTF-8''a%22b%5Cc%25d%3Be.txt");
    // A line break in a file name must not end the header line.
    std::string value = contentDisposition("line\r\nX-Injected: 1");
    EXPECT_EQ(value.find_first_of("\r\n"), std::string::npos) << value;
}

TEST(SharedItem, HumanSizes) {
    // Units step by 1000, with one decimal below 100 and none from there on, and a trailing .0 is
    // dropped. The edges test rounding: 99949 is 99.949 and gives 99.9, while 99950 gives 100.
    // 999500 would round to 1000 KB, so it must move up to 1 MB.
    const std::pair<std::int64_t, std::string> cases[] = {
        {0, "0 bytes"},     {999, "999 bytes"}, {1000, "1 KB"},         {1500, "1.5 KB"},
        {12345, "12.3 KB"}, {99949, "99.9 KB"}, {99950, "100 KB"},      {999499, "999 KB"},
        {999500, "1 MB"},   {2000000, "2 MB"},  {1234567890, "1.2 GB"}, {5000000000000, "5 TB"},
    };
    for (const auto& [bytes, text] : cases)
        EXPECT_EQ(humanSize(bytes, "bytes"), text) << bytes;
}

// Two sizes side by side never read the same unless they are.
TEST(SharedItem, TwoSizesThatDifferAreShownApart) {
    const struct {
        std::int64_t first, second;
        const char *shownFirst, *shownSecond;
    } rows[] = {
        {67'140'000, 67'108'864, "67.14 MB", "67.11 MB"},
        {65'536 + 8, 65'536, "65.544 KB", "65.536 KB"},
        {65'536, 65'500, "65.54 KB", "65.50 KB"},
        {4'294'967'296, 4'294'967'295, "4294967296 bytes", "4294967295 bytes"},
        {1'000'400, 999'600, "1000400 bytes", "999600 bytes"},
        {512'300'000, 511'900'000, "512.3 MB", "511.9 MB"},
        {3'200'000'000, 1'100'000'000, "3.2 GB", "1.1 GB"},
        {67'108'864, 67'108'864, "67.1 MB", "67.1 MB"},
        {999, 998, "999 bytes", "998 bytes"},
    };
    for (const auto& row : rows) {
        const auto [first, second] = humanSizes(row.first, row.second, "bytes");
        EXPECT_EQ(first, row.shownFirst) << row.first;
        EXPECT_EQ(second, row.shownSecond) << row.second;
    }
}

// Well-formed UTF-8 is kept byte for byte; anything else is read one byte per character, so the
// result is always UTF-8 and two different names never read the same.
// One walk sizes a folder for the page, the window and the terminal: regular files at every
// depth, links never followed, and nothing at all when the walk is stopped or cannot begin.
TEST(SharedItem, FolderSizeCountsRegularFilesBelowAndFollowsNoLink) {
    // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/quindle-size-XXXXXX";
    const std::filesystem::path root = mkdtemp(pattern);
    // The stream is closed when the statement ends, so the full size is on disk before any folder
    // is measured.
    auto write = [](const std::filesystem::path& path, std::size_t size) {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << std::string(size, 'x');
    };
    // Far larger than the files inside shared, so a walk that followed link.bin would miss the
    // expected 3 + 4 = 7 by a wide margin.
    write(root / "outside.bin", 100000);
    write(root / "shared" / "a.txt", 3);
    write(root / "shared" / "deep" / "er" / "b.txt", 4);
    std::filesystem::create_directories(root / "shared" / "empty");
    std::filesystem::create_symlink(root / "outside.bin", root / "shared" / "link.bin");
    // Points back at the folder's own parent: a walk that followed it would count outside.bin and
    // come round to shared again.
    std::filesystem::create_directory_symlink(root, root / "shared" / "up");

    const std::string shared = (root / "shared").string();
    EXPECT_EQ(folderSize(shared), 7);
    std::optional<SharedItem> item = describeItem(shared);
    ASSERT_TRUE(item);
    EXPECT_TRUE(item->sizeKnown);
    EXPECT_EQ(item->size, 7);
    // The stop is requested before the walk begins, so the answer must be no size at all, not 0 or
    // a partial sum.
    std::stop_source stopped;
    stopped.request_stop();
    EXPECT_EQ(folderSize(shared, stopped.get_token()), std::nullopt);
    EXPECT_EQ(folderSize((root / "missing").string()), std::nullopt);
    EXPECT_EQ(folderSize((root / "shared" / "up").string()), std::nullopt) << "a link to a folder";
    // remove_all deletes links themselves and does not go through them, so the link up to the root
    // does no harm.
    std::filesystem::remove_all(root);
}

TEST(SharedItem, ReadableNames) {
    // A name that is not UTF-8 is read byte by byte as Windows-1252. ED A0 80, for example,
    // becomes í, a no-break space (C2 A0 in UTF-8) and €.
    const std::pair<std::string, std::string> cases[] = {
        {"photo.jpg", "photo.jpg"},
        {"照片.jpg", "照片.jpg"},
        {"\xF0\x9F\x93\xB7", "\xF0\x9F\x93\xB7"}, // U+1F4F7, four bytes
        {"\xD5\xD5\xC6\xAC.jpg", "ÕÕÆ¬.jpg"},     // GBK
        {"caf\xE9", "café"},                      // Latin-1
        {"\x80\x81\x9F", "€\xC2\x81Ÿ"},           // Windows-1252, a hole kept as U+0081
        {"\xC0\xAF", "À¯"},                       // overlong '/'
        {"\xED\xA0\x80", "í\xC2\xA0€"},           // a surrogate
        {"\xF4\x90\x80\x80", "ô\xC2\x90€€"},      // past U+10FFFF
        {"\xE6\x95", "æ•"},                       // cut short
        {"\xC3\xA9\xFF", "Ã©ÿ"},                  // one bad byte makes the whole name bytes
    };
    for (const auto& [bytes, readable] : cases) {
        EXPECT_EQ(readableName(bytes), readable) << bytes;
        EXPECT_TRUE(isUtf8(readableName(bytes))) << bytes;
        // A name must come back unchanged exactly when it was UTF-8 already, so the table needs no
        // separate column for that.
        EXPECT_EQ(isUtf8(bytes), bytes == readable) << bytes;
    }
}

TEST(DownloadPage, ListsEveryItemAsALinkTheServerRoutesBack) {
    const std::vector<SharedItem> items = {
        {"/x/a&b <c>.txt", "a&b <c>.txt", false, 1500},
        {"/x/照片", "照片", true, 2000000},
        {"/x/100% \"real\".txt", "100% \"real\".txt", false, 0},
    };
    const std::string page = downloadPage(items);
    for (const char* text :
         {"<title>Quindle · 发到手机</title>", "QUINDLE / 局域网直传", "把文件，存到手机。",
          "点文件名即可下载。iPhone 下载的文件在「文件」App 的「下载」中。",
          "链接仅本次发送有效。局域网 HTTP 传输不加密，请在可信网络中使用。", ">a&amp;b &lt;c&gt;.txt<",
          ">照片.zip<", ">100% &quot;real&quot;.txt<", ">1.5 KB<", ">2 MB<", ">0 字节<"})
        EXPECT_NE(page.find(text), std::string::npos) << text;
    EXPECT_EQ(page.find("<c>"), std::string::npos);

    std::vector<std::string> names;
    for (const auto& item : items)
        names.push_back(downloadName(item));
    std::vector<std::size_t> routed;
    constexpr std::string_view attribute = "href=\"";
    // The list's links; the head's icon link is the page's own.
    for (std::size_t at = page.find(attribute, page.find("<ul>")); at != std::string::npos;
         at = page.find(attribute, at + 1)) {
        const std::size_t start = at + attribute.size();
        const std::string href = page.substr(start, page.find('"', start) - start);
        auto route = routeDownload(validated("GET", prefix + href), prefix, names);
        ASSERT_TRUE(std::holds_alternative<DownloadRoute>(route)) << href;
        routed.push_back(std::get<DownloadRoute>(route).index);
    }
    EXPECT_EQ(routed, (std::vector<std::size_t>{0, 1, 2}));
}

// A name that steers the direction of what follows it, or hides between letters, is shown with
// that character written out: U+202E before "evil_txt.exe" must not make it read as a text file.
TEST(DownloadPage, HiddenFormatCharactersInANameAreShownWrittenOut) {
    const std::vector<SharedItem> items = {
        {"/x/\u202Eevil_txt.exe", "\u202Eevil_txt.exe", false, 10},
        {"/x/pay\u200Bpal\u2066.pdf", "pay\u200Bpal\u2066.pdf", false, 10},
        {"/x/a<\u202Db>", "a<\u202Db>", true, 10},
    };
    const std::string page = downloadPage(items);
    for (const char* text :
         {">\\u{202e}evil_txt.exe<", ">pay\\u{200b}pal\\u{2066}.pdf<", ">a&lt;\\u{202d}b&gt;.zip<"})
        EXPECT_NE(page.find(text), std::string::npos) << text;
    for (const char* hidden : {"\u202E", "\u200B", "\u2066", "\u202D"})
        EXPECT_EQ(page.find(hidden), std::string::npos) << hidden;
}

TEST(SharedItem, ATextIsOfferedOnlyWhenItIsSomethingValidAndSmall) {
    // The limit counts bytes and is inclusive: this length passes and one byte more is too long.
    const std::string longest(limits::maxTextBytes, 'x');
    struct Case {
        const char* label;
        std::string text;
        TextProblem problem;
    };
    const Case cases[] = {
        {"words", "你好 👋 https://example.com\n", TextProblem::none},
        {"one character", "x", TextProblem::none},
        {"at the limit", longest, TextProblem::none},
        {"one byte past it", longest + "x", TextProblem::tooLong},
        {"nothing", "", TextProblem::empty},
        {"only blanks", " \t\r\n\n", TextProblem::empty},
        {"a Latin-1 byte", "caf\xE9", TextProblem::notUtf8},
        {"a cut sequence", "\xE4\xBD", TextProblem::notUtf8},
    };
    for (const Case& c : cases)
        EXPECT_EQ(checkText(c.text), c.problem) << c.label;

    // Size is counted in UTF-8 bytes: three characters of three bytes on each line and one line
    // break, 9 + 1 + 9 = 19. The number passed in appears in the download name.
    const SharedItem item = textItem("第一行\n第二行", 2);
    EXPECT_TRUE(item.isText);
    EXPECT_FALSE(item.isFolder);
    EXPECT_TRUE(item.path.empty());
    EXPECT_EQ(item.text, "第一行\n第二行");
    EXPECT_EQ(item.size, 19);
    EXPECT_EQ(downloadName(item), "文字2.txt");
}

// The texts reach the page's script as JSON that parses back to the exact bytes; nothing of a
// text is markup, and each text's own link routes to it.
TEST(DownloadPage, TextsTravelAsDataNeverAsMarkup) {
    const std::vector<std::string> texts = {
        "</script><script>alert(1)</script> & <b>bold</b>",
        "中文 😀 \x1B[31mred\x1B[0m\r\nhttps://example.com/a?b=1&c=<2>",
    };
    const std::vector<SharedItem> items = {
        textItem(texts[0], 1), {"/x/a.txt", "a.txt", false, 3}, textItem(texts[1], 2)};
    const std::string page = downloadPage(items);

    constexpr std::string_view open = "<script type=\"application/json\" id=\"values\">";
    const std::size_t start = page.find(open);
    ASSERT_NE(start, std::string::npos);
    const std::size_t end = page.find("</script>", start);
    ASSERT_NE(end, std::string::npos);
    const std::string data = page.substr(start + open.size(), end - start - open.size());
    EXPECT_EQ(nlohmann::json::parse(data).at("texts"), nlohmann::json(texts));
    for (const char* markup : {"<script>alert", "<b>", "<2>", "\x1B"})
        EXPECT_EQ(page.find(markup), std::string::npos) << markup;
    EXPECT_EQ(page.find("<script type=\"application/json\"", end), std::string::npos);

    // One box with its copy button per text, and the file as before.
    std::size_t boxes = 0;
    for (std::size_t at = page.find("<pre class=\"words\""); at != std::string::npos;
         at = page.find("<pre class=\"words\"", at + 1))
        ++boxes;
    EXPECT_EQ(boxes, texts.size());
    EXPECT_NE(page.find(">复制</button>"), std::string::npos);
    EXPECT_NE(page.find(">a.txt<"), std::string::npos);

    std::vector<std::string> names;
    for (const auto& item : items)
        names.push_back(downloadName(item));
    for (std::size_t index : {0, 2}) {
        const std::string href = "files/" + std::to_string(index) + "/" + percentEncode(names[index], "-._~");
        EXPECT_NE(page.find("href=\"" + href + "\""), std::string::npos) << href;
        auto route = routeDownload(validated("GET", prefix + href), prefix, names);
        ASSERT_TRUE(std::holds_alternative<DownloadRoute>(route)) << href;
        EXPECT_EQ(std::get<DownloadRoute>(route).index, index);
    }
    // A page of files alone carries no script.
    EXPECT_EQ(downloadPage({&items[1], 1}).find("<script"), std::string::npos);
}
