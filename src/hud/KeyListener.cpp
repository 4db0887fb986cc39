/*
 * Captures one key press into an armed binding. `handleEvent` writes a key-down's keycode to the
 * binding and its name to the binding's button, then disarms; `update` draws only once.
 */
#include "hud/KeyListener.h"

#include "ui/Draw.h"
#include "ui/KButton.h"

KeyListener::KeyListener(int w, int h) : Component(w, h, false)
{
}

bool KeyListener::update()
{
    if (!needUpdate)
        return false;
    ui::beginDraw(*this);
    ui::endDraw();
    needUpdate = false;
    return true;
}

void KeyListener::handleEvent(SDL_Event& e)
{
    if (e.type != SDL_KEYDOWN || !targ)
        return;
    targ->key.key = e.key.keysym.sym;
    if (targ->button)
        targ->button->setText(SDL_GetKeyName(e.key.keysym.sym));
    targ = nullptr;
}
