#pragma once

#include <map>
#include <string>

#include <gtest/gtest.h>

#include "engine/GameOptions.h"
#include "hud/KeyBinding.h"

/** An empty settings store and the English texts; the globals and the bindings put back afterwards. */
class FreshKeyBinds : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedGame = gameOptions.properties;
        savedLocal = localOptions.properties;
        gameOptions.clear();
        localOptions.clear();
        localOptions.load(std::string(KORV_SOURCE_DIR) + "/data/Locals/en.ini");
    }
    void TearDown() override
    {
        gameOptions.properties = savedGame;
        localOptions.properties = savedLocal;
        keyBinds = KeyBindings();
    }

    std::map<std::string, std::string> savedGame, savedLocal;
};
