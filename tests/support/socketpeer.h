// A peer of a program's link on the real socket, written against the frame
// format: it sends frames, whole or in part, and takes what the program sends,
// serving the program's event loop (in this process) while it waits.
#pragma once

#include "comm/linkmessage.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLocalSocket>

#include <deque>
#include <optional>
#include <string>

namespace zelt::test {

// Serves the event loop until `done` holds; false when it never did (a
// safety net only: the program answers, or ends the connection, on its own).
template <typename Done>
bool ServeUntil(Done done)
{
    const QDeadlineTimer limit(30000);
    while (!done()) {
        if (limit.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

class SocketPeer {
public:
    explicit SocketPeer(const std::string& path)
    {
        socket.connectToServer(QString::fromStdString(path));
        socket.waitForConnected(5000);
    }

    bool Connected() const { return socket.state() == QLocalSocket::ConnectedState; }
    void SendBytes(const std::string& bytes)
    {
        socket.write(bytes.data(), static_cast<qint64>(bytes.size()));
        socket.flush();
    }
    void Send(const LinkMessage& message) { SendBytes(EncodeLinkMessage(message)); }
    // The next message from the program; nullopt when the connection ends
    // before one comes.
    std::optional<LinkMessage> Next()
    {
        ServeUntil([this] {
            Take();
            return !taken_.empty() || (!Connected() && socket.bytesAvailable() == 0);
        });
        if (taken_.empty()) return std::nullopt;
        LinkMessage message = std::move(taken_.front());
        taken_.pop_front();
        return message;
    }
    std::optional<LinkMessage> Call(const LinkMessage& request)
    {
        Send(request);
        return Next();
    }
    // Serves the program until it has ended the connection.
    bool Ended()
    {
        return ServeUntil([this] {
            Take();
            return !Connected();
        });
    }
    // From now on the peer takes nothing more off its socket.
    void StopReading() { socket.setReadBufferSize(1); }

    QLocalSocket socket;

private:
    void Take()
    {
        const QByteArray bytes = socket.readAll();
        reader_.Append(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
        while (std::optional<LinkMessage> message = reader_.Next()) taken_.push_back(std::move(*message));
    }

    LinkFrameReader reader_;
    std::deque<LinkMessage> taken_;
};

} // namespace zelt::test
