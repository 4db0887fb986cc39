// The map maker's input: every event turned into camera motion, panel input,
// pointer rays and clicks.
#include "editors/MapMaker.h"

#include "engine/Camera.h"
#include "engine/NumericSettings.h"
#include "hud/PointerInput.h"

namespace {

bool pointerMode() { return mainCam.mode == 1; }

// The panel sees a copy: routing moves the pointer into a widget's own pixels.
bool offerPanel(MapMaker* maker, const SDL_Event& e)
{
    SDL_Event copy = e;
    return maker && maker->hudInput(copy);
}

void handleEvent(const SDL_Event& e, bool& quit)
{
    MapMaker* maker = theMaker;
    switch (e.type) {
    case SDL_QUIT: quit = true; break;
    case SDL_KEYDOWN:
        if (pointerMode()) {
            offerPanel(maker, e);
            // A key pressed over the panel's strip reaches the panel alone.
            if (mainCam.mouseLoc.x <= float(intSetting(Setting::StudioWidth)))
                break;
        }
        moveKeyDown(e);
        if (e.key.keysym.sym == SDLK_ESCAPE)
            quit = true;
        break;
    case SDL_KEYUP:
        moveKeyUp(e);
        if (e.key.keysym.sym == SDLK_ESCAPE)
            quit = true;
        break;
    case SDL_TEXTINPUT:
        if (pointerMode())
            offerPanel(maker, e);
        break;
    case SDL_MOUSEMOTION:
        mainCam.mouseLoc = glm::vec2(float(e.motion.x), float(e.motion.y));
        if (maker) {
            if (pointerMode()) {
                checkMousePan(e);
                if (!offerPanel(maker, e))
                    maker->setPrePlace(-mainCam.pos, buildRay(e.motion.x, e.motion.y));
            } else {
                maker->setPrePlace(-mainCam.pos, cameraForward());
            }
        }
        doCamMotion(e);
        break;
    case SDL_MOUSEBUTTONDOWN:
        if (pointerMode() && offerPanel(maker, e))
            break;
        doDragDown(e);
        if (maker && e.button.button == SDL_BUTTON_LEFT)
            maker->place();
        else if (maker && e.button.button == SDL_BUTTON_RIGHT)
            maker->remove();
        break;
    case SDL_MOUSEBUTTONUP: doDragUp(e); break;
    case SDL_MOUSEWHEEL:
        offerPanel(maker, e);
        if (maker)
            maker->changeMeta(e.wheel.y);
        break;
    default: break;   // window events, the front end's user events
    }
}

} // namespace

void mapperInput(bool& quit)
{
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        checkGlobalEvents(e);
        handleEvent(e, quit);
    }
}
