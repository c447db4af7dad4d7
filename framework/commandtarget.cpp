/*
 * Finds the entry for an id in a target's chained maps and calls its handler with the target
 * itself.
 */
#include "framework/commandtarget.h"

namespace fw {

FW_IMPLEMENT_DYNAMIC(CommandTarget, Object)

const CommandMap& CommandTarget::classCommandMap()
{
    // Built once and kept until exit, so derived maps can hold its address.
    static const CommandMap map{nullptr, {}};
    return map;
}

namespace {
const CommandEntry* find(const CommandMap* map, int id, CommandEntry::Kind kind)
{
    // Derived maps come before their bases, so a derived entry overrides an inherited one; within
    // a map the earlier entry wins.
    for (; map; map = map->base)
        for (const CommandEntry& e : map->entries)
            if (e.kind == kind && e.covers(id)) return &e;
    return nullptr;
}
}  // namespace

const CommandEntry* CommandTarget::findCommand(int id) const
{
    return find(&commandMap(), id, CommandEntry::Command);
}

const CommandEntry* CommandTarget::findUpdate(int id) const
{
    return find(&commandMap(), id, CommandEntry::Update);
}

bool CommandTarget::handleCommand(int id)
{
    const CommandEntry* e = findCommand(id);
    if (!e) return false;
    // Neither the entry nor this object is used after the call, as the handler may delete the
    // target.
    e->command(this, id);
    return true;
}

bool CommandTarget::handleUpdate(CommandUpdate& update)
{
    const CommandEntry* e = findUpdate(update.id());
    if (!e) return false;
    e->update(this, update);
    return true;
}

}  // namespace fw
