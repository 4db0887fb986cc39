// Stand-ins for the flows other parts of the front end bring; each is
// replaced where its flow lands.
#include "frontend/PendingFlows.h"

#include "frontend/Menus.h"

void joinGame(void*) {}
void hostGame(void*) {}
void onlineMultiPlayer(void*) {}
void hostOnlineGame(void*) {}
void resetOnline(void*) { showMainMenu(); }
void sendOnlineChat(KChatBox*, void*) {}
