/*
 * Renders a unit's order queue and rally point as one line of text, so a test can compare a unit's
 * plans with a single string. The queue is walked front first. Each order's type code picks the
 * concrete order class it is cast to, and that order's fields are printed, each entry followed by
 * a space. Vectors print as three space-separated numbers. For example, one move to (1,2,3) with
 * prox 0.5 and a rally point at the origin gives "move(1 2 3;0.5) rally 0 0 0".
 */
#pragma once

#include <sstream>
#include <string>

#include "units/Ability.h"
#include "units/Order.h"
#include "units/Unit.h"

// A unit's queue in short, front first, then its rally point:
// "move(x y z;prox)", "amove(...)", "chan<ability type>(target;x y z)",
// "follow(id)", "prox(id;prox)", "wait(ticks)"; a channel without an
// ability shows "chan-".
inline std::string queueSummary(const Unit& u)
{
    std::ostringstream out;
    // Writes the components with single spaces and no brackets, so they nest inside the entry's
    // own parentheses.
    const auto vec = [&](glm::vec3 v) { out << v.x << ' ' << v.y << ' ' << v.z; };
    for (const Order* o : u.getOrders()) {
        // A type code without a case prints nothing, so such orders are simply absent from the
        // summary.
        switch (static_cast<OrderType>(o->getType())) {
        case OrderType::Wait:
            out << "wait(" << static_cast<const WaitOrder*>(o)->getTime() << ") ";
            break;
        case OrderType::Move:
        case OrderType::AttackMove: {
            const auto* m = static_cast<const MoveOrder*>(o);
            // Move and AttackMove share the MoveOrder layout; the type code only chooses the
            // prefix.
            out << (o->getType() == int(OrderType::Move) ? "move(" : "amove(");
            vec(m->getDest());
            out << ';' << m->getProx() << ") ";
            break;
        }
        case OrderType::Channel: {
            const auto* c = static_cast<const ChannelOrder*>(o);
            out << "chan";
            if (c->getAble())
                out << c->getAble()->getType();
            else
                out << '-';
            out << '(' << c->getTarget() << ';';
            vec(c->getLoc());
            out << ") ";
            break;
        }
        case OrderType::Follow:
            out << "follow(" << static_cast<const FollowOrder*>(o)->getTarget() << ") ";
            break;
        case OrderType::ProxMove: {
            const auto* p = static_cast<const ProxMoveOrder*>(o);
            out << "prox(" << p->getTarget() << ';' << p->getProx() << ") ";
            break;
        }
        }
    }
    // The rally point always ends the line, so an empty queue gives just "rally x y z".
    out << "rally ";
    vec(u.getRallyPoint());
    return out.str();
}
