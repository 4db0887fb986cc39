/*
 * Runs the menu loop over a root widget. Each input pass calls the static drain hook, points a
 * newly set root at the pointer, then polls SDL events: closing the window or a first Escape press
 * the hook does not take ends the loop, the enabled user event type goes to its handler by code,
 * and every event goes to the root. Each render pass updates the root, draws its texture on a
 * square into the default framebuffer and swaps. `run` repeats both with a 10 ms sleep; `tick`
 * does one pass.
 */
#include "ui/UI.h"

#include "ui/Draw.h"

DrainHook UI::drainHook = nullptr;

UI::UI(SDL_Window* w) : window(w)
{
}

UI::~UI()
{
    delete maxPane;
}

void UI::registerUserEvent(int code, UserCallback fn)
{
    if (code < 0)
        return;
    // Grows the table so the code is a valid index, with new slots null: code 5 on an empty table
    // makes six entries, only index 5 set.
    if (customCall.size() <= size_t(code))
        customCall.resize(size_t(code) + 1, nullptr);
    customCall[size_t(code)] = fn;
}

void UI::run()
{
    SDL_ShowCursor(SDL_ENABLE);
    quit = false;
    while (!quit) {
        // Checked on every pass, not only on entry, so a root set to null during a pass ends the
        // loop.
        if (!maxPane)
            return;
        input();
        render();
        SDL_Delay(10);
    }
}

void UI::tick()
{
    input();
    render();
}

void UI::input()
{
    if (drainHook)
        drainHook();
    if (rehoverDue && maxPane) {
        rehoverDue = false;
        // Outside the window the pointer is over no widget.
        glm::ivec2 pointer(-1, -1);
        // Without mouse focus the pointer stays at (-1, -1).
        if (window && SDL_GetMouseFocus() == window)
            SDL_GetMouseState(&pointer.x, &pointer.y);
        ui::rehover(*maxPane, pointer);
    }
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        // A held Escape repeats its press: only the press acts, once.
        if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_ESCAPE && e.key.repeat == 0) {
            // With no hook, or a hook that returns false, Escape ends the loop.
            if (!escapeHook || !escapeHook())
                exit();
        } else if (e.type == SDL_QUIT) {
            exit();
        }
        // Only codes the table holds: a negative code indexes nothing.
        if (UserEvent != UINT32_MAX && e.type == UserEvent && e.user.code >= 0 &&
            size_t(e.user.code) < customCall.size() && customCall[size_t(e.user.code)])
            customCall[size_t(e.user.code)](e);
        // The root also sees Escape, quit and user events after they were handled above.
        if (maxPane)
            maxPane->handleEvent(e);
    }
}

void UI::render()
{
    if (!maxPane)
        return;
    maxPane->update();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    const glm::vec2 size = maxPane->getSize();
    // The viewport follows the root's size, not the window's.
    glViewport(0, 0, int(size.x), int(size.y));
    ui::useProgram();
    ui::setMode(0);
    ui::setProjection(glm::mat4(1.0f));
    ui::setModel(glm::mat4(1.0f));
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(square.vao);
    glBindTexture(GL_TEXTURE_2D, maxPane->getTexture());
    glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
    glBindVertexArray(0);
    glBindTexture(GL_TEXTURE_2D, 0);
    SDL_GL_SwapWindow(window);
}
