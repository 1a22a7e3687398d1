// The port object's subscriber lists.
#include "comm/classcomm.h"

#include "comm/commclient.h"

#include <algorithm>

namespace zelt {

namespace {

// Keeps a list of clients for each kind of event and ties the port's open state to those lists.
// Registering opens the port before it lists the client; deregistering closes it once none of the
// kinds below has a client, unless it is forced open. A client listed just for CTS, DCD or DSR
// changes or CTS time-outs does not hold the port open. The lists hold plain pointers, so a
// client's destructor goes through the live ports and takes itself off.
constexpr CommSubscription kDataSubscriptions[] = {
    CommSubscription::DecodedData, CommSubscription::DecodedDataRS485, CommSubscription::VkpData,
    CommSubscription::RawData,     CommSubscription::TxComplete,       CommSubscription::RxBreak,
    CommSubscription::SRecord,     CommSubscription::RxCrLf,
};

// The port objects that exist, for the clients that go.
std::vector<classComm*>& LivePorts()
{
    static std::vector<classComm*> ports;
    return ports;
}

} // namespace

// Adding a port twice or removing one that is not there changes nothing.
void classComm::NoteLivePort(classComm* port, bool alive)
{
    std::vector<classComm*>& ports = LivePorts();
    const auto found = std::find(ports.begin(), ports.end(), port);
    if (alive && found == ports.end()) ports.push_back(port);
    if (!alive && found != ports.end()) ports.erase(found);
}

void classComm::ForgetClient(CommClient& Frm)
{
    // A copy: closing a port may end other things that change the list.
    const std::vector<classComm*> ports = LivePorts();
    for (classComm* port : ports) {
        // Ports that do not list the client are passed over, because DeRegister ends with the
        // close check even when it removed nothing and could shut a port this client never used.
        const bool listed = std::any_of(port->subscribers.begin(), port->subscribers.end(), [&](const auto& list) {
            return std::find(list.begin(), list.end(), &Frm) != list.end();
        });
        if (listed) port->DeRegisterForAll(Frm);
    }
}

CommClient::~CommClient() { classComm::ForgetClient(*this); }

bool classComm::Register(CommSubscription kind, CommClient& Frm, bool tmpClosePort1st)
{
    if (tmpClosePort1st) CloseCommPort();
    std::vector<CommClient*>& list = Subscribers(kind);
    const bool opened = comPortOpen || OpenCommPort();
    const bool listed = std::find(list.begin(), list.end(), &Frm) != list.end();
    // A failed open adds nobody, yet a client listed earlier stays listed and still gets true.
    if (!opened) return listed;
    if (!listed) list.push_back(&Frm);
    return true;
}

bool classComm::DeRegister(CommClient& Frm, CommSubscription kind)
{
    std::vector<CommClient*>& list = Subscribers(kind);
    const auto found = std::find(list.begin(), list.end(), &Frm);
    const bool listed = found != list.end();
    if (listed) list.erase(found);
    if (!AnyCommFormRegistered()) CloseCommPort();
    return listed;
}

// More than a query: with no data client left on a forced-open port, it puts the forced
// handshaking and line settings back before it answers true. DeRegister relies on that answer to
// leave the port open.
bool classComm::AnyCommFormRegistered()
{
    for (CommSubscription kind : kDataSubscriptions) {
        if (!Subscribers(kind).empty()) return true;
    }
    if (!forcedOpen) return false;
    OverrideHandshaking(forcedTxMode, false, 0);
    OverrideSettings(forcedBaudRate, false, forcedDataBits, forcedStopBits, forcedParityStr);
    return true;
}

// Each step runs the close check, so the port may close before the last kind is reached.
void classComm::DeRegisterForAll(CommClient& Frm)
{
    for (size_t kind = 0; kind < kCommSubscriptionCount; ++kind) DeRegister(Frm, static_cast<CommSubscription>(kind));
}

// The twelve pairs differ only in their list; the VKP registration first
// rebuilds the VKP baud list.
#define ZELT_SUBSCRIPTION_PAIR(Name)                                                                                  \
    bool classComm::RegisterFor##Name(CommClient& Frm, bool tmpClosePort1st)                                          \
    {                                                                                                                 \
        return Register(CommSubscription::Name, Frm, tmpClosePort1st);                                                \
    }                                                                                                                 \
    bool classComm::DeRegisterFor##Name(CommClient& Frm) { return DeRegister(Frm, CommSubscription::Name); }

ZELT_SUBSCRIPTION_PAIR(DecodedData)
ZELT_SUBSCRIPTION_PAIR(DecodedDataRS485)
ZELT_SUBSCRIPTION_PAIR(RawData)
ZELT_SUBSCRIPTION_PAIR(TxComplete)
ZELT_SUBSCRIPTION_PAIR(RxBreak)
ZELT_SUBSCRIPTION_PAIR(SRecord)
ZELT_SUBSCRIPTION_PAIR(RxCrLf)
ZELT_SUBSCRIPTION_PAIR(CtsChange)
ZELT_SUBSCRIPTION_PAIR(DcdChange)
ZELT_SUBSCRIPTION_PAIR(DsrChange)
ZELT_SUBSCRIPTION_PAIR(CtsTimeout)

#undef ZELT_SUBSCRIPTION_PAIR

bool classComm::RegisterForVkpData(CommClient& Frm, bool tmpClosePort1st)
{
    BuildVkpBaudList();
    return Register(CommSubscription::VkpData, Frm, tmpClosePort1st);
}

bool classComm::DeRegisterForVkpData(CommClient& Frm) { return DeRegister(Frm, CommSubscription::VkpData); }

} // namespace zelt
