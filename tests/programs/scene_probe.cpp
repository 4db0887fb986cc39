// Starts up as the game does and runs a small battle with the real input:
// a 3 x 2 x 3 world with a floor, "Red" (local) with four armed mobile units
// and "Blue" with one unarmed unit out of reach. With the argument "host" it
// hosts on loopback. Prints the state when the game starts ("START") and
// when its loop ends ("END"): every unit (id, owner, position, window point,
// orders), the selection, the control groups, the camera and both chat
// lists; window points come from positions through the camera. Each Scroll
// Lock released prints the same state as it stands then ("SHOWN <n>", n
// counting from 1), so that a test can read what shows only for a while.
#include <cstdio>
#include <sstream>
#include <string>

#include <enet/enet.h>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/Camera.h"
#include "engine/NumericSettings.h"
#include "engine/Startup.h"
#include "hud/KeyBinding.h"
#include "net/Packet.h"
#include "support/UnitSummary.h"
#include "support/WorldBuild.h"

namespace {

// The window pixel (y down) of a world point under the camera.
glm::vec2 windowPoint(glm::vec3 p)
{
    const float xres = float(intSetting(Setting::XRes)), yres = float(intSetting(Setting::YRes));
    const glm::mat4 proj = glm::perspective(glm::radians(floatSetting(Setting::FieldOfView)), xres / yres, 1.0f, 5000.0f);
    const glm::vec4 clip = proj * mainCam.getView() * glm::vec4(p, 1.0f);
    const glm::vec2 ndc = glm::vec2(clip) / clip.w;
    return glm::vec2((ndc.x * 0.5f + 0.5f) * xres, (0.5f - ndc.y * 0.5f) * yres);
}

void printState(const std::string& when, World& w)
{
    mainCam.updateView();
    std::ostringstream out;
    out << when << "\n";
    for (const auto& [id, u] : w.getUnits()) {
        const glm::vec3 p = u->getPos();
        const glm::vec2 at = windowPoint(p);
        out << "UNIT " << id << ' ' << u->getFaction() << ' ' << p.x << ' ' << p.y << ' ' << p.z << " AT "
            << int(at.x) << ' ' << int(at.y) << " ORDERS " << queueSummary(*u) << "\n";
    }
    // A floor cell in the middle of the first row of sectors, and its window point.
    const glm::vec3 floor(14.5f, 1.0f, 6.5f);
    const glm::vec2 f = windowPoint(floor);
    out << "FLOOR 14 0 6 AT " << int(f.x) << ' ' << int(f.y) << "\n";
    out << "SELECTED";
    for (const Unit* u : w.getSelected())
        out << ' ' << u->getUUID();
    out << "\nGROUP0";
    for (int id : w.getCtrlGroup(0))
        out << ' ' << id;
    out << "\nCAMERA " << -mainCam.pos.x << ' ' << -mainCam.pos.y << ' ' << -mainCam.pos.z << ' ' << mainCam.angle.x
        << ' ' << mainCam.angle.y << ' ' << mainCam.angle.z << "\n";
    for (const std::string& line : w.getChatLog())
        out << "CHATLOG " << line << "\n";
    for (const std::string& line : w.getChatView())
        out << "CHATVIEW " << line << "\n";
    out << "STATE END\n";
    std::fputs(out.str().c_str(), stdout);
    std::fflush(stdout);
}

// SDL calls an event watch from its event pump, which the game loop drives
// on the main thread between its frames: the state printed is that of the
// frame before.
int showStateOnScrollLock(void*, SDL_Event* e)
{
    static int asked = 0;
    if (e->type == SDL_KEYUP && e->key.keysym.sym == SDLK_SCROLLLOCK && theWorld)
        printState("SHOWN " + std::to_string(++asked), *theWorld);
    return 1;
}

void runScene(bool hosting)
{
    SDL_Window* window = SDL_GL_GetCurrentWindow();
    World world(false);
    theWorld = &world;
    world.setSize(3, 2, 3);
    world.readySectors();
    fillFloor(world);
    Player red(1, "Red", false);
    red.addAlly(1);
    Player blue(2, "Blue", false);
    blue.addAlly(2);
    world.addPlayer(red);
    world.addPlayer(blue);
    world.generate(false, 0, 0);
    thisPlayer = 1;

    // Two tracks and blocks under a gun and a laser (reach about 11), as a
    // stream gives it (stop, hold, attack); named so that the camera starts
    // over the first.
    BluePrint made("Precursor");
    for (int x = 0; x < 2; ++x) {
        made.add(int2Mod(int(ModKind::Track), x, 0, 0));
        made.add(int2Mod(int(ModKind::Structure), x, 0, 1));
        made.add(int2Mod(int(ModKind::Structure), x, 1, 1));
    }
    made.add(int2Mod(int(ModKind::BWep), 0, 1, 0));
    made.add(int2Mod(int(ModKind::LaserG), 1, 1, 0));
    auto* armed = new BluePrint("Precursor");
    armed->read(made.toBytes(), world.getPlayer(1));
    world.getPlayer(1)->addTempPrint("Precursor", armed);
    auto crate = boxPrint("Crate", glm::ivec3(2, 1, 2), 1.0f, 1.0f);
    const glm::vec3 spots[4] = {{10, 2, 12}, {10, 2, 16}, {7, 2, 14}, {5, 2, 6}};
    for (glm::vec3 p : spots) {
        Unit* u = armed->buildUnit(1, true);
        u->setPos(p);
        world.placeUnit(u);
    }
    world.placeUnit(unitAt(*crate, 2, glm::vec3(26, 2, 14)));

    ENetHost* host = nullptr;
    if (hosting) {
        enet_initialize();
        ENetAddress any{};
        enet_address_set_host(&any, "127.0.0.1");
        host = enet_host_create(&any, 4, 2, 0, 0);
        server = host;
    } else {
        world.togPause();
    }

    // `run` places the camera so too.
    world.readyCamera();
    world.setRunning(true);
    printState("START", world);
    SDL_AddEventWatch(showStateOnScrollLock, nullptr);
    world.run(window);
    SDL_DelEventWatch(showStateOnScrollLock, nullptr);
    printState("END", world);

    if (host) {
        server = nullptr;
        enet_host_destroy(host);
        enet_deinitialize();
    }
    theWorld = nullptr;
}

} // namespace

int main(int argc, char* argv[])
{
    const bool hosting = argc > 1 && std::string(argv[1]) == "host";
    addStartupStep(StartupPoint::AfterCursors, readPrefs);
    addStartupStep(StartupPoint::AfterStars, [hosting] { runScene(hosting); });
    return SDL_main(argc, argv);
}
