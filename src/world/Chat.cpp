// In-game chat: the lines players send each other and the host's "/kick".
#include <string>
#include <string_view>
#include <vector>

#include "engine/Local.h"
#include "engine/NumericSettings.h"
#include "net/Network.h"
#include "net/Packet.h"
#include "net/Service.h"
#include "world/World.h"

namespace {

LobbyChatHook lobbyChat = nullptr;

std::string_view trimmed(std::string_view s)
{
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// The remote player "/kick" names, `rest` being the text after "/kick": the
// one whose name is the same name as that text (`Player::sameName`: case and
// the blanks around it aside). A lobby gives no two players the same name,
// so there is one at most; an empty text names nobody.
PeerLink kickedBy(const std::vector<Player>& players, std::string_view rest)
{
    if (Player::sameName(rest, ""))
        return {};
    for (const Player& p : players)
        if (p.peer && Player::sameName(p.name, rest))
            return p.peer;
    return {};
}

// What the host is told of a "/kick" that names nobody.
std::string nobodyKicked(std::string_view rest)
{
    if (Player::sameName(rest, ""))
        return getLocalText("KNM");
    return getLocalText("KNO") + " " + std::string(trimmed(rest)) + ".";
}

}

void setLobbyChatHook(LobbyChatHook hook)
{
    lobbyChat = hook;
}

void World::getChat(int sender, int kind, const std::string& text)
{
    // The neutral faction speaks only in the host's notices, to everyone.
    const Player* from = sender > 0 ? getPlayer(sender) : nullptr;
    const bool notice = sender == 0 && kind == 0;
    if (!from && !notice)
        return;
    if (kind == 1 && !from->isAlly(thisPlayer))
        return;
    const std::string line = notice ? text : from->name + ": " + text;
    chatLog.push_back(line);
    if (chatLog.size() > kChatLogLines)
        chatLog.erase(chatLog.begin());
    if (running)
        showChat(line);
    else if (lobbyChat)
        lobbyChat(line);
}

int World::chatViewLines(int yres)
{
    // A line is 24 rows high; the oldest stands at the top edge.
    return yres >= 24 ? (yres - 24) / 28 + 1 : 1;
}

void World::showChat(const std::string& line)
{
    chatView.push_front(line);
    const size_t fits = size_t(chatViewLines(intSetting(Setting::YRes)));
    while (chatView.size() > fits)
        chatView.pop_back();
}

void World::relayChat(int sender, int kind, const std::string& text)
{
    if (kind != 1) {
        broadcastPacket(makeChatPacket(sender, kind, text));
        return;
    }
    // A team line goes to the team only, so no client can read another team's.
    const Player* from = getPlayer(sender);
    if (!from)
        return;
    for (int i = 1; i < playerCount(); ++i)
        if (factions[size_t(i)].peer && from->isAlly(i))
            sendPacket(factions[size_t(i)].peer, makeChatPacket(sender, kind, text));
}

void World::sendChat(int kind, const std::string& text)
{
    if (server) {
        if (!text.empty() && text[0] == '/') {
            // Commands are neither shown nor sent.
            if (text.compare(0, 5, "/kick") == 0) {
                const std::string_view rest = std::string_view(text).substr(5);
                if (const PeerLink peer = kickedBy(factions, rest))
                    kickPlayer(peer);
                else
                    getChat(0, 0, nobodyKicked(rest));
            }
            return;
        }
        getChat(thisPlayer, kind, text);
        relayChat(thisPlayer, kind, text);
    } else if (clientPeer) {
        // Shown when the host sends it back.
        sendPacket(clientPeer, makeChatPacket(thisPlayer, kind, text));
    }
}
