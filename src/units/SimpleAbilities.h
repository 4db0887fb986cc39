#pragma once

#include <list>
#include <string>

#include "units/Ability.h"

/** Stop: empties the queues of the selection. */
class AStop : public Ability {
public:
    int getType() override { return int(AbleType::Stop); }
    std::string getTip() override { return "Stop"; }
    unsigned int getIcon() override;
    // Empties every queue, Shift or not.
    void activate(std::list<Unit*>& selection) override;
    void callback(glm::vec4 loc, Unit* target, std::list<Unit*>& selection) override;
    void channel(int dt, Unit* unit, ChannelOrder* order) override;
};

/** Hold position: an idle unit that holds does not chase. */
class AHold : public Ability {
public:
    int getType() override { return int(AbleType::Hold); }
    std::string getTip() override { return "Hold Position"; }
    unsigned int getIcon() override;
    // Clears (unless Shift holds) and sets holding.
    void activate(std::list<Unit*>& selection) override;
    void callback(glm::vec4 loc, Unit* target, std::list<Unit*>& selection) override;
    void channel(int dt, Unit* unit, ChannelOrder* order) override;
};

/** Set build place: where a fixed builder puts what it builds. */
class ASetPlace : public TargetAbility {
public:
    int getType() override { return int(AbleType::SetPlace); }
    std::string getTip() override { return "Set Build Place"; }
    unsigned int getIcon() override;
    // The first selected unit's build point becomes the clicked point.
    void callback(glm::vec4 loc, Unit* target, std::list<Unit*>& selection) override;
};

/** Set rally point: where units a builder finishes go. */
class ASetRally : public TargetAbility {
public:
    int getType() override { return int(AbleType::SetRally); }
    std::string getTip() override { return "Set Rally Point"; }
    unsigned int getIcon() override;
    // On a unit (-1, 0, its id); on the ground the point one block higher.
    void callback(glm::vec4 loc, Unit* target, std::list<Unit*>& selection) override;
};

/**
 * A network client's stand-in for an ability of a unit it only knows from
 * its summary record: `able` is the code it stands for, `order` its index.
 */
class AClient : public Ability {
public:
    AClient(int order, bool hasCallback, std::string icon, char able, std::string name)
        : hasCallback(hasCallback), order(order), icon(std::move(icon)), able(able),
          name(std::move(name)) {}
    int getType() override { return int(AbleType::Client); }
    // Sends the use to the host (a fixed builder's build at once, queued at
    // its build point), or arms the target click.
    void activate(std::list<Unit*>& selection) override;
    // Sends the target to the host; a rally point is also set here at once.
    void callback(glm::vec4 loc, Unit* target, std::list<Unit*>& selection) override;
    // For a build or upgrade proxy the design it stands for, through the
    // neutral player's library; null otherwise.
    BluePrint* getPrint();
    unsigned int getIcon() override;
    std::string getTip() override;
    char getAbleType() const { return able; }
    int getOrder() const { return order; }
    bool getHasCallback() const { return hasCallback; }
    const std::string& getIconName() const { return icon; }
    const std::string& getName() const { return name; }

private:
    // The ability this proxy stands for in the neutral player's copy of the
    // design; null when there is none (yet).
    Ability* original();

    bool hasCallback;
    int order;
    std::string icon;
    char able;
    std::string name;
};
