// The local link in tests, in-process: the program's server ("zelt"), the
// way to other programs' servers, an outside program that serves one item
// and records the execute strings it gets, and a peer that advises an item
// of the program and records each text it hears, in order.
#pragma once

#include "platform/locallink.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zelt::test {

// An outside program serving `item` under `topic`.
class OutsideProgram : public LinkSource {
public:
    OutsideProgram(InProcessLinkTransport& transport, std::string service, std::string topic, std::string item)
        : transport_(transport), server(std::move(service)), item_(std::move(item))
    {
        server.AddTopic(topic, *this);
        transport_.Add(server);
    }
    ~OutsideProgram() override
    {
        transport_.Remove(server);
        server.RemoveSource(*this);
    }

    // The item's new text, told to the peers that advise it.
    void SetItem(const std::string& text)
    {
        value = text;
        server.ItemChanged(*this, item_);
    }

    std::optional<std::string> LinkItemText(const std::string& item) const override
    {
        if (item != item_) return std::nullopt;
        return value;
    }
    std::optional<std::string> LinkExecute(const std::string& command, int64_t /*conversation*/) override
    {
        executes.push_back(command);
        // A copy: the hook may replace itself.
        if (const std::function<void(const std::string&)> hook = onExecute) hook(command);
        if (acceptExecutes) return std::nullopt;
        return std::string();
    }
    void LinkClose(int64_t /*conversation*/) override { ++closes; }

private:
    InProcessLinkTransport& transport_;

public:
    LinkServer server;
    std::string value;
    std::vector<std::string> executes;
    bool acceptExecutes = true;
    // Runs in the handling of each execute string (a box, say).
    std::function<void(const std::string&)> onExecute;
    int closes = 0;

private:
    std::string item_;
};

// The program's link for the life of a test.
class ProgramLink {
public:
    ProgramLink() { SetProgramLink(&server, &transport); }
    ~ProgramLink() { SetProgramLink(nullptr, nullptr); }
    ProgramLink(const ProgramLink&) = delete;
    ProgramLink& operator=(const ProgramLink&) = delete;

    // A peer that advises the program's item under the topic; its texts
    // land in `heard`.
    struct Adviser {
        std::vector<std::string> heard;
        bool closed = false;
        LinkDestination link{[this](const std::string& text) { heard.push_back(text); }, [this] { closed = true; }};
    };
    std::unique_ptr<Adviser> Advise(const std::string& topic, const std::string& item)
    {
        auto adviser = std::make_unique<Adviser>();
        adviser->link.linkTopic = "zelt|" + topic;
        adviser->link.linkItem = item;
        if (!adviser->link.SetLinkMode(1)) return nullptr;
        return adviser;
    }

    // A conversation of an outside peer with the program's topic.
    std::unique_ptr<LinkChannel> Converse(const std::string& topic)
    {
        std::string error;
        return OpenLinkConversation("zelt", topic, error);
    }
    static bool Execute(LinkChannel& channel, const std::string& command)
    {
        const std::optional<LinkMessage> answer = channel.Call({LinkOp::Execute, {}, command});
        return answer && answer->op == LinkOp::Reply;
    }

    InProcessLinkTransport transport;
    LinkServer server{"zelt"};
};

} // namespace zelt::test
