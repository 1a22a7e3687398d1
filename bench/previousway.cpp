// Compiled with the previous way's sources, in their own namespace.
#include "previousway.h"

#include "comm/classcomm.h"
#include "comm/commclient.h"
#include "comm/crlfsplitter.h"
#include "comm/rxtables.h"
#include "comm/srecord.h"
#include "comm/vkpframe.h"
#include "support/fakecommcontrol.h"

namespace previous_way {

using namespace receive_path;

// The returned Pass owns its decoder and ring, so decoder state carries over from chunk to chunk,
// while each call here starts anew.
Pass VkpDecoderPass() { return RingDecoderPass<zelt::VkpDecoder, zelt::RxVkpMessage, zelt::kRxRingSize>(); }
Pass SRecordDecoderPass() { return RingDecoderPass<zelt::SRecordDecoder, zelt::RxSRecord, zelt::kRxRingSize>(); }
Pass CrLfSplitterPass() { return SplitterPass<zelt::CrLfSplitter>(); }
Pass PortReceivePass()
{
    // The qualifier is needed: unqualified, the name would find this namespace's own function,
    // which hides the template of the using directive.
    return receive_path::PortReceivePass<zelt::classComm, zelt::test::FakeCommControl, zelt::test::FakeTickTimer,
                                         zelt::CommClient>();
}

} // namespace previous_way
