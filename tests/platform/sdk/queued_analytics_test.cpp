#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "platform/core/log.h"
#include "platform/sdk/queued_analytics.h"

namespace rl::test {
namespace {

namespace fs = std::filesystem;

// A collector on 127.0.0.1 that keeps events by id. While down it drops every connection;
// while up it still misbehaves in turn: drops the connection, answers 500, stores only
// part of a batch, loses its reply after storing, answers garbage, claims more than it
// was sent, sends a reply far too long, or a negative count.
class FlakyCollector {
public:
    FlakyCollector() {
        listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        ::setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        EXPECT_EQ(::bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        EXPECT_EQ(::listen(listen_, 16), 0);
        socklen_t len = sizeof addr;
        ::getsockname(listen_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    ~FlakyCollector() {
        stop_ = true;
        thread_.join();
        ::close(listen_);
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/collect"; }
    void SetUp(bool up) { up_ = up; }
    // How many times each id was stored; a collector that dedupes keeps the first.
    std::map<std::string, int> Stored() {
        std::lock_guard<std::mutex> lock(mutex_);
        return stored_;
    }
    int requests() const { return requests_; }

private:
    void Serve() {
        while (!stop_) {
            pollfd p{listen_, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            const int c = ::accept(listen_, nullptr, nullptr);
            if (c < 0) continue;
            Handle(c);
            ::close(c);
        }
    }
    void Handle(int c) {
        if (!up_) return;  // down: the connection is dropped
        std::string in;
        char buf[4096];
        size_t headerEnd = std::string::npos, length = 0;
        while (true) {
            pollfd p{c, POLLIN, 0};
            if (::poll(&p, 1, 2000) <= 0) return;
            const ssize_t n = ::recv(c, buf, sizeof buf, 0);
            if (n <= 0) return;
            in.append(buf, size_t(n));
            if (headerEnd == std::string::npos && (headerEnd = in.find("\r\n\r\n")) != std::string::npos) {
                const size_t at = in.find("Content-Length: ");
                if (at != std::string::npos) length = std::stoul(in.substr(at + 16));
            }
            if (headerEnd != std::string::npos && in.size() >= headerEnd + 4 + length) break;
        }
        const auto body = nlohmann::json::parse(in.substr(headerEnd + 4, length), nullptr, false);
        if (!body.is_object() || !body["events"].is_array()) return Reply(c, 400, "{}");
        const auto& events = body["events"];
        const int n = int(events.size());
        auto store = [&](int k) {
            std::lock_guard<std::mutex> lock(mutex_);
            for (int i = 0; i < k; ++i) ++stored_[events[size_t(i)]["id"].get<std::string>()];
        };
        switch (requests_++ % 9) {
            case 0: return;  // dropped
            case 1: return Reply(c, 500, "{\"error\":\"busy\"}");
            case 2: store(n); return Reply(c, 200, "{\"accepted\":" + std::to_string(n) + "}");
            case 3: store(n / 2); return Reply(c, 200, "{\"accepted\":" + std::to_string(n / 2) + "}");
            case 4: store(n); return;  // stored, but the reply is lost
            case 5: return Reply(c, 200, "<html>not json</html>");
            case 6: store(n); return Reply(c, 200, "{\"accepted\":99999}");
            case 7: return Reply(c, 200, std::string(100 * 1024, ' ') + "{\"accepted\":" + std::to_string(n) + "}");
            case 8: return Reply(c, 200, "{\"accepted\":-3}");
        }
    }
    static void Reply(int c, int status, const std::string& body) {
        const std::string out = "HTTP/1.1 " + std::to_string(status) + " X\r\nContent-Type: application/json\r\n" +
                                "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
        size_t sent = 0;
        while (sent < out.size()) {
            const ssize_t n = ::send(c, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return;
            sent += size_t(n);
        }
    }

    int listen_ = -1;
    int port_ = 0;
    std::thread thread_;
    std::atomic<bool> stop_{false}, up_{false};
    std::atomic<int> requests_{0};
    std::mutex mutex_;
    std::map<std::string, int> stored_;
};

AnalyticsOptions Quick(const std::string& queue, const std::string& url) {
    AnalyticsOptions o;
    o.queuePath = queue;
    o.collectorUrl = url;
    o.batchSize = 7;
    o.readWindowBytes = 1024;  // a few lines per read; one test line is longer than that
    o.minBackoffSeconds = 0.01f;
    o.maxBackoffSeconds = 0.05f;
    o.requestTimeoutSeconds = 3.0f;
    o.idlePollSeconds = 0.05f;
    o.batchDelaySeconds = 0.01f;
    return o;
}

std::string FreshQueue(const char* name) {
    const fs::path dir = fs::temp_directory_path() / "analytics-queue-test";
    fs::create_directories(dir);
    const fs::path q = dir / name;
    for (const char* suffix : {"", ".sending", ".sent", ".sent.tmp", ".tmp"}) fs::remove(q.string() + suffix);
    return q.string();
}

// The ids in a queue file (and its companion being sent), in order.
std::vector<std::string> IdsIn(const std::string& path) {
    std::vector<std::string> ids;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        const auto j = nlohmann::json::parse(line, nullptr, false);
        if (j.is_object()) ids.push_back(j["id"].get<std::string>());
    }
    return ids;
}

// Waits on real time for the worker; the bound only stops a broken build from hanging.
template <class F>
bool WaitFor(F done, double seconds = 60.0) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
}

bool Drained(const std::string& queue) {
    return !fs::exists(queue + ".sending") && !fs::exists(queue + ".sent") &&
           (!fs::exists(queue) || fs::file_size(queue) == 0);
}

TEST(QueuedAnalyticsTest, EventsWrittenWhileTheCollectorIsDownArriveOnceWhenItIsBack) {
    FlakyCollector collector;
    const std::string queue = FreshQueue("down-then-up.jsonl");
    QueuedAnalytics analytics(Quick(queue, collector.url()));
    analytics.Initialize();
    analytics.SetCustomDimension01("High");
    for (int i = 0; i < 39; ++i) analytics.DesignEvent("Test:Down", double(i));
    analytics.DesignEvent("Test:Long:" + std::string(5000, 'L'));
    // The worker may have moved part of the queue aside already; it cannot send it.
    std::set<std::string> written;
    for (const std::string& id : IdsIn(queue)) written.insert(id);
    for (const std::string& id : IdsIn(queue + ".sending")) written.insert(id);
    ASSERT_EQ(written.size(), 40u);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_TRUE(collector.Stored().empty());
    EXPECT_EQ(analytics.uploaded(), 0);

    collector.SetUp(true);
    for (int i = 0; i < 23; ++i)
        analytics.ResourceEvent(ResourceFlow::Source, "Coins", 3.0f, "Gameplay",
                                "Race \"quoted\" " + std::string(size_t(i) * 20, 'x'));
    ASSERT_TRUE(WaitFor([&] { return collector.Stored().size() == 63u && Drained(queue); }))
        << collector.Stored().size() << " stored after " << collector.requests() << " requests";
    const auto stored = collector.Stored();
    for (const std::string& id : written) EXPECT_EQ(stored.count(id), 1u) << id;
    // Every behaviour of the collector was met along the way.
    EXPECT_GE(collector.requests(), 9);
}

TEST(QueuedAnalyticsTest, AGameKilledBeforeUploadingSendsItsEventsOnTheNextStart) {
    // The first game's collector is down: a port that is bound but not listening refuses it.
    // The collector's thread starts only after the fork. A thread running at the fork may
    // hold a lock the child then waits on for ever (the sanitizer's allocator has no fork
    // handler: half the sanitized runs hung in the child's first allocation).
    const int refusing = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(refusing, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    socklen_t len = sizeof addr;
    ::getsockname(refusing, reinterpret_cast<sockaddr*>(&addr), &len);
    const std::string downUrl = "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/collect";
    const std::string queue = FreshQueue("killed.jsonl");
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        QueuedAnalytics analytics(Quick(queue, downUrl));
        analytics.Initialize();
        for (int i = 0; i < 25; ++i) analytics.ProgressionEvent(ProgressionStatus::Start, "Race");
        [[maybe_unused]] ssize_t w = ::write(ready[1], "k", 1);
        while (true) ::pause();
    }
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    ::close(ready[0]);
    ::close(ready[1]);
    ::close(refusing);

    std::vector<std::string> left = IdsIn(queue);
    for (const std::string& id : IdsIn(queue + ".sending")) left.push_back(id);
    ASSERT_EQ(left.size(), 25u);
    // As if the kill had also cut a line in half.
    std::ofstream(queue, std::ios::app) << "{\"id\":\"cut-in-ha";

    FlakyCollector collector;
    collector.SetUp(true);
    QueuedAnalytics next(Quick(queue, collector.url()));
    next.Initialize();
    next.DesignEvent("Test:NextStart");
    ASSERT_TRUE(WaitFor([&] { return collector.Stored().size() == 26u && Drained(queue); }))
        << collector.Stored().size() << " stored";
    const auto stored = collector.Stored();
    for (const std::string& id : left) EXPECT_EQ(stored.count(id), 1u) << id;
    EXPECT_EQ(stored.count("cut-in-ha"), 0u);
}

// The queue stops at its bound: whole lines go, the oldest first, the newest stay in
// order, and the log says what went. Without a collector that is housekeeping (info);
// with one that cannot be reached, it loses events the collector never saw (warning).
TEST(QueuedAnalyticsTest, AFullQueueDropsItsOldestEventsAndSaysSo) {
    struct Case {
        const char* why;
        bool collector;
        LogLevel level;
    };
    const Case cases[] = {{"no collector", false, LogLevel::Info}, {"collector down", true, LogLevel::Warning}};
    for (const Case& c : cases) {
        FlakyCollector down;
        const std::string queue = FreshQueue("bounded.jsonl");
        // A queue a build without the bound left behind, far past it.
        {
            std::ofstream old(queue);
            for (int i = 0; i < 100; ++i) old << "{\"id\":\"old-" << i << "\",\"time\":\"2024-01-01T00:00:00Z\"}\n";
        }
        AnalyticsOptions o = Quick(queue, c.collector ? down.url() : "");
        o.maxQueueBytes = 2048;
        LogCapture log;
        QueuedAnalytics analytics(o);
        analytics.Initialize();
        // Nothing is moved aside for sending during the test: the bound is the queue's.
        analytics.Stop();
        EXPECT_LE(fs::file_size(queue), 2048u * 3 / 4) << c.why << ": cut at the start";
        for (int i = 0; i < 300; ++i) analytics.DesignEvent("Test:Bound:" + std::to_string(i), double(i));

        EXPECT_LE(fs::file_size(queue), 2048u) << c.why;
        // Every line whole, the newest kept in the order written, ending with the last.
        std::vector<std::string> events;
        std::ifstream in(queue);
        for (std::string line; std::getline(in, line);) {
            const auto j = nlohmann::json::parse(line, nullptr, false);
            ASSERT_TRUE(j.is_object()) << c.why << ": " << line;
            events.push_back(j["event"].get<std::string>());
        }
        ASSERT_FALSE(events.empty()) << c.why;
        EXPECT_EQ(events.back(), "Test:Bound:299") << c.why;
        const int first = std::stoi(events.front().substr(std::string("Test:Bound:").size()));
        for (size_t i = 0; i < events.size(); ++i)
            EXPECT_EQ(events[i], "Test:Bound:" + std::to_string(first + int(i))) << c.why;
        EXPECT_EQ(analytics.written(), 300) << c.why;
        EXPECT_EQ(analytics.dropped() + int64_t(events.size()), 300 + 100) << c.why << ": each one kept or counted";
        EXPECT_TRUE(log.Contains(c.level, "oldest events")) << c.why;
        EXPECT_TRUE(log.Contains(c.level, "written 2024-01-01T00:00:00Z to 2024-01-01T00:00:00Z")) << c.why;
    }
}

TEST(QueuedAnalyticsTest, WithoutACollectorEventsOnlyQueueAndBadUrlsAreRefused) {
    const std::string queue = FreshQueue("offline.jsonl");
    for (const char* url : {"", "file:///etc/passwd", "ftp://host/x", "http://host/a b", "gopher://x"}) {
        QueuedAnalytics analytics(Quick(queue, url));
        analytics.DesignEvent("Dropped:BeforeInitialize");
        analytics.Initialize();
        analytics.AdEvent(AdAction::FailedShow, AdKind::RewardedVideo, "house", "revive", AdError::NoFill);
        analytics.Stop();
    }
    std::ifstream in(queue);
    int lines = 0;
    for (std::string line; std::getline(in, line); ++lines) {
        const auto j = nlohmann::json::parse(line);
        EXPECT_EQ(j["kind"], "ad");
        EXPECT_EQ(j["error"], "NoFill");
        EXPECT_EQ(j["placement"], "revive");
    }
    EXPECT_EQ(lines, 5);
    EXPECT_FALSE(fs::exists(queue + ".sending"));
    EXPECT_TRUE(AnalyticsOptions::ValidUrl("https://collector.example/v1"));
    EXPECT_FALSE(AnalyticsOptions::ValidUrl("http://x/\n"));
}

}  // namespace
}  // namespace rl::test
