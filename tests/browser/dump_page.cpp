// Writes the upload page to standard output, byte for byte, so the browser
// tests can serve exactly what the server sends.
#include "upload/UploadPage.h"

#include <cstdio>

int main() {
    const std::string& page = quindle::uploadPage();
    bool written = std::fwrite(page.data(), 1, page.size(), stdout) == page.size();
    return written && std::fflush(stdout) == 0 ? 0 : 1;
}
