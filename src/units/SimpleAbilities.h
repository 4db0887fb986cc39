#pragma once

#include <string>

#include "units/Ability.h"

/** Stop: empties the queues of the selection. */
class AStop : public Ability {
public:
    int getType() override { return int(AbleType::Stop); }
    std::string getTip() override { return "Stop"; }
};

/** Hold position: an idle unit that holds does not chase. */
class AHold : public Ability {
public:
    int getType() override { return int(AbleType::Hold); }
    std::string getTip() override { return "Hold Position"; }
};

/** Set build place: where a fixed builder puts what it builds. */
class ASetPlace : public Ability {
public:
    int getType() override { return int(AbleType::SetPlace); }
    std::string getTip() override { return "Set Build Place"; }
};

/** Set rally point: where units a builder finishes go. */
class ASetRally : public Ability {
public:
    int getType() override { return int(AbleType::SetRally); }
    std::string getTip() override { return "Set Rally Point"; }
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
    char getAbleType() const { return able; }
    int getOrder() const { return order; }
    bool getHasCallback() const { return hasCallback; }
    const std::string& getIconName() const { return icon; }
    const std::string& getName() const { return name; }

private:
    bool hasCallback;
    int order;
    std::string icon;
    char able;
    std::string name;
};
