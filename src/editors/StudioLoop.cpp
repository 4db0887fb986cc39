// The studio's frame loop and its drawing.
#include "editors/Studio.h"

#include <GL/glew.h>
#include <glm/gtc/matrix_transform.hpp>

#include "editors/StudioHUD.h"
#include "editors/StudioInput.h"
#include "engine/Camera.h"
#include "frontend/Campaign.h"
#include "engine/Model.h"
#include "engine/ShaderHelp.h"
#include "engine/StarScape.h"
#include "engine/Textures.h"
#include "engine/Vao.h"
#include "units/BluePrint.h"
#include "units/Module.h"

namespace {

// Every 90-degree turn below uses this angle in radians.
constexpr float kQuarterTurn = 1.570795f;

// Makes the named shader current and returns it, so the caller can set uniforms on the same
// program.
GLuint useProgram(const char* name)
{
    const GLuint program = getShader(name);
    glUseProgram(program);
    return program;
}

// The model matrix of a mirror plane: the plate lies in the x-z plane and is
// turned upright for x and z mirrors.
glm::mat4 mirrorModel(glm::vec3 m)
{
    // A mirror with z above 0 is tipped about -x, one with x above 0 about z; any other mirror
    // keeps the plate flat.
    glm::mat4 model = glm::translate(glm::mat4(1.0f), deMirror(m, 1.0f));
    if (m.z > 0)
        model = glm::rotate(model, kQuarterTurn, glm::vec3(-1, 0, 0));
    if (m.x > 0)
        model = glm::rotate(model, kQuarterTurn, glm::vec3(0, 0, 1));
    return model;
}

glm::mat4 frameModel(glm::vec3 cell)
{
    glm::mat4 model = glm::translate(glm::mat4(1.0f), cell + glm::vec3(0.5f));
    model = glm::scale(model, glm::vec3(1.1f));
    return glm::translate(model, glm::vec3(-0.5f));
}

} // namespace

// Places the camera for the studio, runs frames until `quit` is set, then hands the camera back to
// battle.
void Studio::run(SDL_Window* window)
{
    mainCam.place = CamPlace::Studio;
    mainCam.setup();
    mainCam.pos = glm::vec3(-16, -8, -8);
    mainCam.angle = glm::vec3(0.95f, -1.5705f, 0);
    quit = false;
    showPanels();
    StudioClock clock{SDL_GetTicks()};
    while (!quit)
        frame(window, clock.advance(SDL_GetTicks()));
    mainCam.place = CamPlace::Battle;
}

// Acts only while `hud` is still `noPanels`, so calling it again keeps the panels already made.
void Studio::showPanels()
{
    if (hud != &noPanels)
        return;
    ownPanels = std::make_unique<StudioHUD>(this);
    setPanels(ownPanels.get());
    if (campaign) {
        hud->setFolder("Campaigns/" + campaign->getName());
        hud->popMods();
    }
    hud->setUI(cMod, cSize);
    designChanged();
    hud->updateModStats(nxtCube);
    hud->updateSUButton(isStartUnit);
    hud->setDesc(print->getDesc());
    // The command card is filled at the start of the next frame, not here.
    resetHUD = true;
}

// Input and the camera step come before the view matrix is read, so each frame draws the state of
// its own input.
void Studio::frame(SDL_Window* window, int dt)
{
    studioInput(quit);
    mainCam.tick(dt);
    const GLuint mod = useProgram("mod");
    setUniform(mod, "playerPos", -mainCam.pos);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    const glm::mat4 view = mainCam.getView();
    if (theStars)
        theStars->render(view);
    if (resetHUD) {
        hud->setCC(nxtCube);
        resetHUD = false;
    }
    // View 3 turns the design by 0.01 per frame and draws no plate, mirrors, tips or panels.
    if (cView == 3) {
        present += 0.01f;
        print->render(view, present, true, glm::ivec3(0), glm::ivec3(16));
    } else {
        renderPlate(view);
        drawDesign(view);
        // A `pSpot` of all zeros means no cell is pointed at: then there is no preview and no
        // pointed frame.
        if (pSpot != glm::vec4(0.0f) && cMode == 0)
            renderNextCube(view);
        else if (cMode == 1)
            renderSelection(view);
        renderMirrors(view);
        renderArrow(view);
        // Tips and panels are drawn last, over the scene.
        tips->render();
        hud->render();
    }
    if (window)
        SDL_GL_SwapWindow(window);
}

// View 0 draws the whole 16-cube grid. View 1 draws only the part within the cross-section bounds
// and frames it. View 4 draws the heat picture.
void Studio::drawDesign(glm::mat4 view)
{
    switch (cView) {
    case 0:
        print->render(view, 0, true, glm::ivec3(0), glm::ivec3(16));
        break;
    case 1: {
        glm::vec3 lo(0), hi(16);
        getCSSBounds(lo, hi);
        print->render(view, 0, false, glm::ivec3(lo), glm::ivec3(hi));
        renderCSS(view);
        break;
    }
    case 4:
        print->renderHeat(view, 0, 0);
        break;
    default:   // the tech tree shows in the panels
        break;
    }
}

// The square is made at the first draw. Then 256 tiles are drawn, each turned a quarter turn about
// x into the x-z plane at its cell corner.
void Studio::renderPlate(glm::mat4 view)
{
    if (!plate)
        plate = std::make_unique<vao::CornerSquare>();
    const GLuint program = useProgram("plate");
    setUniform(program, "viewMatrix", view);
    glBindVertexArray(plate->vao);
    glActiveTexture(GL_TEXTURE0);
    for (int x = 0; x < 16; ++x) {
        for (int z = 0; z < 16; ++z) {
            glm::mat4 model = glm::translate(glm::mat4(1.0f), glm::vec3(x, 0, z));
            model = glm::rotate(model, kQuarterTurn, glm::vec3(1, 0, 0));
            setUniform(program, "modelMatrix", model);
            glBindTexture(GL_TEXTURE_2D, getTexture("plate"));
            glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
        }
    }
    glBindVertexArray(0);
}

// The arrow stands at the plate's centre (8, 0.25, 8), a quarter turn about -y.
void Studio::renderArrow(glm::mat4 view)
{
    const GLuint program = useProgram("simple");
    glm::mat4 model = glm::translate(glm::mat4(1.0f), glm::vec3(8, 0.25f, 8));
    model = glm::rotate(model, kQuarterTurn, glm::vec3(0, -1, 0));
    setUniform(program, "viewMatrix", view * model);
    arrow->render();
    glBindVertexArray(0);
}

void Studio::renderMirrors(glm::mat4 view)
{
    const GLuint program = useProgram("simple");
    // With depth writes off, the planes do not hide cubes or frames drawn after them.
    glDepthMask(GL_FALSE);
    for (const glm::vec3& m : mirrors) {
        setUniform(program, "viewMatrix", view * mirrorModel(m));
        mirror->render();
    }
    // In mode 2 the plane under the pointer is shown as well, unless `mirrorVector` gives none.
    if (cMode == 2 && pSpot != glm::vec4(0.0f)) {
        const glm::vec3 v = mirrorVector();
        if (v != glm::vec3(0.0f)) {
            setUniform(program, "viewMatrix", view * mirrorModel(v));
            mirror->render();
        }
    }
    // Must be restored: with the mask off, the next frame's `glClear` would leave the depth buffer
    // uncleared.
    glDepthMask(GL_TRUE);
    glBindVertexArray(0);
}

void Studio::renderNextCube(glm::mat4 view)
{
    BluePrint::bindModuleTextures();
    const GLuint program = useProgram("mod");
    setUniform(program, "viewMatrix", view);
    setUniform(program, "alpha", 0.5f);
    // The preview cube is drawn half transparent at the cell `getAdj` gives for the pointed spot.
    nxtCube->render(nullptr, glm::translate(glm::mat4(1.0f), getAdj(pSpot)), program);
    glBindVertexArray(0);
}

void Studio::renderSelection(glm::mat4 view)
{
    const GLuint program = useProgram("sel");
    setUniform(program, "viewMatrix", view);
    setUniform(program, "color", glm::vec4(1, 1, 1, 1));
    // Selected cells get white frames and the pointed cell a green one.
    for (const glm::vec3& c : selected) {
        setUniform(program, "modelMatrix", frameModel(c));
        selFrame->render();
    }
    setUniform(program, "color", glm::vec4(0, 1, 0, 1));
    if (pSpot != glm::vec4(0.0f)) {
        setUniform(program, "modelMatrix", frameModel(glm::vec3(pSpot)));
        selFrame->render();
    }
    glBindVertexArray(0);
}

void Studio::renderCSS(glm::mat4 view)
{
    const GLuint program = useProgram("sel");
    setUniform(program, "viewMatrix", view);
    setUniform(program, "color", glm::vec4(0, 1, 0, 1));
    glm::vec3 lo(0), hi(16);
    getCSSBounds(lo, hi);
    // Stretches the unit frame to the bounds: lo (2,0,2) and hi (6,4,6) give a box 4 cells on each
    // side starting at (2,0,2).
    glm::mat4 model = glm::translate(glm::mat4(1.0f), lo);
    model = glm::scale(model, hi - lo);
    setUniform(program, "modelMatrix", model);
    selFrame->render();
    glBindVertexArray(0);
}
