#pragma once

// Callbacks of screens whose flows are built elsewhere (the campaign).
// Until then each stand-in of
// PendingFlows.cpp does nothing, so their buttons exist and are inert; the
// flow that lands replaces its stand-in there.

// The campaign's single-player pages: "NC" shows page 1, "LC" page 2; "BG"
// on either opens the campaign.
void pnewCampaign(void*);
void ploadCampaign(void*);
void newCampaign(void*);
void loadCampaign(void*);
// The open campaign, deleted with the menus.
void deleteOpenCampaign();
