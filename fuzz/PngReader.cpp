// Fuzzes the PNG decoder: any bytes either decode to a picture whose pixel
// buffer matches its size, or are refused; nothing reads or writes outside.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/PngImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The decoder reads files: hand it the input as an anonymous in-memory one.
    const int fd = memfd_create("png", 0);
    if (fd < 0)
        std::abort();
    if (write(fd, data, size) != static_cast<ssize_t>(size))
        std::abort();
    const auto image = decodePNG("/proc/self/fd/" + std::to_string(fd));
    close(fd);
    if (image) {
        if (image->channels != 3 && image->channels != 4)
            std::abort();
        if (image->rowBytes % 4 != 0 || image->rowBytes < size_t(image->width) * size_t(image->channels))
            std::abort();
        if (image->pixels.size() != image->rowBytes * size_t(image->height))
            std::abort();
    }
    return 0;
}
