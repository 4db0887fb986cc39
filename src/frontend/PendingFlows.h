#pragma once

class KChatBox;

// Callbacks of screens whose flows are built elsewhere (network play, the
// campaign, replays). Until then each stand-in of
// PendingFlows.cpp does nothing, so their buttons exist and are inert; the
// flow that lands replaces its stand-in there.

// The LAN and online screens.
void joinGame(void*);
void hostGame(void*);
void onlineMultiPlayer(void*);
void hostOnlineGame(void*);
void resetOnline(void*);
void sendOnlineChat(KChatBox* chat, void*);
// The campaign's single-player pages: "NC" shows page 1, "LC" page 2; "BG"
// on either opens the campaign.
void pnewCampaign(void*);
void ploadCampaign(void*);
void newCampaign(void*);
void loadCampaign(void*);
// The open campaign, deleted with the menus.
void deleteOpenCampaign();
