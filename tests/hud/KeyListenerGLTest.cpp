/*
 * Tests that a KeyListener armed by setKey takes the next key-down into that one binding and then
 * disarms. The captured key changes only the binding's key code; its modifier stays. The key's
 * name becomes the label of the binding's button. Events before arming, key-ups while armed and
 * keys after disarming change nothing.
 */
#include "hud/KeyListener.h"

#include "ui/KButton.h"
#include "ui/WidgetFixture.h"

using namespace uitest;

TEST_F(WidgetGL, KeyListenerCapturesOneKey)
{
    KButton button(100, 30, nullptr, "W", nullptr);
    KeyBind bind;
    bind.key.key = SDLK_w;
    bind.key.mod = KMOD_LSHIFT;
    bind.button = &button;
    KeyListener listener(10, 10);
    // update returns true on its first call and false on the next.
    EXPECT_TRUE(listener.update());
    EXPECT_FALSE(listener.update());

    SDL_Event ctrlQ = key(SDLK_q, KMOD_LCTRL);
    listener.handleEvent(ctrlQ);  // not armed
    EXPECT_EQ(bind.key.key, SDLK_w);

    listener.setKey(&bind);
    EXPECT_TRUE(listener.isArmed());
    SDL_Event release = key(SDLK_e, 0, SDL_KEYUP);
    listener.handleEvent(release);
    EXPECT_TRUE(listener.isArmed());
    listener.handleEvent(ctrlQ);
    EXPECT_EQ(bind.key.key, SDLK_q);
    EXPECT_EQ(bind.key.mod, KMOD_LSHIFT);  // the modifier part stays
    EXPECT_EQ(button.getText(), "Q");
    EXPECT_FALSE(listener.isArmed());

    SDL_Event other = key(SDLK_z);
    listener.handleEvent(other);
    EXPECT_EQ(bind.key.key, SDLK_q);
}
