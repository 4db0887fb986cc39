#include "ui/Textable.h"

#include <cstring>
#include <string_view>

#include "ui/TextRules.h"

void Textable::textEvent(SDL_Event& e)
{
    if (e.type == SDL_TEXTINPUT) {
        // SDL ends the text with a zero byte within the field; never read past it.
        const std::string_view typed(e.text.text, strnlen(e.text.text, sizeof(e.text.text)));
        ui::appendWithin(text, typed, kMaxBytes);
        return;
    }
    if (e.type != SDL_KEYDOWN)
        return;
    if (e.key.keysym.sym == SDLK_BACKSPACE) {
        text = ui::dropLastPoint(text);
    } else if (e.key.keysym.sym == SDLK_v && (e.key.keysym.mod & (KMOD_LCTRL | KMOD_RCTRL)) &&
               SDL_HasClipboardText()) {
        if (char* clip = SDL_GetClipboardText()) {
            // No more of a long clipboard is read than could fit.
            ui::appendWithin(text, std::string_view(clip, strnlen(clip, kMaxBytes + 4)), kMaxBytes);
            SDL_free(clip);
        }
    }
}
