#pragma once

#include <memory>
#include <string>

#include "net/Inbox.h"

class ByteReader;

/*
 * What the decoders of received packets (the client's and the host's) share:
 * the one way a packet is refused, and the checks that it was read whole.
 */
namespace decoding {

// Refuses a packet: one line on standard error naming the sender and the
// fault ("<from>: <fault>; packet dropped"). Null, for a decoder to return.
std::unique_ptr<NetMessage> drop(const std::string& from, const std::string& fault);
// The reader has read the whole packet: nothing short, nothing left over.
bool whole(const ByteReader& in);
// A string packet's closing zero byte, and nothing after it.
bool closed(ByteReader& in);

} // namespace decoding
