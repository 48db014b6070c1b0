#pragma once
// Runs the real game binary in its own process, as a player or CI starts it, and collects
// what it printed (stdout and stderr) and its exit status.
#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace rl::test {

// Single-quoted for the shell.
inline std::string Quoted(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

struct Result {
    int status = -1;
    std::string out;  // stdout and stderr
};

// `env` is a list of NAME=value words put before the command.
inline Result RunGameWith(const std::string& env, const std::string& args) {
    const std::string cmd = env + " ALSOFT_DRIVERS=null SDL_VIDEODRIVER=offscreen " + Quoted(ROADLOOM_EXE) + " " + args + " 2>&1";
    Result r;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[4096];
        for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) r.out.append(buf, n);
        const int status = pclose(p);
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    return r;
}

}  // namespace rl::test
