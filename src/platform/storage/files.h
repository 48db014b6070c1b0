#pragma once
// The app's persistent data folder and whole-file operations in it.
#include <string>
#include <vector>

namespace rl {

class Files {
public:
    // The per-user data folder: --data-dir, else $ROADLOOM_DATA_DIR, else SDL's preference path.
    static const std::string& PersistentDataPath();
    static void SetPersistentDataPath(const std::string& dir);  // also creates it
    // As SetPersistentDataPath, for a folder the player chose: false with the reason, and the
    // data folder left as it was, when the folder cannot be made or written into.
    static bool TrySetPersistentDataPath(const std::string& dir, std::string& error);
    static std::string InData(const std::string& fileName);     // PersistentDataPath()/fileName

    static bool Exists(const std::string& path);
    static bool ReadAllText(const std::string& path, std::string& out);
    // Reads a whole asset through SDL's file streams: a file path on a desktop, a path
    // inside the package's assets on Android. False when it cannot be opened or read.
    static bool ReadAsset(const std::string& path, std::string& out);
    // Writes to path.tmp and renames it over path, so a crash never leaves half a file.
    // On failure, `error` (when given) says which step failed and why.
    static bool WriteAllTextAtomic(const std::string& path, const std::string& text, std::string* error = nullptr);
    static bool WriteAllText(const std::string& path, const std::string& text);
    static bool Copy(const std::string& from, const std::string& to, bool overwrite = true);
    static bool Delete(const std::string& path);
    static bool Move(const std::string& from, const std::string& to);
    // Keeps an unreadable file beside itself ("name.corrupt-N") before anything replaces it.
    // N counts up from the newest copy; of the copies that are files only the newest
    // kKeptCorruptCopies stay (folders moved aside are never deleted). Returns the copy's
    // path, or empty when no copy could be made.
    static std::string PreserveCorrupt(const std::string& path);
    // Moves whatever is at path (a folder in the way of a file, say) to the next
    // "name.corrupt-N", contents and all. Returns the new path, or empty with `error` set.
    static std::string MoveAside(const std::string& path, std::string* error = nullptr);
    // The "name.corrupt-N" entries beside path, oldest (lowest N) first.
    static std::vector<std::string> CorruptCopies(const std::string& path);
    static constexpr int kKeptCorruptCopies = 5;
};

}  // namespace rl
