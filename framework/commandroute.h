// The route a command takes: the active view, its document, the active child frame, the main
// frame, the application. The first target on the route whose map names the command handles it.
#pragma once

#include <vector>

#include "framework/commandtarget.h"

namespace fw {

class ChildFrame;
class MainFrame;

class CommandRoute {
public:
    CommandRoute() = default;
    explicit CommandRoute(std::vector<CommandTarget*> targets) : m_targets(std::move(targets)) {}

    // From a child frame (its view, its document, the frame, its main frame, the application),
    // or from a main frame's active child frame (main frame and application when there is none).
    static CommandRoute fromChildFrame(ChildFrame* frame);
    static CommandRoute fromMainFrame(MainFrame* frame);

    // True when a target's map names the command.
    bool handles(int id) const;
    // Runs the first handler on the route; false when nothing on the route handles `id`.
    bool execute(int id) const;
    // Decides the state of one user-interface element: the first update handler on the route
    // decides; with none, the element is enabled exactly when a target handles the command.
    void update(CommandUpdate& update) const;

private:
    std::vector<CommandTarget*> m_targets;
};

}  // namespace fw
