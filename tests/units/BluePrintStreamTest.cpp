#include "units/BluePrint.h"

#include <gtest/gtest.h>

#include "engine/ByteStream.h"
#include "units/Ability.h"
#include "units/Player.h"
#include "units/SimpleAbilities.h"

namespace {

std::vector<int> abilityTypes(const BluePrint& print)
{
    std::vector<int> types;
    for (Ability* a : print.getAbles())
        types.push_back(a->getType());
    return types;
}

std::vector<uint8_t> bytesOf(std::initializer_list<int> values)
{
    std::vector<uint8_t> out;
    for (int v : values)
        out.push_back(static_cast<uint8_t>(v));
    return out;
}

} // namespace

TEST(BluePrintStream, EmptyDesign)
{
    BluePrint empty("E");
    EXPECT_EQ(empty.toBytes(), bytesOf({0x25, 0x00}));

    BluePrint read("E");
    read.read(empty.toBytes(), nullptr);
    EXPECT_TRUE(read.isLoaded());
    EXPECT_EQ(read.getNumBlocks(), 0);
    EXPECT_EQ(abilityTypes(read), (std::vector<int>{5, 9}));
    EXPECT_EQ(read.getCenter(), glm::vec3(8.5f));
    EXPECT_EQ(read.getRadius(), -7.5f);
    EXPECT_EQ(read.getHeight(), -7.5f);
    EXPECT_EQ(read.getFlatRadius(), -7.5f);

    // Nothing at all (a missing file) reads the same way.
    BluePrint none("N");
    none.read(std::span<const uint8_t>(), nullptr);
    EXPECT_TRUE(none.isLoaded());
    EXPECT_EQ(abilityTypes(none), (std::vector<int>{5, 9}));
    EXPECT_EQ(none.getRadius(), -7.5f);
}

TEST(BluePrintStream, Description)
{
    const struct { size_t length; size_t kept; } cases[] = {{0, 0}, {200, 200}, {255, 255}, {300, 255}};
    for (const auto& c : cases) {
        BluePrint print("D");
        std::string text;
        for (size_t i = 0; i < c.length; ++i)
            text.push_back(static_cast<char>('a' + i % 26));
        print.setDesc(text);
        const auto bytes = print.toBytes();
        ASSERT_EQ(bytes.size(), 2 + c.kept);
        EXPECT_EQ(bytes[1], c.kept);
        BluePrint back("D");
        back.read(bytes, nullptr);
        EXPECT_EQ(back.getDesc(), text.substr(0, c.kept));
        EXPECT_EQ(back.toBytes(), bytes);
    }
    // A header cut short keeps only the bytes that are there.
    BluePrint cut("C");
    cut.read(bytesOf({0x25, 10, 'a', 'b'}), nullptr);
    EXPECT_EQ(cut.getDesc(), "ab");
    EXPECT_EQ(cut.getNumBlocks(), 0);
}

TEST(BluePrintStream, FirstByteDecidesTheForm)
{
    testing::internal::CaptureStdout();
    BluePrint headerless("H");
    // First byte 5: read from byte 0, so the record (5, 0, 0) kind 0 is bad.
    headerless.read(bytesOf({5, 0, 0, 0}), nullptr);
    BluePrint dropped("D");
    // First byte 0x41 is dropped: the record starts at byte 1 with kind 200.
    dropped.read(bytesOf({0x41, 1, 2, 3, 200}), nullptr);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "Loaded bad mod: 0\nLoaded bad mod: -56\n");
    EXPECT_EQ(headerless.getDesc(), "");
    EXPECT_EQ(abilityTypes(dropped), (std::vector<int>{5, 9}));
}

TEST(BluePrintStream, BuiltinDesignsHaveTheirSizes)
{
    const size_t sizes[] = {146, 266, 124, 146, 112, 59};
    for (int choice = 0; choice < 6; ++choice) {
        const auto bytes = builtinPrint(choice);
        EXPECT_EQ(bytes.size(), sizes[choice]) << choice;
        EXPECT_LE(bytes[0], 16) << "read headerless";
    }
    EXPECT_EQ(builtinPrint(7).data(), builtinPrint(0).data());
    EXPECT_EQ(builtinPrint(-1).data(), builtinPrint(0).data());
}

TEST(BluePrintStream, DesignSummary)
{
    ByteWriter out;
    out.f32(1.5f);
    out.f32(2.5f);
    out.f32(40.0f);
    out.text8("Tank");
    out.u8(5);
    for (int code : {3, 5, 6, 0, 77})
        out.u8(static_cast<uint8_t>(code));
    BluePrint mini("");
    ByteReader in(out.data());
    ASSERT_TRUE(mini.readMini(in));
    EXPECT_TRUE(in.atEnd());
    EXPECT_EQ(mini.getName(), "Tank");
    EXPECT_EQ(mini.getHeight(), 1.5f);
    EXPECT_EQ(mini.getFlatRadius(), 2.5f);
    EXPECT_EQ(mini.getMaxHP(), 40);
    EXPECT_EQ(abilityTypes(mini), (std::vector<int>{4, 4, 6, 4, 4}));
    auto* attack = static_cast<AClient*>(mini.getAbility(0));
    EXPECT_EQ(attack->getIconName(), "A");
    EXPECT_EQ(attack->getName(), "Tank");
    EXPECT_EQ(mini.findAbility(3, 1, true), attack);
    EXPECT_EQ(mini.findAbility(3, 1, false), nullptr);
    EXPECT_EQ(mini.findAbility(6, 1, false), mini.getAbility(2));
    auto* unknown = static_cast<AClient*>(mini.getAbility(4));
    EXPECT_EQ(unknown->getIconName(), "X");
    EXPECT_EQ(unknown->getName(), "");
    EXPECT_EQ(mini.getAbility(5), nullptr);
    EXPECT_EQ(mini.getAbility(-1), nullptr);

    // Short records and counts past 127 change nothing.
    const std::vector<std::vector<uint8_t>> bad = {
        bytesOf({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 200}),
        bytesOf({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 'a', 128}),
        bytesOf({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 'a', 3, 1}),
        bytesOf({0, 0, 0}),
    };
    for (const auto& bytes : bad) {
        BluePrint keep("keep");
        ByteReader badIn(bytes);
        EXPECT_FALSE(keep.readMini(badIn));
        EXPECT_EQ(keep.getName(), "keep");
        EXPECT_TRUE(keep.getAbles().empty());
    }
}

TEST(BluePrintStream, ClientAbilities)
{
    const struct { char code; const char* icon; bool callback; } table[] = {
        {0, "B", true}, {1, "R", true}, {2, "H", true}, {3, "A", true}, {5, "S", false},
        {7, "SR", true}, {8, "U", false}, {9, "HP", false}, {4, "X", false}, {42, "X", false},
    };
    for (const auto& row : table) {
        Ability* a = makeClientAbility(3, row.code, "D");
        ASSERT_EQ(a->getType(), 4);
        auto* proxy = static_cast<AClient*>(a);
        EXPECT_EQ(proxy->getIconName(), row.icon);
        EXPECT_EQ(proxy->getHasCallback(), row.callback);
        EXPECT_EQ(proxy->getOrder(), 3);
        EXPECT_EQ(proxy->getAbleType(), row.code);
        EXPECT_EQ(proxy->getName(), std::string(row.icon) == "X" ? "" : "D");
        delete a;
    }
    Ability* place = makeClientAbility(9, 6, "whatever");
    EXPECT_EQ(place->getType(), 6);
    EXPECT_EQ(place->getTip(), "Set Build Place");
    delete place;
}

TEST(BluePrintStream, MakePre1KeepsAStoredPrecursor)
{
    Player p(1, "a", false);
    p.precursorChoice = 7;
    BluePrint* made = BluePrint::makePre1(&p);
    EXPECT_EQ(made->getName(), "Precursor");
    p.setPrecursor(made);
    p.precursorChoice = 2;
    EXPECT_EQ(BluePrint::makePre1(&p), made);
}
