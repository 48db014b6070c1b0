/*
 * Whole-file reads and writes, plus the choice of the folder that holds the player's data. The
 * folder's path sits in one static string, filled by a setter or by the first call that asks for
 * it, and InData builds paths on it. A durable save runs in a fixed order: write a temporary file,
 * flush it, rename it over the target, flush the folder. Damaged or obstructing files are set
 * aside under numbered names, and the numbering, listing and pruning of those all rest on one
 * directory scan.
 */
#include "platform/storage/files.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "platform/core/log.h"
#ifdef __EMSCRIPTEN__
#include "platform/device/web_page.h"
#endif

namespace rl {

namespace fs = std::filesystem;

namespace {
// An empty string means no folder has been chosen yet; PersistentDataPath tests for that.
std::string& DataDir() {
    static std::string dir;
    return dir;
}

// A folder that already exists is no error. A failure is only logged, so the path stays in use and
// later writes report their own errors.
void EnsureDir(const std::string& dir) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) Log::Warning("Could not create the data folder " + dir + ": " + ec.message());
}
}  // namespace

const std::string& Files::PersistentDataPath() {
    // This is a reference to the static itself, so the SetPersistentDataPath calls below change
    // what is returned here.
    std::string& dir = DataDir();
    if (!dir.empty()) return dir;
    // A variable set to nothing counts as unset.
    if (const char* env = std::getenv("ROADLOOM_DATA_DIR"); env && *env) {
        SetPersistentDataPath(env);
        return dir;
    }
    if (char* pref = SDL_GetPrefPath("Roadloom", "Roadloom")) {
        std::string p = pref;
        SDL_free(pref);
        // SDL ends the path with a separator; dropping it gives the same form as a path set by
        // hand.
        if (!p.empty() && p.back() == '/') p.pop_back();
        SetPersistentDataPath(p);
        return dir;
    }
    SetPersistentDataPath((fs::temp_directory_path() / "roadloom").string());
    return dir;
}

void Files::SetPersistentDataPath(const std::string& d) {
    DataDir() = d;
    EnsureDir(d);
}

// The stored path is assigned last, after each check has passed, so a refused folder leaves the
// current one in use.
bool Files::TrySetPersistentDataPath(const std::string& d, std::string& error) {
    std::error_code ec;
    fs::create_directories(d, ec);
    if (ec) {
        error = "cannot make the folder (" + ec.message() + ")";
        return false;
    }
    if (!fs::is_directory(d, ec)) {
        error = "it is not a folder";
        return false;
    }
    // Creating or renaming an entry in a folder needs both write and search permission on it.
    if (::access(d.c_str(), W_OK | X_OK) != 0) {
        error = std::string("cannot write into the folder (") + std::strerror(errno) + ")";
        return false;
    }
    DataDir() = d;
    return true;
}

std::string Files::InData(const std::string& fileName) { return (fs::path(PersistentDataPath()) / fileName).string(); }

bool Files::Exists(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

// The text is assigned to out only after the read succeeded, so a failure leaves the caller's
// string alone. An empty file succeeds with empty text.
bool Files::ReadAllText(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    if (in.bad()) return false;
    out = ss.str();
    return true;
}

bool Files::ReadAsset(const std::string& path, std::string& out) {
    SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
    if (!rw) return false;
    std::string text;
    char chunk[16384];
    // SDL2 reports the end of a stream and a failed read (a folder, a bad disk) both as
    // zero bytes; only a failure sets the error text.
    SDL_ClearError();
    size_t n;
    while ((n = SDL_RWread(rw, chunk, 1, sizeof chunk)) > 0) text.append(chunk, n);
    // Checked before the close, which could set an error text of its own.
    bool ok = *SDL_GetError() == '\0';
    SDL_RWclose(rw);
    if (ok) out = std::move(text);
    return ok;
}

// Truncates the file in place, so an interrupted write can leave it cut short; WriteAllTextAtomic
// avoids that.
bool Files::WriteAllText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.flush();
    return static_cast<bool>(out);
}

namespace {
// Writes the whole text and waits until it is on the storage: without that, a power
// cut soon after the rename can leave the new name pointing at an empty file. On
// failure `why` names the step and the system's reason.
bool WriteDurably(const std::string& path, const std::string& text, std::string& why) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        why = std::string("cannot be opened for writing: ") + std::strerror(errno);
        return false;
    }
    const char* p = text.data();
    size_t left = text.size();
    bool ok = true;
    // A write may take only part of the text: with 10000 bytes left and 4096 accepted, p moves on
    // by 4096 and 5904 remain. A call interrupted by a signal is repeated, and zero bytes written
    // counts as failure so the loop cannot spin.
    while (ok && left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) {
            p += n;
            left -= static_cast<size_t>(n);
        } else {
            why = std::string("cannot be written: ") + (n < 0 ? std::strerror(errno) : "no space was written");
        }
    }
    if (ok && ::fsync(fd) != 0) {
        ok = false;
        why = std::string("cannot be flushed to the storage: ") + std::strerror(errno);
    }
    // The descriptor is closed even after a failure, but only a first failure sets why, so the
    // earlier reason is kept.
    if (::close(fd) != 0 && ok) {
        ok = false;
        why = std::string("cannot be closed: ") + std::strerror(errno);
    }
    return ok;
}

void SyncFolderOf(const std::string& path) {
#ifdef __EMSCRIPTEN__
    // In a page the folder lives in memory until it is written back to the browser's storage
    // (asynchronously, from the folder as it is now: the rename is done).
    WebPage::PersistDataFolder();
#endif
    // A bare name such as "a.json" has no parent part; its folder is the current one.
    std::string dir = fs::path(path).parent_path().string();
    int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);  // makes the rename itself survive a power cut
    ::close(fd);
}

struct CorruptCopy {
    long number;
    std::string path;
};

// "<name>.corrupt-N" beside path, N a plain decimal number, sorted by N.
std::vector<CorruptCopy> ListCorruptCopies(const std::string& path) {
    std::vector<CorruptCopy> copies;
    const fs::path p(path);
    const std::string prefix = p.filename().string() + ".corrupt-";
    const fs::path dir = p.has_parent_path() ? p.parent_path() : fs::path(".");
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
        const std::string digits = name.substr(prefix.size());
        // For "a.json.corrupt-12" the digits are "12"; "012" and "1x" are skipped. At most nine
        // digits keeps std::stol within even a 32-bit long, and the length test above ensures
        // there is a first digit to look at.
        if (digits.size() > 9 || digits[0] == '0' || digits.find_first_not_of("0123456789") != std::string::npos) continue;
        copies.push_back({std::stol(digits), it->path().string()});
    }
    // Sorted by value, since directory order is unspecified and as text "10" would come before
    // "9".
    std::sort(copies.begin(), copies.end(), [](const CorruptCopy& a, const CorruptCopy& b) { return a.number < b.number; });
    return copies;
}

// One past the highest number, not the first gap: with copies 3 and 7 the next is 8. A higher
// number therefore means a newer copy, which pruning relies on.
std::string NextCorruptName(const std::string& path) {
    const auto copies = ListCorruptCopies(path);
    return path + ".corrupt-" + std::to_string(copies.empty() ? 1 : copies.back().number + 1);
}

// Only files: a folder that was moved aside holds someone's contents, not a copy of ours.
void PruneCorruptCopies(const std::string& path) {
    auto copies = ListCorruptCopies(path);
    int files = 0;
    // Walks from the newest to the oldest and counts only regular files. With files 1 to 6 and a
    // limit of 5, copies 6 to 2 stay and 1 is removed. symlink_status does not follow links, so a
    // link is passed over as a folder is.
    for (auto it = copies.rbegin(); it != copies.rend(); ++it) {
        std::error_code ec;
        if (!fs::is_regular_file(fs::symlink_status(it->path, ec))) continue;
        if (++files <= Files::kKeptCorruptCopies) continue;
        fs::remove(it->path, ec);
        if (ec) Log::Warning("Could not delete the old copy " + it->path + ": " + ec.message());
    }
}
}  // namespace

// The temporary file lies in the same folder as the target, so the rename stays within one file
// system and swaps the name in one step. Until then the old contents remain at path, and both
// failure branches leave them there.
bool Files::WriteAllTextAtomic(const std::string& path, const std::string& text, std::string* error) {
    std::string tmp = path + ".tmp";
    std::error_code ec;
    std::string why;
    if (!WriteDurably(tmp, text, why)) {
        Log::Warning("Could not write " + tmp + ": " + why);
        if (error) *error = "'" + tmp + "' " + why;
        // Only a file of ours: a folder in its place is not ours to delete.
        if (fs::is_regular_file(fs::symlink_status(tmp, ec))) fs::remove(tmp, ec);
        return false;
    }
    fs::rename(tmp, path, ec);
    if (ec) {
        Log::Warning("Could not replace " + path + ": " + ec.message());
        if (error) *error = "'" + path + "' cannot be replaced: " + ec.message();
        std::error_code ignored;
        fs::remove(tmp, ignored);
        return false;
    }
    SyncFolderOf(path);
    return true;
}

bool Files::Copy(const std::string& from, const std::string& to, bool overwrite) {
    std::error_code ec;
    fs::copy_file(from, to, overwrite ? fs::copy_options::overwrite_existing : fs::copy_options::none, ec);
    return !ec;
}

// Also false when there was nothing at path to remove.
bool Files::Delete(const std::string& path) {
    std::error_code ec;
    return fs::remove(path, ec) && !ec;
}

bool Files::Move(const std::string& from, const std::string& to) {
    std::error_code ec;
    fs::rename(from, to, ec);
    return !ec;
}

std::vector<std::string> Files::CorruptCopies(const std::string& path) {
    std::vector<std::string> paths;
    for (auto& c : ListCorruptCopies(path)) paths.push_back(std::move(c.path));
    return paths;
}

// The original stays at path. Pruning waits until the new copy exists, so a failed copy costs no
// older one.
std::string Files::PreserveCorrupt(const std::string& path) {
    const std::string target = NextCorruptName(path);
    if (!Copy(path, target, false)) return {};
    PruneCorruptCopies(path);
    return target;
}

std::string Files::MoveAside(const std::string& path, std::string* error) {
    const std::string target = NextCorruptName(path);
    std::error_code ec;
    // A rename would silently replace a file already at the target, so the name is checked first;
    // symlink_status also sees a link that points nowhere.
    if (fs::exists(fs::symlink_status(target, ec))) {
        if (error) *error = "'" + target + "' is in the way";
        return {};
    }
    fs::rename(path, target, ec);
    if (ec) {
        if (error) *error = ec.message();
        return {};
    }
    PruneCorruptCopies(path);
    return target;
}

}  // namespace rl
