// The streams plug-ins hold: every kind of stream the host opens becomes a
// handle here, so that ExtraTable's StreamClose and cabinet stream
// operations serve them all.
#pragma once

#include <memory>

#include "platform/host/base/OwnedHandles.h"
#include "platform/host/base/Streams.h"
#include "platform/sdk/HostTypes.h"

namespace host {

OwnedHandles<Stream>& OpenStreams();

// The plug-in owns the handle until it closes it with StreamClose.
sdk::Stream OpenStreamHandle(std::unique_ptr<Stream> stream);

}  // namespace host
