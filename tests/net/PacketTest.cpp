// The packet builders, byte for byte.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/ByteStream.h"
#include "net/Packet.h"
#include "units/BluePrint.h"
#include "units/Block.h"
#include "units/Player.h"
#include "world/Pallet.h"
#include "world/Sector.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The packet's bytes; the packet is freed.
Bytes take(ENetPacket* p)
{
    // Copies the bytes before enet_packet_destroy frees them, and checks on the way that each
    // builder marks its packet reliable.
    Bytes b(p->data, p->data + p->dataLength);
    EXPECT_TRUE(p->flags & ENET_PACKET_FLAG_RELIABLE);
    enet_packet_destroy(p);
    return b;
}

// Clamped to the packet's size, so a packet shorter than the expected start fails the comparison
// instead of reading past its end.
Bytes head(const Bytes& b, size_t n)
{
    return Bytes(b.begin(), b.begin() + std::min(n, b.size()));
}

} // namespace

TEST(Packets, BuildersGiveTheirBytes)
{
    // Both strings overrun a one-byte length field; the builders cut them to 255, so a safe string
    // of 300 bytes comes out as 1 id + 1 length + 255 = 257 bytes.
    const std::string long300(300, 'x');
    const std::string name300(300, 'n');

    // The expected bytes begin with player 1's count 101, so the 182 bytes are 2 header bytes and
    // three 60-byte records, and player 2's record starts at 2 + 60 = 62.
    std::vector<Player> players(4);
    for (int i = 0; i < 4; ++i)
        players[size_t(i)].units = 100 + i;
    players[2].stats.built = 7;

    // Ten blocks give 44 bytes and no blocks give 4, so each block adds 4 bytes after a 4-byte
    // header.
    Sector tenBlocks(1, 2, 3);
    for (int i = 0; i < 10; ++i)
        tenBlocks.addBlock(i, 0, 1, Block(char(i), 0, 1, 5));
    Sector none(4, 0, 0);

    BluePrint empty("a");
    const Bytes emptyImage = empty.toBytes();

    struct Case {
        const char* what;
        Bytes bytes;
        size_t size;
        Bytes start;
    };
    // The chat case is 4 header bytes, the text cut to 255, and a closing zero byte, which the
    // last check of this test also expects.
    const Case cases[] = {
        {"safe string of 300 bytes", take(makeSafeStringPacket(21, long300)), 257, {0x15, 0xFF, 'x'}},
        {"safe string of none", take(makeSafeStringPacket(21, "")), 2, {0x15, 0x00}},
        {"string of none", take(makeStringPacket(6, std::string())), 2, {0x06, 0x00}},
        {"game over of players 0 to 3", take(makeGOPacket(players)), 182, {0x0F, 0x04, 101, 0, 0, 0}},
        {"standings of players 0 to 3", take(makeStandingsPacket(players)), 182, {0x17, 0x04, 101, 0, 0, 0}},
        {"sector of 10 blocks", take(makeSecPacket(tenBlocks)), 44, {0x11, 1, 2, 3, 5}},
        {"sector of none", take(makeSecPacket(none)), 4, {0x11, 4, 0, 0}},
        {"design image", take(makePrintPacket(7, "a", emptyImage)), 5, {0x07, 0x01, 0x61, 0x25, 0x00}},
        {"design of a 300-byte name", take(makePrintPacket(7, name300, emptyImage)), 2 + 255 + emptyImage.size(),
         {0x07, 0xFF, 'n'}},
        {"online game status", take(makeHostStatPacket("Alpha", 0, 4, 1, 2043)), 13,
         {0x13, 0x00, 0x04, 0x01, 0xFB, 0x07, 0x05, 0x41, 0x6C, 0x70, 0x68, 0x61, 0x00}},
        {"two bytes", take(make2BPacket(4, 3, 1)), 3, {0x04, 3, 1}},
        {"four bytes", take(make4BPacket(16, 0, 7, 4, char(200))), 5, {0x10, 0, 7, 4, 200}},
        {"chat of 300 bytes", take(makeChatPacket(2, 1, long300)), 4 + 255 + 1, {0x12, 2, 1, 0xFF, 'x'}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.bytes.size(), c.size);
        EXPECT_EQ(head(c.bytes, c.start.size()), c.start);
    }
    // Player 2's unit count at byte 62, its statistics right after.
    const Bytes go = take(makeGOPacket(players));
    EXPECT_EQ(go[62], 102);
    EXPECT_EQ(go[66], 7);
    // The name is cut whole at 255, the image follows it.
    const Bytes cut = take(makePrintPacket(7, name300, emptyImage));
    // Bytes 0 and 1 are the id and the length 255, and bytes 2 to 256 are the name, so the image
    // starts at byte 257.
    EXPECT_EQ(Bytes(cut.begin() + 257, cut.end()), emptyImage);
    EXPECT_EQ(take(makeChatPacket(2, 1, long300)).back(), 0);
}

TEST(Packets, LobbyPaletteAndAddressRoundTrip)
{
    std::vector<Player> players(3);
    players[1].name = std::string("A\0b", 3);   // a record may hold zero bytes
    players[2].name = "Bee";
    players[2].team = "T";
    const Bytes lobby = take(makeLobbyPacket(players, 2, 5, 1, 8, 1));
    EXPECT_EQ(head(lobby, 7), (Bytes{3, 2, 5, 1, 8, 1, 3}));
    const Bytes records(lobby.begin() + 7, lobby.end());
    ByteReader in(records);
    Player one, two;
    ASSERT_TRUE(one.readLobby(in));
    ASSERT_TRUE(two.readLobby(in));
    EXPECT_EQ(one.name, players[1].name);
    EXPECT_EQ(two.team, "T");
    // Only two records follow the 7-byte header for three players, and one zero byte closes the
    // packet.
    EXPECT_EQ(in.u8(), 0);
    EXPECT_TRUE(in.ok() && in.atEnd());

    Pallet pal;
    pal.addColor(glm::vec3(1.0f, 0.0f, 0.0f));
    const Bytes palBytes = take(makePalletPacket(pal));
    // The colour 1.0 becomes the byte 255.
    EXPECT_EQ(palBytes, (Bytes{22, 1, 255, 0, 0}));

    ENetAddress a{};
    enet_address_set_host_ip(&a, "10.1.2.3");
    a.port = 0x1234;
    // The address keeps its dotted order; the port 0x1234 goes low byte first, followed by two
    // zero bytes.
    EXPECT_EQ(take(makeAddressPacket(a)), (Bytes{20, 10, 1, 2, 3, 0x34, 0x12, 0, 0}));
}
