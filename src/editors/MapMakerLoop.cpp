// The map maker's frame loop and its drawing.
#include "editors/MapMaker.h"

#include <GL/glew.h>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/Camera.h"
#include "engine/Model.h"
#include "engine/NumericSettings.h"
#include "engine/ShaderHelp.h"
#include "engine/Vao.h"
#include "units/BluePrint.h"
#include "ui/Container.h"
#include "world/Map.h"
#include "world/ProtoWorld.h"
#include "world/GridIndex.h"
#include "world/Sector.h"
#include "world/WorldDraw.h"

namespace {

// Binds the named shader program and returns it, so the caller can set that program's uniforms;
// each render pass below starts with it.
GLuint useProgram(const char* name)
{
    const GLuint program = getShader(name);
    glUseProgram(program);
    return program;
}

// A palette design drawn with its centre at `at` (blocks), unturned, the
// alternative pass on and the whole cell box.
void drawPrint(BluePrint* print, const glm::mat4& view, glm::vec3 at)
{
    print->render(glm::translate(view, at - print->getCenter()), 0.0f, true, glm::ivec3(0), glm::ivec3(16));
}

} // namespace

void MapMaker::run(SDL_Window* window)
{
    // The camera is set up for the map maker here and set back to the battle placement when the
    // loop ends.
    mainCam.place = CamPlace::MapMaker;
    mainCam.setup();
    // Camera positions are stored negated (the input takes -mainCam.pos as the eye), and a sector
    // spans 16 units: with width 10 and height 4 the eye sits at x = 80, the middle of 160 units,
    // and y = 64, the map's top.
    mainCam.pos = glm::vec3(-8.0f * float(width), -16.0f * float(height), -8.0f);
    mainCam.angle = glm::vec3(0.95f, 0.0f, 0.0f);
    mainCam.toggleMode();
    // No file is named for the session, so Save refuses until Save As or a load names one.
    saveFile = "";
    bool quit = false;
    while (!quit) {
        const Uint32 t0 = SDL_GetTicks();
        // The input inside the frame sets quit on a quit event or on Escape.
        frame(quit);
        // The frame's own time and 16 ms more.
        SDL_Delay(SDL_GetTicks() - t0 + 16);
        SDL_GL_SwapWindow(window);
    }
    mainCam.place = CamPlace::Battle;
}

void MapMaker::frame(bool& quit)
{
    startFrame();
    // Input comes first, so the camera tick and the drawing use this frame's motion and clicks.
    mapperInput(quit);
    mainCam.tick(1);
    const glm::mat4 view = mainCam.getView();
    beginScene(view);
    renderTerrain(view);
    renderBorders(view);
    renderUnits(view);
    renderStarts(view);
    // The panel is drawn last, with depth testing off, over the scene.
    renderUI();
}

void MapMaker::renderTerrain(glm::mat4 view)
{
    // Terrain models are drawn only while the preview flag is on; borders, units and starts draw
    // either way.
    if (!previewMods)
        return;
    const GLuint program = useProgram("debris");
    bindTerrainTextures();
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y)
            for (int z = 0; z < depth; ++z) {
                const Sector* s = getSector(x, y, z);
                if (!s || !s->getModel())
                    continue;
                // Each sector's model is in its own coordinates, moved 16 units per cell index:
                // cell (2,0,1) is drawn at (32,0,16).
                setUniform(program, "viewMatrix", glm::translate(view, 16.0f * glm::vec3(x, y, z)));
                s->getModel()->render();
            }
    // In place mode 1 the module about to be placed is drawn in the cell that holds the pointer's
    // pre-place point.
    if (placeMode == 1 && preMod) {
        setUniform(program, "viewMatrix", glm::translate(view, 16.0f * glm::vec3(cellIndex(prePlace))));
        preMod->render();
    }
    glBindVertexArray(0);
}

void MapMaker::renderBorders(glm::mat4 view)
{
    const GLuint program = useProgram("sel");
    setUniform(program, "viewMatrix", view);
    setUniform(program, "color", glm::vec4(1, 1, 1, 1));
    // mapFrame is a unit wire box, scaled here to the whole map at 16 units per sector and below
    // to one red cell.
    setUniform(program, "modelMatrix", glm::scale(glm::mat4(1.0f), 16.0f * glm::vec3(width, height, depth)));
    mapFrame->render();
    if (placeMode == 1) {
        // Only the pointed cell can match: no walk over the grid is needed.
        const glm::ivec3 c = cellIndex(preSelect);
        if (getSector(c.x, c.y, c.z)) {
            setUniform(program, "color", glm::vec4(1, 0, 0, 1));
            glm::mat4 model = glm::translate(glm::mat4(1.0f), 16.0f * glm::vec3(c));
            setUniform(program, "modelMatrix", glm::scale(model, glm::vec3(16.0f)));
            mapFrame->render();
        }
    }
    glBindVertexArray(0);
}

void MapMaker::renderUnits(glm::mat4 view)
{
    BluePrint::bindModuleTextures();
    // Each unit's xyz is its position in world units and its w indexes the map's unit prints; an
    // index with no print draws nothing.
    for (const glm::ivec4& u : curMap->units)
        if (BluePrint* print = curMap->getUnitPrint(u.w))
            drawPrint(print, view, glm::vec3(u));
    // In unit mode the current print is previewed over the selected cell, lifted by its height
    // plus one.
    if (placeMode == 3)
        if (BluePrint* print = curMap->getUnitPrint(curUnit))
            drawPrint(print, view, 16.0f * preSelect + glm::vec3(0, print->getHeight() + 1.0f, 0));
    glBindVertexArray(0);
}

void MapMaker::renderStarts(glm::mat4 view)
{
    // The markers' spin goes on across editor sessions.
    static float rot = 0.0f;
    // The markers turn 0.01 rad per frame, a full turn about every 628 frames.
    rot += 0.01f;
    const GLuint program = useProgram("mod");
    setUniform(program, "viewMatrix", view);
    setUniform(program, "alpha", 0.3f);
    auto marker = [&](glm::vec3 at) {
        // Each marker floats 4 units above its start point, tipped a quarter turn (1.570795 rad)
        // about x, spun about y and drawn at half size.
        glm::mat4 model = glm::translate(glm::mat4(1.0f), at + glm::vec3(0, 4, 0));
        model = glm::rotate(model, rot, glm::vec3(0, 1, 0));
        model = glm::rotate(model, 1.570795f, glm::vec3(1, 0, 0));
        setUniform(program, "modelMatrix", glm::scale(model, glm::vec3(0.5f)));
        arrow->render();
    };
    for (const glm::vec3& s : curMap->getProto()->startLoc)
        marker(s);
    if (placeMode == 2)
        marker(16.0f * preSelect);
    glBindVertexArray(0);
}

void MapMaker::renderUI()
{
    // The program is bound before the null check, so it stays current even when no panel is drawn.
    const GLuint program = useProgram("hud");
    if (!ui || !cVAO)
        return;
    const glm::vec2 size = ui->getSize();
    const int xres = intSetting(Setting::XRes), yres = intSetting(Setting::YRes);
    glDisable(GL_DEPTH_TEST);
    glBindVertexArray(cVAO->vao);
    setUniform(program, "mode", 0);
    // The quad's corner goes to the window's top (y = YRes in the y-up projection), is scaled to
    // the panel's size and flipped in y, so the texture's rows run top down.
    glm::mat4 model = glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, float(yres), 0.0f));
    model = glm::scale(model, glm::vec3(size.x, size.y, 1.0f));
    setUniform(program, "modelMatrix", glm::scale(model, glm::vec3(1.0f, -1.0f, 1.0f)));
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, ui->getTexture());
    glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
    glBindVertexArray(0);
    // The widgets draw into their own framebuffers: back to the frame's own.
    GLint target = 0;
    // The binding in force now, not framebuffer 0, is the one the update must give back.
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &target);
    ui->update();
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(target));
    glViewport(0, 0, xres, yres);
    glEnable(GL_DEPTH_TEST);
}

bool MapMaker::hudInput(SDL_Event& e)
{
    // False when no panel is shown, so the event goes on to the camera and to placing.
    return ui ? ui->hitEvent(e) : false;
}
