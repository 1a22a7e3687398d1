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

struct Group {
    std::unique_ptr<QTimer> timer;
    std::vector<std::pair<int, SharedTick::Handler>> members; // in joining order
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
    group.members.emplace_back(membership, std::move(handler));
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
            std::find_if(members.begin(), members.end(), [&](const auto& m) { return m.first == membership; });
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
    // A handler may make members join or leave: each member of the tick's
    // start runs once, if it is still a member when its turn comes.
    std::vector<int> order;
    for (const auto& member : found->second.members) order.push_back(member.first);
    ++firing;
    for (int membership : order) {
        // The group stays while a tick runs.
        auto& members = Groups()[intervalMs].members;
        const auto it =
            std::find_if(members.begin(), members.end(), [&](const auto& m) { return m.first == membership; });
        if (it == members.end()) continue;
        // A copy: the handler may leave while it runs. A box it asks for
        // waits for the tick to end, so that no member stops the others.
        MessageQueueScope boxesAfterTheTick;
        if (Handler handler = it->second) handler();
    }
    --firing;
    EndEmptyGroups();
}

bool SharedTick::Active(int intervalMs)
{
    const auto found = Groups().find(intervalMs);
    return found != Groups().end() && !found->second.members.empty();
}

} // namespace zelt
