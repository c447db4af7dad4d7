// The services that start-up brings up before any window exists, each reporting failure, behind
// a seam that tests use to make one fail.
#pragma once

#include <QString>

namespace fw {

// Checks that the socket layer can give a socket; nothing else of the editor uses it.
bool startSocketLayer();

// The compound-document services: a private working folder for embedded objects (owner-only
// rights, removed when the services stop or the process ends).
bool startCompoundDocumentServices();
void stopCompoundDocumentServices();
bool compoundDocumentServicesStarted();
QString objectWorkingFolder();  // empty while the services are not started

// Embedded controls need no container support of their own in Qt: any widget hosts any widget.
// Kept so that start-up reads as it always did; dialogs and windows are containers either way.
void enableControlContainer();

enum class StartupService { SocketLayer, CompoundDocuments };
void setStartupServiceFailsForTesting(StartupService service, bool fails);

}  // namespace fw
