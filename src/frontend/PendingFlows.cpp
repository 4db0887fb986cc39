// Stand-ins for the flows other parts of the front end bring; each is
// replaced where its flow lands.
#include "frontend/PendingFlows.h"

#include "frontend/Menus.h"
#include "ui/MultiContainer.h"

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
