// zelt-link: a command-line peer of the program's local link, for scripts
// and test automation. It opens a conversation with a topic of a program
// (by default "zelt"), advises an item (printing its text now and at every
// change, one line each), sends execute strings, requests items (printing
// their text), and can serve an item of its own whose texts are the lines of
// its standard input, so that the program can link back to it.
//
//   zelt-link [--app NAME] --topic TOPIC [--advise ITEM] [--execute STRING]...
//             [--request ITEM]... [--count N] [--timeout S]
//             [--serve APP|TOPIC --item ITEM]
//
// With --serve, the end of the input ends the program.
//
// Exit status: 0 done, 1 bad arguments, 2 no conversation, 3 a request
// refused, 4 the time ran out before N values had come.
#include "platform/localsocketlink.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QStringList>
#include <QTimer>

#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace zelt;

struct Options {
    std::string app = "zelt";
    std::string topic;
    std::string advise;
    std::vector<std::string> executes;
    std::vector<std::string> requests;
    int count = 0;      // 0: until the conversation ends or the time runs out
    int timeoutS = 0;   // 0: no limit
    std::string serve;  // "app|topic"
    std::string serveItem;
};

void Usage()
{
    std::fputs("usage: zelt-link [--app NAME] --topic TOPIC [--advise ITEM] [--execute STRING]...\n"
               "                 [--request ITEM]... [--count N] [--timeout S]\n"
               "                 [--serve APP|TOPIC --item ITEM]\n",
               stderr);
}

bool Number(const std::string& text, int& value)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && value >= 0;
}

std::optional<Options> Parse(const QStringList& arguments)
{
    Options options;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const std::string name = arguments[i].toStdString();
        if (i + 1 >= arguments.size()) return std::nullopt;
        // Texts on the link are UTF-8.
        const QByteArray utf8 = arguments[++i].toUtf8();
        const std::string value(utf8.constData(), static_cast<size_t>(utf8.size()));
        if (name == "--app")
            options.app = value;
        else if (name == "--topic")
            options.topic = value;
        else if (name == "--advise")
            options.advise = value;
        else if (name == "--execute")
            options.executes.push_back(value);
        else if (name == "--request")
            options.requests.push_back(value);
        else if (name == "--count") {
            if (!Number(value, options.count)) return std::nullopt;
        } else if (name == "--timeout") {
            if (!Number(value, options.timeoutS)) return std::nullopt;
        } else if (name == "--serve")
            options.serve = value;
        else if (name == "--item")
            options.serveItem = value;
        else
            return std::nullopt;
    }
    const bool client = !options.topic.empty();
    const bool serving = !options.serve.empty();
    if (!client && !serving) return std::nullopt;
    if (serving && (options.serve.find('|') == std::string::npos || options.serveItem.empty())) return std::nullopt;
    return options;
}

void PrintLine(const std::string& text)
{
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// The item this peer serves: its text is the last line read from standard
// input; execute strings sent to its topic are printed and accepted.
class StdinItem : public LinkSource {
public:
    StdinItem(LinkServer& server, std::string item) : server_(server), item_(std::move(item)) {}
    ~StdinItem() override { server_.RemoveSource(*this); }
    std::optional<std::string> LinkItemText(const std::string& item) const override
    {
        if (item != item_) return std::nullopt;
        return text_;
    }
    std::optional<std::string> LinkExecute(const std::string& command, int64_t /*conversation*/) override
    {
        PrintLine("EXECUTE " + command);
        return std::nullopt;
    }
    void LinkClose(int64_t /*conversation*/) override {}

    // Bytes from standard input: each whole line becomes the item's text.
    void Take(std::string_view bytes)
    {
        pending_.append(bytes);
        size_t end;
        while ((end = pending_.find('\n')) != std::string::npos) {
            text_ = pending_.substr(0, end);
            if (!text_.empty() && text_.back() == '\r') text_.pop_back();
            pending_.erase(0, end + 1);
            server_.ItemChanged(*this, item_);
        }
    }

private:
    LinkServer& server_;
    std::string item_;
    std::string text_;
    std::string pending_;
};

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const std::optional<Options> parsed = Parse(QCoreApplication::arguments());
    if (!parsed) {
        Usage();
        return 1;
    }
    const Options& options = *parsed;

    int status = 0;
    int values = 0;
    // The end: at once from the event loop, or as soon as it would start.
    bool running = false;
    std::optional<int> finished;
    const auto finish = [&](int code) {
        if (finished) return;
        finished = code;
        if (running) QCoreApplication::exit(code);
    };

    LocalSocketLinkTransport transport(5000, true);
    // Gone in the opposite order: the socket's conversations end before the
    // item, the item leaves the server.
    std::unique_ptr<LinkServer> server;
    std::unique_ptr<StdinItem> item;
    std::unique_ptr<LocalSocketLinkListener> listener;
    std::unique_ptr<QSocketNotifier> input;
    if (!options.serve.empty()) {
        const size_t bar = options.serve.find('|');
        server = std::make_unique<LinkServer>(options.serve.substr(0, bar));
        item = std::make_unique<StdinItem>(*server, options.serveItem);
        if (!IsValidLinkName(options.serveItem) || !server->AddTopic(options.serve.substr(bar + 1), *item)) {
            std::fputs("zelt-link: not a valid name to serve\n", stderr);
            return 1;
        }
        listener = std::make_unique<LocalSocketLinkListener>(*server);
        std::string error;
        if (!listener->Listen(error)) {
            std::fprintf(stderr, "zelt-link: cannot serve: %s\n", error.c_str());
            return 2;
        }
        input = std::make_unique<QSocketNotifier>(STDIN_FILENO, QSocketNotifier::Read);
        QObject::connect(input.get(), &QSocketNotifier::activated, [&] {
            char buffer[4096];
            const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
            if (got > 0) {
                item->Take(std::string_view(buffer, static_cast<size_t>(got)));
                return;
            }
            input->setEnabled(false);
            // Serving ends with the input.
            finish(status);
        });
    }
    SetProgramLink(server.get(), &transport);

    std::unique_ptr<LinkDestination> advised;
    std::unique_ptr<LinkChannel> channel;
    if (!options.topic.empty()) {
        std::string error;
        channel = OpenLinkConversation(options.app, options.topic, error);
        if (channel == nullptr) {
            std::fprintf(stderr, "zelt-link: %s\n", error.c_str());
            return 2;
        }
        channel->onMessage = [&](const LinkMessage& message) {
            if (message.op == LinkOp::Terminate) finish(status);
        };
        if (!options.advise.empty()) {
            // A conversation of its own for the advised item.
            advised = std::make_unique<LinkDestination>(
                [&](const std::string& text) {
                    PrintLine(text);
                    if (options.count > 0 && ++values >= options.count) finish(status);
                },
                [&] { finish(status); });
            advised->linkTopic = options.app + "|" + options.topic;
            advised->linkItem = options.advise;
            if (!advised->SetLinkMode(1, &error)) {
                std::fprintf(stderr, "zelt-link: %s\n", error.c_str());
                return 3;
            }
        }
        for (const std::string& command : options.executes) {
            const std::optional<LinkMessage> answer = channel->Call({LinkOp::Execute, {}, command});
            if (!answer || answer->op != LinkOp::Reply) {
                std::fprintf(stderr, "zelt-link: execute refused: %s\n", answer ? answer->text.c_str() : "no answer");
                status = 3;
            }
        }
        for (const std::string& name : options.requests) {
            const std::optional<LinkMessage> answer = channel->Call({LinkOp::Request, name, {}});
            if (answer && answer->op == LinkOp::Reply) {
                PrintLine(answer->text);
            } else {
                std::fprintf(stderr, "zelt-link: request refused: %s\n", answer ? answer->text.c_str() : "no answer");
                status = 3;
            }
        }
        const bool waiting = (advised != nullptr && (options.count == 0 || values < options.count)) || server != nullptr;
        if (!waiting) finish(status);
    }
    if (options.timeoutS > 0) {
        QTimer::singleShot(options.timeoutS * 1000, [&] {
            const bool short_ = options.count > 0 && values < options.count;
            finish(short_ ? 4 : status);
        });
    }
    int result = 0;
    if (finished) {
        result = *finished;
    } else {
        running = true;
        result = app.exec();
    }
    advised.reset();
    if (channel) channel->Call({LinkOp::Terminate, {}, {}});
    SetProgramLink(nullptr, nullptr);
    return result;
}
