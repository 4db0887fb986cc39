// Stand-ins for the flows other parts of the front end bring; each is
// replaced where its flow lands.
#include "frontend/PendingFlows.h"

#include "frontend/Menus.h"
#include "ui/MultiContainer.h"

void joinGame(void*) {}
void hostGame(void*) {}
void onlineMultiPlayer(void*) {}
void hostOnlineGame(void*) {}
void resetOnline(void*) { showMainMenu(); }
void sendOnlineChat(KChatBox*, void*) {}

void pnewCampaign(void*)
{
    spOptions->setCurrentPane(1);
}

// Filling `campLoad` with the saved campaigns comes with the campaign.
void ploadCampaign(void*)
{
    spOptions->setCurrentPane(2);
}

void newCampaign(void*) {}
void loadCampaign(void*) {}
void deleteOpenCampaign() {}
