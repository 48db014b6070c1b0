/*
 * Funnels messages into Write, which copies each one into the whole chain of live captures, then
 * prints it to stderr if it reaches the console level.
 */
#include "platform/core/log.h"

#include <cstdio>

namespace rl {

namespace {
LogCapture* g_capture = nullptr;
LogLevel g_consoleLevel = LogLevel::Info;
}  // namespace

void Log::Info(std::string_view m) { Write(LogLevel::Info, m); }
void Log::Warning(std::string_view m) { Write(LogLevel::Warning, m); }
void Log::Error(std::string_view m) { Write(LogLevel::Error, m); }
void Log::SetConsoleLevel(LogLevel level) { g_consoleLevel = level; }

void Log::Write(LogLevel level, std::string_view message) {
    for (LogCapture* c = g_capture; c; c = c->previous_) c->entries_.push_back({level, std::string(message)});
    if (level < g_consoleLevel) return;
    const char* tag = level == LogLevel::Info ? "info" : level == LogLevel::Warning ? "warning" : "error";
    // The explicit length bounds the print, because a string_view need not end in a null
    // character.
    std::fprintf(stderr, "[%s] %.*s\n", tag, static_cast<int>(message.size()), message.data());
}

// Captures nest as a stack linked through previous_, so they must be destroyed in reverse order of
// construction; otherwise g_capture ends up pointing at a dead one.
LogCapture::LogCapture() : previous_(g_capture) { g_capture = this; }
LogCapture::~LogCapture() { g_capture = previous_; }

bool LogCapture::Contains(LogLevel level, std::string_view fragment) const {
    for (auto& e : entries_)
        if (e.level == level && e.message.find(fragment) != std::string::npos) return true;
    return false;
}

int LogCapture::Count(LogLevel level) const {
    int n = 0;
    for (auto& e : entries_) n += e.level == level;
    return n;
}

}  // namespace rl
