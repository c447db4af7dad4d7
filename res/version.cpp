// The version record; its file version is what `qn --version` prints.
#include "res/hidden.h"
#include "res/resources.h"

namespace res {
namespace {
const VersionInfo kVersion = {
    {1, 0, 0, 1}, {1, 0, 0, 1},
    0x0409,  // US English
    1200,    // UTF-16
    "",           "qn rich-text editor", "qn", "Copyright (C) the qn authors",
};
}  // namespace

QString VersionInfo::versionString() const
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg(fileVersion[0])
        .arg(fileVersion[1])
        .arg(fileVersion[2])
        .arg(fileVersion[3]);
}

const VersionInfo* version(int id)
{
    if (id != VS_VERSION_INFO || detail::isHidden(Kind::Version, id)) return nullptr;
    return &kVersion;
}
}  // namespace res
