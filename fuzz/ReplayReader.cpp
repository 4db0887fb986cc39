// Fuzzes replay files: the bytes as a recording, opened and checked, then
// played to its end in a small headless world with no network: its lobby
// part, its loading part and frame after frame the game.
#include <cstdint>
#include <climits>
#include <cstdio>

#include "FuzzWorld.h"
#include "net/NetScreens.h"
#include "net/Network.h"
#include "net/Replay.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::enterScratch();
    FILE* f = std::fopen("fuzz.replay", "wb");
    if (!f)
        return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);

    // The grid exists, as it does once loading has made it.
    fuzz::SmallWorld w(2, 1, 2, 3);
    netWorld = &w.world;
    w.world.setupReplay(true, "fuzz.replay");
    w.world.loadReplay();
    w.world.endLoad();
    thisPlayer = 0;
    w.world.setRunning(true);
    for (int frame = 0; frame < 100 && !w.world.hasQuit(); ++frame)
        w.world.step(1);
    // The records still to come, stamped however far ahead, fed a frame's
    // share at a time (one stamped with the greatest time is never due).
    if (Replay* r = w.world.getReplay())
        for (size_t fed = r->fedCount(); r->simGame(INT32_MAX) && r->fedCount() > fed;)
            fed = r->fedCount();
    w.world.digestEvents();
    w.steps(2);
    netWorld = nullptr;
    return 0;
}
