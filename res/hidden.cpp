/*
 * Keeps one set of kind and id pairs, shared by the whole program, that lookups consult before
 * searching. The kind is part of the key because one id, such as 128, names several resources.
 */
#include "res/hidden.h"

#include <set>
#include <utility>

namespace res {
namespace {
std::set<std::pair<Kind, int>>& hiddenSet()
{
    static std::set<std::pair<Kind, int>> hidden;
    return hidden;
}
}  // namespace

void setHiddenForTesting(Kind kind, int id, bool hidden)
{
    if (hidden)
        hiddenSet().insert({kind, id});
    else
        hiddenSet().erase({kind, id});
}

bool detail::isHidden(Kind kind, int id)
{
    const auto& hidden = hiddenSet();
    return !hidden.empty() && hidden.count({kind, id}) != 0;
}
}  // namespace res
