// Another program on the link that answers slowly, at the other end of a real
// socket: a thread of its own (plain POSIX calls, no Qt, so it goes on
// whatever the program's event loop does) listens on the socket of its name
// in the link folder and answers every request it reads with a Reply (an
// Advise with `itemText`), after `frameDelay`, one byte every `byteGap`.
#pragma once

#include "comm/linkmessage.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace zelt::test {

class SlowLinkProgram {
public:
    struct Pace {
        std::chrono::milliseconds frameDelay{0};
        std::chrono::milliseconds byteGap{0};
    };

    // `path`: the socket, e.g. LinkSocketFolder() + "/auto".
    SlowLinkProgram(const std::string& path, Pace pace, std::string itemText = "TXOFF")
        : pace_(pace), itemText_(std::move(itemText))
    {
        listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (listener_ < 0 || path.size() >= sizeof address.sun_path) return;
        std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
        ::unlink(path.c_str());
        if (::bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listener_, 8) != 0)
            return;
        listening_ = true;
        thread_ = std::thread([this] { Run(); });
    }
    ~SlowLinkProgram()
    {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        if (listener_ >= 0) ::close(listener_);
    }
    SlowLinkProgram(const SlowLinkProgram&) = delete;
    SlowLinkProgram& operator=(const SlowLinkProgram&) = delete;

    bool Listening() const { return listening_; }
    // The conversations the other end has opened, and those it has ended
    // (it went, or sent its end).
    int Opened() const { return accepted_.load(); }
    int Ended() const { return ended_.load(); }

private:
    void Run()
    {
        std::vector<int> open;
        while (!stop_) {
            pollfd ends[1]{{listener_, POLLIN, 0}};
            if (::poll(ends, 1, 10) == 1) {
                const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
                if (connection >= 0) {
                    ++accepted_;
                    open.push_back(connection);
                    Serve(connection);
                    if (!stop_) ++ended_;
                }
            }
        }
        for (const int connection : open) ::close(connection);
    }

    // One conversation: each request read is answered at the program's pace,
    // until the other end ends it or the test does.
    void Serve(int connection)
    {
        LinkFrameReader reader;
        while (!stop_) {
            pollfd end{connection, POLLIN, 0};
            if (::poll(&end, 1, 10) != 1) continue;
            char buffer[4096];
            const ssize_t got = ::recv(connection, buffer, sizeof buffer, 0);
            if (got <= 0) return;
            reader.Append(std::string_view(buffer, static_cast<size_t>(got)));
            while (std::optional<LinkMessage> request = reader.Next()) {
                if (request->op == LinkOp::Terminate) return;
                const std::string text = request->op == LinkOp::Advise ? itemText_ : std::string();
                if (!Answer(connection, EncodeLinkMessage({LinkOp::Reply, {}, text}))) return;
            }
        }
    }

    bool Answer(int connection, const std::string& frame)
    {
        if (!Pause(pace_.frameDelay)) return false;
        if (pace_.byteGap.count() == 0)
            return ::send(connection, frame.data(), frame.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(frame.size());
        for (const char byte : frame) {
            if (::send(connection, &byte, 1, MSG_NOSIGNAL) != 1 || !Pause(pace_.byteGap)) return false;
        }
        return true;
    }

    // False when the test ends meanwhile.
    bool Pause(std::chrono::milliseconds time)
    {
        const auto until = std::chrono::steady_clock::now() + time;
        while (std::chrono::steady_clock::now() < until) {
            if (stop_) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return !stop_;
    }

    Pace pace_;
    std::string itemText_;
    int listener_ = -1;
    bool listening_ = false;
    std::atomic<bool> stop_{false};
    std::atomic<int> accepted_{0};
    std::atomic<int> ended_{0};
    std::thread thread_;
};

} // namespace zelt::test
