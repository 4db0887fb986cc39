#include "frontend/PrintSpinner.h"

#include <cstdio>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/Camera.h"
#include "engine/FileSystem.h"
#include "engine/Random.h"
#include "units/BluePrint.h"

namespace {
const char* const kFolder = "Blueprints";
}

std::optional<std::string> PrintSpinner::pick(const std::optional<std::vector<std::string>>& entries, int draw)
{
    if (!entries)
        return std::nullopt;
    std::vector<const std::string*> designs;
    for (const std::string& name : *entries)
        if (isFileOfKind(name, FileKind::Design))
            designs.push_back(&name);
    if (designs.empty())
        return std::nullopt;
    return *designs[size_t(draw) % designs.size()];
}

PrintSpinner::PrintSpinner(int w, int h) : Component(w, h, true)
{
    // Design files only: a folder named like one is never picked.
    const std::optional<std::vector<std::string>> entries = listFilesOfKind(kFolder, FileKind::Design);
    if (!entries)
        std::printf("Could not open %s Folder!\n", kFolder);
    // A listing with nothing to pick draws nothing.
    if (!entries || entries->empty())
        return;
    const std::optional<std::string> entry = pick(entries, uiRandomInt());
    if (!entry)
        return;
    // A damaged design file, or one that cannot be read after all (gone,
    // or replaced by a folder since the listing), gives what the reader
    // accepts.
    print = std::make_unique<BluePrint>("tmp");
    print->readFrom(std::string(kFolder) + "/" + *entry, nullptr);
}

PrintSpinner::~PrintSpinner() = default;

bool PrintSpinner::update()
{
    glBindFramebuffer(GL_FRAMEBUFFER, ownFBO());
    glViewport(0, 0, int(width), int(height));
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    mainCam.setProj(glm::perspective(1.5707952f, width / height, 1.0f, 5000.0f));
    spin = float(double(spin) + 0.01);
    if (print) {
        glm::mat4 view(1.0f);
        view = glm::rotate(view, 2.54f, glm::vec3(1, 0, 0));
        view = glm::rotate(view, 1.5705f, glm::vec3(0, 1, 0));
        view = glm::translate(view, glm::vec3(-16.0f, -4.0f - print->getCenter().y, -8.0f));
        print->render(view, spin, true, glm::ivec3(0), glm::ivec3(16));
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return true;
}
