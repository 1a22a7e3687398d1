/*
 * Joins a window to program links in both directions. LinkTarget gathers the app, topic and item
 * from received text and, once complete, opens a link to them. WindowLinkTopic offers the window's
 * labels as items under a topic: Serve registers it, the label setters report changes, and the
 * server's requests come back through the Link methods. A server pointer is used only while it
 * still equals ProgramLinkServer().
 */
#include "shell/windowlink.h"

#include <QLabel>
#include <QStringDecoder>
#include <QWidget>

namespace zelt {

std::optional<QString> FromLinkText(std::string_view text)
{
    // Stateless makes a character cut off at the end of the text an error; otherwise the decoder
    // would hold its bytes back for a next call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString decoded = decoder.decode(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
    if (decoder.hasError()) return std::nullopt;
    return decoded;
}

void LinkTarget::Clear()
{
    app.clear();
    topic.clear();
    item.clear();
    asker = 0;
}

void LinkTarget::Take(const std::string& text, const std::function<void()>& named)
{
    const std::pair<const char*, std::string*> keys[] = {{"App=", &app}, {"Topic=", &topic}, {"Item=", &item}};
    for (const auto& [key, field] : keys) {
        if (std::optional<std::string> value = LinkWordValue(text, key)) {
            *field = std::move(*value);
            // Runs once for each key found, after its field is stored, so a text with both App=
            // and Topic= calls it twice.
            named();
        }
    }
}

bool LinkTarget::Connect(LinkDestination& link, std::string* reason,
                         const LinkStillWanted& stillWanted) const
{
    // True here means only that nothing failed: the link is already in use or being made, or the
    // target is still incomplete.
    if (link.LinkMode() != 0 || link.Making() || !Complete()) return true;
    // An app "A" and a topic "B" give "A|B".
    link.linkTopic = app + "|" + topic;
    link.linkItem = item;
    return link.SetLinkMode(1, reason, stillWanted);
}

WindowLinkTopic::WindowLinkTopic(QWidget& window, ExecuteHandler onExecute, std::function<void(int64_t)> onClose)
    : window_(window), onExecute_(std::move(onExecute)), onClose_(std::move(onClose))
{
}

// Takes the topic off the server, which would otherwise keep a reference to a destroyed object.
WindowLinkTopic::~WindowLinkTopic() { Stop(); }

std::string WindowLinkTopic::Service()
{
    const LinkServer* server = ProgramLinkServer();
    return server == nullptr ? std::string() : server->Service();
}

bool WindowLinkTopic::PeerPresent(int64_t conversation) const
{
    if (conversation == 0) return true;
    return server_ != nullptr && server_ == ProgramLinkServer() && server_->Present(conversation);
}

void WindowLinkTopic::Serve(const std::string& topic)
{
    // The earlier topic goes first. If the new one is refused, `server_` stays null and the window
    // serves nothing.
    Stop();
    LinkServer* server = ProgramLinkServer();
    if (server == nullptr || !server->AddTopic(topic, *this)) return;
    server_ = server;
    topic_ = topic;
}

void WindowLinkTopic::Stop()
{
    // The server may have gone before the window.
    if (server_ != nullptr && server_ == ProgramLinkServer()) server_->RemoveSource(*this);
    server_ = nullptr;
}

void WindowLinkTopic::SetLabelText(QLabel* label, const std::string& text)
{
    label->setText(QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())));
    if (server_ != nullptr && server_ == ProgramLinkServer()) server_->ItemChanged(*this, label->objectName().toStdString());
}

void WindowLinkTopic::LabelsChanged()
{
    if (server_ == nullptr || server_ != ProgramLinkServer()) return;
    for (const QLabel* label : window_.findChildren<QLabel*>())
        if (!label->objectName().isEmpty()) server_->ItemChanged(*this, label->objectName().toStdString());
}

void WindowLinkTopic::SetReply(QLabel* label, const std::string& reply)
{
    // A reply equal to the last one passes through an empty text first, so that the item changes
    // twice instead of seeming unchanged. Replies "OK", "OK" show as "OK", "", "OK".
    if (reply == lastReply_) SetLabelText(label, "");
    lastReply_ = reply;
    SetLabelText(label, reply);
}

std::optional<std::string> WindowLinkTopic::LinkItemText(const std::string& item) const
{
    // The item name is the label's object name, so renaming a label changes what peers must ask
    // for.
    const QLabel* label = window_.findChild<QLabel*>(QString::fromLatin1(item.data(), static_cast<qsizetype>(item.size())));
    if (label == nullptr) return std::nullopt;
    return label->text().toStdString();
}

std::optional<std::string> WindowLinkTopic::LinkExecute(const std::string& command, int64_t conversation)
{
    // Without a handler the answer is an empty string, not nullopt.
    return onExecute_ ? onExecute_(command, conversation) : std::optional<std::string>(std::string());
}

void WindowLinkTopic::LinkClose(int64_t conversation)
{
    if (onClose_) onClose_(conversation);
}

} // namespace zelt
