/*
 * Answers ancestry questions by following base pointers and finds records by name in one
 * process-wide list. The list holds borrowed pointers, so a registered record must stay alive as
 * long as lookups can happen.
 */
#include "framework/runtimeclass.h"

#include <cstring>

namespace fw {
namespace {
// Function-local so that registrations from other translation units' static initialisers
// find it constructed.
std::vector<const RuntimeClass*>& registry()
{
    static std::vector<const RuntimeClass*> classes;
    return classes;
}
}  // namespace

bool RuntimeClass::isDerivedFrom(const RuntimeClass* other) const
{
    // Starts at the class itself, so a class counts as derived from itself.
    for (const RuntimeClass* c = this; c; c = c->base)
        if (c == other) return true;
    return false;
}

void RuntimeClass::registerClass(const RuntimeClass* cls)
{
    // The first record under a name wins; a later one is silently ignored.
    if (!find(cls->name)) registry().push_back(cls);
}

const RuntimeClass* RuntimeClass::find(const char* name)
{
    for (const RuntimeClass* c : registry())
        if (std::strcmp(c->name, name) == 0) return c;
    return nullptr;
}

std::vector<const RuntimeClass*> RuntimeClass::registered() { return registry(); }

const RuntimeClass& Object::classInfo()
{
    static const RuntimeClass record{"Object", RuntimeClass::kNoSchema, nullptr, nullptr};
    return record;
}

}  // namespace fw
