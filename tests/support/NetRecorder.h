#pragma once
// The screens the network calls, recorded: a test fills `netScreens()` with
// this and reads what was asked for. Undoes itself.
#include <string>
#include <vector>

#include "net/NetScreens.h"

struct NetRecorder {
    NetRecorder()
    {
        NetScreens& s = netScreens();
        s.triggerEvent = [this](int code) { events.push_back(code); };
        s.setWST = [this](int type, int size) { calls.push_back("WST " + std::to_string(type) + " " + std::to_string(size)); };
        s.setMapName = [this](const std::string& n) { calls.push_back("map " + n); };
        s.addLobbyChat = [this](const std::string& l) { calls.push_back("online chat " + l); };
        s.setDCMessage = [this](const std::string& t) { messages.push_back(t); };
        s.lobbyServerLost = [this] { calls.push_back("lobby server lost"); };
        s.gameStatus = [this](const HostStatus& g) { calls.push_back("game " + g.name); };
        s.sectorsReceived = [this](float f) { fractions.push_back(f); };
    }
    ~NetRecorder() { netScreens() = NetScreens(); }
    NetRecorder(const NetRecorder&) = delete;
    NetRecorder& operator=(const NetRecorder&) = delete;

    std::vector<int> events;
    std::vector<std::string> calls;
    std::vector<std::string> messages;
    std::vector<float> fractions;   // a client's loading bar
};
