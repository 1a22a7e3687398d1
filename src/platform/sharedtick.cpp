#include "platform/sharedtick.h"

#include "core/messageservice.h"

#include <QTimer>

#include <algorithm>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace zelt {

namespace {

struct Member {
    int membership = 0;
    SharedTick::Handler handler;
    bool running = false; // its tick has not returned yet
};

struct Group {
    std::unique_ptr<QTimer> timer;
    // Qt does not run a timer again while its handler runs, so a member that
    // waits in an event loop of its own (a question) would hold the group's
    // timer. Each running tick starts a timer of its own for its length, which
    // ticks the other members in its stead; a tick that returns within its
    // period stops it before it ever fires.
    std::vector<std::unique_ptr<QTimer>> standIns; // one a level of ticks running
    int running = 0;                               // ticks of the group running now
    std::vector<Member> members;                   // in joining order
};

// Interval to its group; a group lives while it has members.
std::map<int, Group>& Groups()
{
    static std::map<int, Group> groups;
    return groups;
}

int lastMembership = 0;
int firing = 0; // ticks running now (a handler may fire another)

// Ends the groups left without members; not while a tick runs, whose timer
// may be among them.
void EndEmptyGroups()
{
    if (firing > 0) return;
    std::erase_if(Groups(), [](const auto& entry) { return entry.second.members.empty(); });
}

} // namespace

int SharedTick::Join(int intervalMs, Handler handler)
{
    Group& group = Groups()[intervalMs];
    const int membership = ++lastMembership;
    group.members.push_back(Member{membership, std::move(handler)});
    if (!group.timer) {
        group.timer = std::make_unique<QTimer>();
        QObject::connect(group.timer.get(), &QTimer::timeout, group.timer.get(), [intervalMs] { Fire(intervalMs); });
    }
    if (!group.timer->isActive()) group.timer->start(intervalMs);
    return membership;
}

void SharedTick::Leave(int membership)
{
    auto& groups = Groups();
    for (auto it = groups.begin(); it != groups.end(); ++it) {
        auto& members = it->second.members;
        const auto found =
            std::find_if(members.begin(), members.end(), [&](const Member& m) { return m.membership == membership; });
        if (found == members.end()) continue;
        members.erase(found);
        if (members.empty()) {
            it->second.timer->stop();
            EndEmptyGroups();
        }
        return;
    }
}

void SharedTick::Fire(int intervalMs)
{
    const auto found = Groups().find(intervalMs);
    if (found == Groups().end()) return;
    // The group stays while a tick runs (EndEmptyGroups), so this reference
    // does too.
    Group& group = found->second;
    // A handler may make members join or leave: each member of the tick's
    // start runs once, if it is still a member when its turn comes; a member
    // whose previous tick has not returned is left out.
    std::vector<int> order;
    for (const Member& member : group.members)
        if (!member.running) order.push_back(member.membership);
    const auto level = static_cast<size_t>(group.running);
    if (group.standIns.size() <= level) {
        auto standIn = std::make_unique<QTimer>();
        QObject::connect(standIn.get(), &QTimer::timeout, standIn.get(), [intervalMs] { Fire(intervalMs); });
        group.standIns.push_back(std::move(standIn));
    }
    QTimer& standIn = *group.standIns[level];
    standIn.start(intervalMs);
    ++group.running;
    ++firing;
    const auto find = [&group](int membership) {
        return std::find_if(group.members.begin(), group.members.end(),
                            [membership](const Member& m) { return m.membership == membership; });
    };
    for (int membership : order) {
        auto it = find(membership);
        if (it == group.members.end() || it->running) continue;
        // A copy: the handler may leave while it runs.
        Handler handler = it->handler;
        it->running = true;
        {
            // A box it asks for waits for the tick to end, so that no member
            // stops the others.
            MessageQueueScope boxesAfterTheTick;
            if (handler) handler();
        }
        it = find(membership);
        if (it != group.members.end()) it->running = false;
    }
    standIn.stop();
    --group.running;
    --firing;
    EndEmptyGroups();
}

bool SharedTick::Active(int intervalMs)
{
    const auto found = Groups().find(intervalMs);
    return found != Groups().end() && !found->second.members.empty();
}

} // namespace zelt
