// The game loop's frame, shared by the drawn game and a headless world, the
// clock rule and the event queue.
#include <iostream>

#include <SDL.h>

#include "ai/AI.h"
#include "engine/Analytic.h"
#include "engine/Camera.h"
#include "engine/GameOptions.h"
#include "engine/Local.h"
#include "engine/Sound.h"
#include "hud/GameInput.h"
#include "hud/PointerInput.h"
#include "net/Inbox.h"
#include "net/Packet.h"
#include "net/Replay.h"
#include "units/Unit.h"
#include "world/Effect.h"
#include "world/Event.h"
#include "world/Sector.h"
#include "world/World.h"
#include "world/WorldDraw.h"
#include "world/WorldHud.h"

namespace {

// A host tells each player its resources (14) and everybody's figures (23)
// once each this many ticks.
constexpr uint32_t kTellEvery = 70;

// Whether a frame that stepped `ticks` ticks up to `time` passed a multiple
// of `every`: once for the frame, however many ticks it stepped.
bool passedMultiple(uint32_t time, int ticks, uint32_t every)
{
    return ticks > 0 && time / every != (time - uint32_t(ticks)) / every;
}

} // namespace

bool clockAdvances(bool networked, bool paused, int menuDrop)
{
    return networked || (menuDrop == 0 && !paused);
}

FrameClock tickClock(FrameClock c, uint32_t now, bool advancing)
{
    if (!advancing)
        c.baseTime += now - c.lastClock;
    const uint32_t lastTime = c.time;
    c.lastClock = now;
    c.time = (c.lastClock - c.baseTime) / 14u;
    const int64_t delta = int64_t(c.time) - int64_t(lastTime);
    c.deltaTime = delta < 0 ? 0 : int(delta);
    c.cameraTicks = advancing ? c.deltaTime : 1;
    return c;
}

void World::addEvent(Event* e)
{
    if (!e)
        return;
    std::lock_guard<std::mutex> hold(eventLock);
    eventQueue.push_back(e);
}

size_t World::pendingEvents()
{
    std::lock_guard<std::mutex> hold(eventLock);
    return eventQueue.size();
}

void World::digestEvents()
{
    for (;;) {
        Event* e;
        {
            std::lock_guard<std::mutex> hold(eventLock);
            if (eventQueue.empty())
                return;
            e = eventQueue.front();
            eventQueue.pop_front();
        }
        e->digest();
        delete e;
    }
}

void World::run(SDL_Window* window)
{
    if (!window) {
        std::cerr << "The game loop needs a window; a world without one is stepped." << std::endl;
        return;
    }
    t1Point.str("World start run.");
    running = true;
    // Nothing of the previous game's input carries over: an open chat bar,
    // a drag, edge panning or a held Shift.
    resetInput();
    readyCamera();
    quit = false;
    decided = false;
    clock = FrameClock::startAt(SDL_GetTicks());
    time = 0;
    framesRun = 0;
    // The opening tip names the key that switches the camera mode.
    setTipBox(getLocalText("TIP1") + " " + gameOptions.getString("CAMERA", "Tab") + " " + getLocalText("TIP3"), 2);
    while (!quit) {
        frame(window, -1);
        if (++framesRun == frameLimit)
            quit = true;
    }
    closeGame();
}

void World::closeGame()
{
    if (server)
        broadcastPacket(decided ? makeGOPacket(factions) : makeStandingsPacket(factions));
}

void World::frame(SDL_Window* window, int ticks)
{
    const bool draw = window != nullptr;
    // While the in-game menu is open it reads the frame's events.
    const int menuDrop = hud->getMenuDrop() != 0.0f ? 1 : 0;
    // The packets the network thread decoded are applied first, then the events.
    drainInbox();
    digestEvents();

    t1Point.str("Process Input & Stars\n");
    glm::mat4 view(1.0f);
    if (draw) {
        if (menuDrop != 0)
            hud->menuInput();
        else
            gameInput(quit);
        if (ticks < 0) {
            const bool networked = server != nullptr || clientPeer != nullptr;
            clock = tickClock(clock, SDL_GetTicks(), clockAdvances(networked, pause, menuDrop));
            time = clock.time;
            deltaTime = clock.deltaTime;
            mainCam.tick(clock.cameraTicks);
        } else {
            deltaTime = ticks;
            time += uint32_t(ticks);
            mainCam.tick(ticks);
        }
        view = mainCam.getView();
        beginScene(view);
        t1Point.str("render terrain\n");
        renderTerrain(view);
    } else {
        deltaTime = ticks < 0 ? 0 : ticks;
        time += uint32_t(deltaTime);
    }

    t1Point.str("tick sector\n");
    // Each sector is drawn right before its tick. An idle sector's tick
    // would change nothing and is passed over; the heads of the sectors
    // to tick a few steps on are fetched while this one ticks.
    constexpr size_t kFetchAhead = 8;
    for (size_t i = 0; i < sectors.size(); ++i) {
        if (i + kFetchAhead < sectors.size() && (sectorFlags[i + kFetchAhead] & Sector::kStirred))
            sectors[i + kFetchAhead]->prefetchHead();
        Sector* s = sectors[i];
        if (draw)
            s->render(view, deltaTime);
        if (!(sectorFlags[i] & Sector::kStirred))
            continue;
        s->tick(this, deltaTime);
        // The tick may have changed the listing flag: only its own is cleared.
        if (s->isIdle())
            sectorFlags[i] &= uint8_t(~Sector::kStirred);
    }
    // The mixer never reads the world: it is handed the ears and the loops' units.
    if (soundPlayer) {
        soundPlayer->setListener(-mainCam.pos, mainCam.angle.y);
        soundPlayer->updateLoops([this](int32_t uid) -> std::optional<glm::vec3> {
            if (const Unit* u = getUnit(uid))
                return u->getPos();
            return std::nullopt;
        });
    }

    if (draw) {
        t1Point.str("render selects\n");
        renderSelects(view);
        t1Point.str("render projectiles\n");
        for (const Sector* s : sectors)
            s->renderProj(view);
    }

    t1Point.str("tick fx\n");
    // Kept in order; one added during the pass is ticked in it too.
    size_t kept = 0;
    for (size_t i = 0; i < effects.size(); ++i) {
        Effect* e = effects[i];
        e->tick(deltaTime);
        if (draw)
            e->render(view);
        if (e->isDone())
            delete e;
        else
            effects[kept++] = e;
    }
    effects.resize(kept);

    t1Point.str("render ui\n");
    if (draw) {
        // The tip box first: the HUD's menu page slides in over it.
        renderTipBox();
        hud->render(showUI);
    }
    if (!chatView.empty())
        chatTimer += deltaTime;
    renderChat(draw);
    if (draw)
        renderTooltip();

    t1Point.str("digest events\n");
    digestEvents();

    t1Point.str("tick ai\n");
    updatePlayerStats();
    if (!takesRecords()) {
        const bool tell = passedMultiple(time, deltaTime, kTellEvery);
        for (size_t x = 1; x < factions.size(); ++x) {
            Player& p = factions[x];
            if (p.ai && p.units > 0)
                p.ai->tick(deltaTime);
            else if (tell && p.peer)
                sendPacket(p.peer, make2fPacket(14, p.getCarb(), p.getHydro()));
        }
        // Everybody's figures go to the players (and the recordings) too:
        // a client's score screen shows the host's.
        if (server && tell)
            broadcastPacket(makeStandingsPacket(factions));
    }

    t1Point.str("do Replay/n");
    if (replay && replay->isReadReplay() && !replay->simGame(int(time))) {
        // The last records' events still apply: the host's game over is
        // usually among them, and decides how the game ended.
        digestEvents();
        quit = true;
    }

    tickDeathQueue();

    // What this frame recorded is on disk before the next one.
    if (replay)
        replay->flush();

    t1Point.str("World end loop\n");
    if (draw)
        SDL_GL_SwapWindow(window);
}
