/*
 * Shared refusal and completeness checks for packet decoders: drop logs one line and returns null,
 * while whole and closed confirm the reader consumed everything.
 */
#include "net/Decoding.h"

#include <iostream>

#include "engine/ByteStream.h"

namespace decoding {

std::unique_ptr<NetMessage> drop(const std::string& from, const std::string& fault)
{
    std::cerr << from << ": " << fault << "; packet dropped" << std::endl;
    return nullptr;
}

bool whole(const ByteReader& in)
{
    return in.ok() && in.atEnd();
}

bool closed(ByteReader& in)
{
    // Consumes the terminator byte before whole runs, so whole sees the reader past it; a nonzero
    // byte short-circuits to false.
    return in.u8() == 0 && whole(in);
}

} // namespace decoding
