/*
 * Builds, stores and reloads the program's 43 key bindings. `readPrefs` fills `keyBinds` by
 * position: it walks the `all` pointer array in step with `kFirst`, then the sixteen numbered
 * build and control-group bindings, then `kLast`. The order of those tables and the field order in
 * `listAll` must therefore match. `storeKeyBinds` and `loadKeyBinds` later move only the key code
 * between `keyBinds` and a settings object.
 */
#include "hud/KeyBinding.h"

#include <string>

#include "engine/Local.h"

KeyBindings keyBinds;

namespace {

/** One binding's settings key, default key and label key, in field order. */
struct KeyDefault {
    const char* save;
    SDL_Keycode def;
    const char* label;
};

// The single bindings before the numbered ones, then the eight build and
// eight control-group keys (made in `readPrefs`), then the studio's.
const KeyDefault kFirst[] = {
    {"UP", SDLK_SPACE, "UP"},
    {"DOWN", SDLK_z, "DW"},
    {"LEFT", SDLK_a, "LT"},
    {"RIGHT", SDLK_d, "RT"},
    {"FORWARD", SDLK_w, "FD"},
    {"BACK", SDLK_s, "BW"},
    {"SPRINT", SDLK_LSHIFT, "SPT"},
    {"CAMERA", SDLK_TAB, "CAM"},
    {"CHAT", SDLK_RETURN, "CT"},
    {"UI", SDLK_u, "SUI"},
    {"ATTACK", SDLK_q, "ATK"},
    {"REPAIR", SDLK_y, "REP"},
    {"HARVEST", SDLK_i, "HRV"},
    {"STOP", SDLK_o, "STP"},
    {"HOLD", SDLK_m, "HLD"},
    {"SEL_ATTACK", SDLK_h, "SCU"},
    {"SEL_REPAIR", SDLK_j, "SRU"},
    {"SEL_HARVEST", SDLK_k, "SHU"},
    {"SEL_MOVE", SDLK_l, "SMU"},
    {"CHAT_MODE", SDLK_F15, "CTM"},
    {"PAUSE", SDLK_LEFTBRACKET, "PUS"},
    {"ABS_PATH", SDLK_LALT, "AP"},
};
const KeyDefault kLast[] = {
    {"CLONE", SDLK_r, "CLN"},
    {"SSHIFT", SDLK_LSHIFT, "SSFT"},
    {"CSSINC", SDLK_KP_PLUS, "CSSI"},
    {"CSSDEC", SDLK_KP_MINUS, "CSSD"},
    {"CSSMODE", SDLK_KP_MULTIPLY, "CSSM"},
};
// Control group n (0..7) defaults to F(n+1).
const SDL_Keycode kCtrlGroupKeys[8] = {SDLK_F1, SDLK_F2, SDLK_F3, SDLK_F4,
                                       SDLK_F5, SDLK_F6, SDLK_F7, SDLK_F8};

// Only the count is checked here; nothing checks that each table's order matches the fields in
// `listAll`.
static_assert(std::size(kFirst) + 16 + std::size(kLast) == kKeyBindCount);

// One list serves both `all` overloads: `Ptr` is `KeyBind*` for a mutable `KeyBindings` and `const
// KeyBind*` for a const one.
template <typename Binds>
auto listAll(Binds& k)
{
    using Ptr = decltype(&k.up);
    return std::array<Ptr, kKeyBindCount>{
        &k.up, &k.down, &k.left, &k.right, &k.forward, &k.backward, &k.sprint,
        &k.togCam, &k.togChat, &k.togUI,
        &k.attack, &k.repair, &k.harvest, &k.stop, &k.hold,
        &k.selAttack, &k.selRepair, &k.selHarvest, &k.selMove,
        &k.incChatMode, &k.pause, &k.absPath,
        &k.build[0], &k.build[1], &k.build[2], &k.build[3],
        &k.build[4], &k.build[5], &k.build[6], &k.build[7],
        &k.ctrlGroup[0], &k.ctrlGroup[1], &k.ctrlGroup[2], &k.ctrlGroup[3],
        &k.ctrlGroup[4], &k.ctrlGroup[5], &k.ctrlGroup[6], &k.ctrlGroup[7],
        &k.clone, &k.studioShift, &k.cssInc, &k.cssDec, &k.cssMode,
    };
}

KeyBind fromDefault(const KeyDefault& d)
{
    return KeyBind(d.save, d.def, getLocalText(d.label));
}

// A numbered binding: settings key prefix + 0..7, label + " 1".." 8".
KeyBind numbered(const char* save, int n, SDL_Keycode def, const char* label)
{
    // Example: save "BUILD" with n = 2 gives the settings key "BUILD2" and the localized "BLD"
    // text followed by " 3".
    return KeyBind(save + std::to_string(n), def, getLocalText(label) + " " + std::to_string(n + 1));
}

} // namespace

KeyBind::KeyBind(const std::string& saveKey, SDL_Keycode defKey, const std::string& label)
    : key(gameOptions.getKeyCombo(saveKey, defKey)), save(saveKey), text(label), def(defKey)
{
}

// The event's type is not checked, so the caller must pass a key event for `event.key` to hold a
// keycode.
bool testKeyCombo(const KeyCombo& combo, const SDL_Event& event)
{
    return event.key.keysym.sym == combo.key;
}

std::array<KeyBind*, kKeyBindCount> KeyBindings::all()
{
    return listAll(*this);
}

std::array<const KeyBind*, kKeyBindCount> KeyBindings::all() const
{
    return listAll(*this);
}

void readPrefs()
{
    // Each assignment replaces a whole `KeyBind`, so any `button` set earlier goes back to null.
    const auto binds = keyBinds.all();
    size_t i = 0;
    for (const KeyDefault& d : kFirst)
        *binds[i++] = fromDefault(d);
    // SDL's digit keycodes are consecutive, so SDLK_1 + n gives the keys 1..8.
    for (int n = 0; n < 8; ++n)
        *binds[i++] = numbered("BUILD", n, SDLK_1 + n, "BLD");
    for (int n = 0; n < 8; ++n)
        *binds[i++] = numbered("CTRLG", n, kCtrlGroupKeys[n], "CLG");
    for (const KeyDefault& d : kLast)
        *binds[i++] = fromDefault(d);
}

void storeKeyBinds(GameOptions& options)
{
    for (const KeyBind* b : keyBinds.all())
        options.setKey(b->save, b->key.key);
}

void loadKeyBinds(const GameOptions& options)
{
    // The fallback is each binding's `def`, so `readPrefs` must have run first; otherwise every
    // binding falls back to SDLK_UNKNOWN.
    for (KeyBind* b : keyBinds.all())
        b->key = options.getKeyCombo(b->save, b->def);
}
