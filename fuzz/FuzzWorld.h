#pragma once
// What the targets that go past their reader share: a scratch working folder
// with a few designs in "Blueprints", a small headless world, and a design
// whose unit moves, flies, builds, mines and fires.
#include <cstdlib>
#include <memory>
#include <string>

#include <cstdio>

#include <sys/stat.h>
#include <unistd.h>

#include "engine/FileSystem.h"
#include "units/BluePrint.h"
#include "units/Module.h"
#include "units/Player.h"
#include "units/Unit.h"
#include "world/Sector.h"
#include "world/World.h"

namespace fuzz {

// A design of one module of each working kind around a structure block.
inline BluePrint& workingDesign()
{
    static BluePrint* print = [] {
        auto* p = new BluePrint("Worker");
        const int kinds[] = {1, 2, 4, 7, 8, 10, 11, 15, 17, 14};
        int x = 0;
        for (int kind : kinds) {
            Module* m = int2Mod(kind, x % 4, 0, x / 4);
            m->fillHP();
            p->add(m);
            ++x;
        }
        return p;
    }();
    return *print;
}

// Makes a fresh folder under /tmp the working directory, once, and writes
// the map palette's designs into its "Blueprints" (all the working design).
inline void enterScratch()
{
    static const bool entered = [] {
        char path[] = "/tmp/korvfuzz-XXXXXX";
        if (!mkdtemp(path) || chdir(path) != 0)
            std::abort();
        std::string dir = std::string(path) + "/Blueprints";
        if (mkdir(dir.c_str(), 0700) != 0)
            std::abort();
        const auto bytes = workingDesign().toBytes();
        for (const char* name : {"cloud", "mine", "big cloud", "big mine", "Worker"}) {
            FILE* f = std::fopen(("Blueprints/" + std::string(name) + ".print").c_str(), "wb");
            if (!f)
                std::abort();
            std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        }
        return true;
    }();
    (void)entered;
}

/** A headless world installed as `theWorld`, with players 1 to `players`. */
struct SmallWorld {
    explicit SmallWorld(unsigned w = 2, unsigned h = 1, unsigned d = 2, int players = 3, bool floor = true) : world(false)
    {
        world.setSize(w, h, d);
        world.readySectors();
        for (int i = 1; i <= players; ++i) {
            Player p(i, "p" + std::to_string(i), false);
            p.addAlly(i);
            p.color = glm::vec3(0.25f * float(i));
            world.addPlayer(p);
        }
        theWorld = &world;
        if (!floor)
            return;
        for (int sx = 0; sx < world.getWidth(); ++sx)
            for (int sz = 0; sz < world.getDepth(); ++sz) {
                Sector* s = world.getSector(sx, 0, sz);
                for (int x = 0; x < 16; ++x)
                    for (int z = 0; z < 16; ++z)
                        s->addBlock(x, 0, z, Block(char(x), 0, char(z), 1));
            }
    }
    ~SmallWorld() { theWorld = nullptr; }
    SmallWorld(const SmallWorld&) = delete;
    SmallWorld& operator=(const SmallWorld&) = delete;

    // A finished unit of the working design under that id, placed.
    Unit* place(int id, int faction, glm::vec3 pos)
    {
        Unit* u = workingDesign().buildUnit(faction, true);
        u->setUUID(id);
        u->setPos(pos);
        world.placeUnit(u);
        return u;
    }

    void steps(int n)
    {
        for (int i = 0; i < n; ++i)
            world.step(1);
    }

    World world;
};

} // namespace fuzz
