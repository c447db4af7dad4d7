/*
 * Probes for a usable socket and manages one temporary folder, with all state in a single
 * function-local object. The folder pointer doubles as the "started" flag, so starting sets it,
 * stopping clears it and the queries just look at it.
 */
#include "framework/startupservices.h"

#include <memory>

#include <sys/socket.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace fw {
namespace {
struct State {
    bool socketFails = false;
    bool compoundFails = false;
    std::unique_ptr<QTemporaryDir> workingFolder;
};

State& state()
{
    static State s;
    return s;
}

bool canOpenSocket(int family)
{
    const int fd = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}
}  // namespace

bool startSocketLayer()
{
    if (state().socketFails) return false;
    // One address family is enough; IPv6 is tried only when IPv4 gives no socket.
    return canOpenSocket(AF_INET) || canOpenSocket(AF_INET6);
}

bool startCompoundDocumentServices()
{
    State& s = state();
    // Tested before the folder, so a forced failure is reported even when the services are already
    // running.
    if (s.compoundFails) return false;
    if (s.workingFolder) return true;
    auto dir =
        std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/qn-objects-XXXXXX"));
    if (!dir->isValid()) return false;
    // mkdtemp already makes it owner-only; say so explicitly rather than rely on it.
    if (!QFile::setPermissions(dir->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        return false;
    // Ownership passes on only after both checks; on an earlier return the local QTemporaryDir
    // removes its folder and the services stay stopped.
    s.workingFolder = std::move(dir);
    return true;
}

void stopCompoundDocumentServices() { state().workingFolder.reset(); }

bool compoundDocumentServicesStarted() { return state().workingFolder != nullptr; }

QString objectWorkingFolder()
{
    return state().workingFolder ? state().workingFolder->path() : QString();
}

void enableControlContainer() {}

void setStartupServiceFailsForTesting(StartupService service, bool fails)
{
    if (service == StartupService::SocketLayer)
        state().socketFails = fails;
    else
        state().compoundFails = fails;
}

}  // namespace fw
