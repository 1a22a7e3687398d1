// The receive path as it was before the decoders searched with memchr: the
// per-character scans of the VKP decoder, the CR/LF splitter and the S-record
// decoder, and the port object's dispatch of that time, built from the
// repository's history (see CMakeLists.txt) into a namespace of their own.
// The comm benchmarks time it beside today's as their reference.
#pragma once

#include "receivepath.h"

namespace previous_way {

receive_path::Pass VkpDecoderPass();
receive_path::Pass CrLfSplitterPass();
receive_path::Pass SRecordDecoderPass();
receive_path::Pass PortReceivePass();

} // namespace previous_way
