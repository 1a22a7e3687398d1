// A window's topic on the program's link server: its labels are the topic's
// items by control name; execute strings and the end of a peer's
// conversation go to the window's handlers. Without a program link server
// (most tests) the window simply serves nothing.
#pragma once

#include "platform/locallink.h"

#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

class QLabel;
class QWidget;

namespace zelt {

// Texts on the link are UTF-8: a text from a peer as a Qt text, nullopt when
// its bytes are not UTF-8.
std::optional<QString> FromLinkText(std::string_view text);

// The application, topic and item that incoming text names for a window's
// link back ("App=", "Topic=", "Item=" words).
struct LinkTarget {
    std::string app;
    std::string topic;
    std::string item;
    // The conversation of the peer that asked for the link (0: none, or the
    // technician).
    int64_t asker = 0;

    bool Complete() const { return !app.empty() && !topic.empty() && !item.empty(); }
    void Clear();
    // Takes each of the three words the text holds, in that order, and
    // calls `named` after each.
    void Take(const std::string& text, const std::function<void()>& named);
    // Makes the link to the target unless one is up or being made or the
    // target is not complete: false only when making it failed, with the
    // reason (LinkDestination::Late tells one that ran out of time). See
    // LinkDestination::SetLinkMode for `stillWanted`.
    bool Connect(LinkDestination& link, std::string* reason = nullptr,
                 const LinkStillWanted& stillWanted = {}) const;
    // A peer ended its conversation: whether that ends the link and the
    // names. A peer's leaving ends only what it asked for: not a link up or
    // being made that another peer (or the technician) asked for.
    bool EndsWith(const LinkDestination& link, int64_t conversation) const
    {
        return (link.LinkMode() == 0 && !link.Making()) || conversation == asker;
    }
};

class WindowLinkTopic : public LinkSource {
public:
    // `onExecute` answers an execute string as LinkSource::LinkExecute does;
    // each is given the conversation of the peer.
    using ExecuteHandler = std::function<std::optional<std::string>(const std::string&, int64_t)>;
    WindowLinkTopic(QWidget& window, ExecuteHandler onExecute, std::function<void(int64_t)> onClose);
    ~WindowLinkTopic() override;
    WindowLinkTopic(const WindowLinkTopic&) = delete;
    WindowLinkTopic& operator=(const WindowLinkTopic&) = delete;

    // Serves the topic from now on (a window that loads), or no longer (one
    // that unloads: its peers' conversations end).
    void Serve(const std::string& topic);
    void Stop();
    const std::string& Topic() const { return topic_; }
    // The program's service name, the application peers link to; empty
    // without a link server.
    static std::string Service();
    // The peer of the conversation is still there (0, no peer: true).
    bool PeerPresent(int64_t conversation) const;

    // A label's new text (one byte a character, as on the serial line); the
    // peers that advise it are told.
    void SetLabelText(QLabel* label, const std::string& text);
    // Every label may have changed: the peers that advise one are told.
    void LabelsChanged();
    // A reply on a label: a reply equal to the one before is preceded by an
    // empty text, so that the peer sees it as a change.
    void SetReply(QLabel* label, const std::string& reply);

    // A label's text, in UTF-8 like every text on the link.
    std::optional<std::string> LinkItemText(const std::string& item) const override;
    std::optional<std::string> LinkExecute(const std::string& command, int64_t conversation) override;
    void LinkClose(int64_t conversation) override;

private:
    QWidget& window_;
    ExecuteHandler onExecute_;
    std::function<void(int64_t)> onClose_;
    std::string topic_;
    LinkServer* server_ = nullptr;
    std::string lastReply_;
};

} // namespace zelt
