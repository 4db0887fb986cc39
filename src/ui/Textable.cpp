#include "ui/Textable.h"

#include <cstring>

#include "ui/TextRules.h"

void Textable::textEvent(SDL_Event& e)
{
    if (e.type == SDL_TEXTINPUT) {
        // SDL ends the text with a zero byte within the field; never read past it.
        text.append(e.text.text, strnlen(e.text.text, sizeof(e.text.text)));
        return;
    }
    if (e.type != SDL_KEYDOWN)
        return;
    if (e.key.keysym.sym == SDLK_BACKSPACE) {
        text = ui::dropLastPoint(text);
    } else if (e.key.keysym.sym == SDLK_v && (e.key.keysym.mod & (KMOD_LCTRL | KMOD_RCTRL)) &&
               SDL_HasClipboardText()) {
        if (char* clip = SDL_GetClipboardText()) {
            text += clip;
            SDL_free(clip);
        }
    }
}
