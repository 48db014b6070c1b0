#include "platform/storage/line_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace rl {

namespace {
struct FileDescriptor {
    int fd;
    ~FileDescriptor() {
        if (fd >= 0) ::close(fd);
    }
};

std::string TooLarge(const std::string& named) {
    return named + " is larger than " + std::to_string(LineFile::kMaxBytes >> 20) + " MiB, the most the game reads";
}
}  // namespace

bool LineFile::ForEachLine(const std::string& path, const std::string& named, const LineFn& each, std::string& error) {
    // Opened without blocking, so that a pipe with no writer cannot hold the game, and the kind
    // of file is checked on what was opened rather than on the name, which may change meanwhile.
    FileDescriptor file{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK)};
    struct stat st {};
    if (file.fd < 0 || ::fstat(file.fd, &st) != 0) {
        error = "cannot read " + named + " (" + std::strerror(errno) + ")";
        return false;
    }
    if (S_ISDIR(st.st_mode)) {
        error = named + " is a folder, not a file";
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        error = named + " is not a regular file (a device or a pipe may never end); give a file";
        return false;
    }
    if (st.st_size > 0 && static_cast<unsigned long long>(st.st_size) > kMaxBytes) {
        error = TooLarge(named);
        return false;
    }

    constexpr size_t kChunk = size_t{64} << 10;
    const std::unique_ptr<char[]> chunk(new char[kChunk]);
    std::string pending;  // a line split across chunks
    size_t total = 0;
    int lineNo = 0;
    auto tooLong = [&] {
        error = named + " line " + std::to_string(lineNo + 1) + " is longer than " + std::to_string(kMaxLineBytes) +
                " bytes; no command is that long";
        return false;
    };
    for (;;) {
        const ssize_t n = ::read(file.fd, chunk.get(), kChunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = "cannot read " + named + " (" + std::strerror(errno) + ")";
            return false;
        }
        if (n == 0) break;
        // The size was checked up front, but a file can grow while it is read, and some
        // (those under /proc) report no size at all.
        total += static_cast<size_t>(n);
        if (total > kMaxBytes) {
            error = TooLarge(named);
            return false;
        }
        const char* p = chunk.get();
        const char* const end = p + n;
        while (p < end) {
            const char* nl = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
            const char* stop = nl ? nl : end;
            const size_t len = static_cast<size_t>(stop - p);
            if (pending.size() + len > kMaxLineBytes) return tooLong();
            if (!nl) {
                pending.append(p, len);
                break;
            }
            ++lineNo;
            if (pending.empty()) {
                if (!each(std::string_view(p, len), lineNo)) return false;
            } else {
                pending.append(p, len);
                if (!each(pending, lineNo)) return false;
                pending.clear();
            }
            p = nl + 1;
        }
    }
    if (!pending.empty() && !each(pending, ++lineNo)) return false;
    return true;
}

}  // namespace rl
