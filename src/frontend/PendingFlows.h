#pragma once

class KChatBox;

// Callbacks of screens whose flows are built elsewhere (network play,
// replays). Until then each stand-in of
// PendingFlows.cpp does nothing, so their buttons exist and are inert; the
// flow that lands replaces its stand-in there.

// The LAN and online screens.
void joinGame(void*);
void hostGame(void*);
void onlineMultiPlayer(void*);
void hostOnlineGame(void*);
void resetOnline(void*);
void sendOnlineChat(KChatBox* chat, void*);
