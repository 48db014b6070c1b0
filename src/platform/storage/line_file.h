#pragma once
// Text files the player names on the command line (input scripts, recordings), read line
// by line in bounded memory. Only a regular file is read: a device such as /dev/zero or a
// pipe may never end. The file may hold at most kMaxBytes, and a line at most
// kMaxLineBytes; anything larger is refused before it is held in memory.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace rl {

class LineFile {
public:
    static constexpr size_t kMaxBytes = size_t{64} << 20;  // 64 MiB: hours of recorded play
    static constexpr size_t kMaxLineBytes = 4096;          // the longest command is a run summary

    // Calls `each` with every line (split at '\n', without it) and its number from 1, until
    // it returns false; a last line without '\n' counts. False when `each` stopped (`error`
    // is then left as `each` left it), or with `error` set when the file is not a regular
    // file, cannot be read, is too large or has a line too long. `named` begins those
    // messages: the kind of file and its quoted path, e.g. input script "steer.txt".
    using LineFn = std::function<bool(std::string_view line, int lineNo)>;
    static bool ForEachLine(const std::string& path, const std::string& named, const LineFn& each, std::string& error);
};

}  // namespace rl
