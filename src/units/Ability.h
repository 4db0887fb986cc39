#pragma once

#include <list>
#include <string>

#include <glm/glm.hpp>

#include "units/BluePrint.h"

class ChannelOrder;
class Unit;

// The ability types by their codes, as unit records and the network carry them.
enum class AbleType : int {
    Build = 0,
    Repair = 1,
    Mine = 2,
    Attack = 3,
    Client = 4,
    Stop = 5,
    SetPlace = 6,
    SetRally = 7,
    Upgrade = 8,
    Hold = 9,
};

/**
 * Something a design offers its units, told apart by a type code 0..9. One
 * ability object serves every unit of its design; it keeps no unit state.
 */
class Ability {
public:
    Ability() = default;
    virtual ~Ability() = default;
    Ability(const Ability&) = delete;
    Ability& operator=(const Ability&) = delete;

    virtual int getType() = 0;
    // Acts on the selection at once or asks the world for a target.
    virtual void activate(std::list<Unit*>& /*selection*/) {}
    // One tick of work on the unit's front channel order; dt in 14 ms ticks.
    virtual void channel(int /*dt*/, Unit*, ChannelOrder*) {}
    // The target click: the point (face code in w; all zero for none) and the unit under it.
    virtual void callback(glm::vec4 /*loc*/, Unit* /*target*/, std::list<Unit*>& /*selection*/) {}
    // The command card's picture, a 2D texture; "A" unless the kind has its own.
    virtual unsigned int getIcon();
    virtual std::string getTip() { return "None"; }
};

// The ability's place in the design's list (the index the command card,
// records and the network use), or -1 when the design does not hold it.
int getAbilityIndex(const BluePrint* print, const Ability* a);

// The ability of `design` that does what `a` does: `a` itself when the
// design holds it, else the design's first ability of `a`'s type (client
// proxies are of their own type) that, for a build or an upgrade, makes the
// same design. Null when the design has none.
Ability* likeAbility(const BluePrint* design, Ability* a);

// Whether an ability is a build or an upgrade, or a client's proxy for one:
// its channel order's id is then an ability index, not a unit.
bool placesUnit(Ability* a);

// The targeting abilities (repair, harvest, attack, and the build place and
// rally point) arm the world's target click; the channel orders of the first
// three carry the target's id.
class TargetAbility : public Ability {
public:
    void activate(std::list<Unit*>& selection) override;
};

/** Builds a design (not owned). */
class ABuild : public Ability {
public:
    static constexpr int kType = int(AbleType::Build);
    explicit ABuild(BluePrint* p) : print(p) {}
    ~ABuild() override;

    int getType() override { return kType; }
    BluePrint* getPrint() const { return print; }

    // A mobile builder waits for the place; fixed builders of the first
    // unit's design each queue a build at their build point.
    void activate(std::list<Unit*>& selection) override;
    // The first selected unit builds at the clicked place.
    void callback(glm::vec4 loc, Unit* target, std::list<Unit*>& selection) override;
    // Walks into reach, or places the site and queues its construction.
    void channel(int dt, Unit* builder, ChannelOrder* order) override;
    unsigned int getIcon() override;
    // The design's name, "<carbon>C <hydrogen>H" and its description, one
    // per line; made once.
    std::string getTip() override;
    // The icon's background texture: "B", or "N" for an empty design.
    virtual std::string getBG();

protected:
    BluePrint* print;
    unsigned int tex = 0;   // the drawn icon, owned; 0 until drawn
    std::string tip;        // made once, on first use
};

/** Turns a unit into another design (not owned). */
class AUpgrade : public ABuild {
public:
    static constexpr int kType = int(AbleType::Upgrade);
    explicit AUpgrade(BluePrint* p) : ABuild(p) {}

    int getType() override { return kType; }
    // Every selected unit of the first one's design queues the upgrade.
    void activate(std::list<Unit*>& selection) override;
    void callback(glm::vec4 loc, Unit* target, std::list<Unit*>& selection) override;
    // Changes the unit's design and queues its own construction.
    void channel(int dt, Unit* unit, ChannelOrder* order) override;
    // "Upgrade To " and the design's name; made once.
    std::string getTip() override;
    std::string getBG() override;
};

/** Repairs and constructs. */
class ARepair : public TargetAbility {
public:
    static constexpr int kType = int(AbleType::Repair);
    int getType() override { return kType; }
    std::string getTip() override { return "Repair"; }
    void callback(glm::vec4 loc, Unit* target, std::list<Unit*>& selection) override;
    void channel(int dt, Unit* unit, ChannelOrder* order) override;
    unsigned int getIcon() override;
};

/** Harvests resources. */
class AMine : public TargetAbility {
public:
    static constexpr int kType = int(AbleType::Mine);
    int getType() override { return kType; }
    std::string getTip() override { return "Harvest"; }
    // Walks toward a target out of reach after which a harvester gives it
    // up. A walk that gets no nearer ends after 100 ticks, so a harvester
    // held back by a wall or a unit keeps trying for over 2,000 ticks; one
    // on its way only starts another walk when a way point or a shove ends
    // the last.
    static constexpr int kApproaches = 20;
    // How far apart, beyond both radii, a harvester works.
    static constexpr float kReach = 2;
    void callback(glm::vec4 loc, Unit* target, std::list<Unit*>& selection) override;
    void channel(int dt, Unit* unit, ChannelOrder* order) override;
    unsigned int getIcon() override;
};

/** Attacks a unit, or moves to a point attacking on the way. */
class AAttack : public TargetAbility {
public:
    static constexpr int kType = int(AbleType::Attack);
    int getType() override { return kType; }
    std::string getTip() override { return "Attack"; }
    void callback(glm::vec4 loc, Unit* target, std::list<Unit*>& selection) override;
    void channel(int dt, Unit* unit, ChannelOrder* order) override;
    unsigned int getIcon() override;
};

// Adds a new ability of kind A to the design unless it already has one of
// A's type (client proxies not counted): a design with several miners gets
// one harvest ability.
template <class A>
void addAbilityOnce(BluePrint* print)
{
    if (print && !print->findAbility(A::kType, 1, false))
        print->addAbility(new A());
}
