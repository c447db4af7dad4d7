/*
 * Builds the ordered list of targets that commands and state updates are offered to, and walks it
 * front to back. The two factories set that order and leave out whatever is null; the walks stop
 * at the first target that answers. A route holds plain pointers it does not own, so it must not
 * be used once a target is destroyed.
 */
#include "framework/commandroute.h"

#include "framework/application.h"
#include "framework/document.h"
#include "framework/mdichild.h"
#include "framework/mdiframe.h"
#include "framework/view.h"

namespace fw {

CommandRoute CommandRoute::fromChildFrame(ChildFrame* frame)
{
    std::vector<CommandTarget*> targets;
    if (frame) {
        if (View* view = frame->view()) {
            targets.push_back(view);
            if (Document* doc = view->document()) targets.push_back(doc);
        }
        targets.push_back(frame);
        if (MainFrame* main = frame->mainFrame()) targets.push_back(main);
    }
    if (Application* app = Application::instance()) targets.push_back(app);
    return CommandRoute(std::move(targets));
}

CommandRoute CommandRoute::fromMainFrame(MainFrame* frame)
{
    // The child's route already ends with its main frame and the application, so neither is added
    // again here.
    if (ChildFrame* child = frame ? frame->activeChildFrame() : nullptr)
        return fromChildFrame(child);
    std::vector<CommandTarget*> targets;
    if (frame) targets.push_back(frame);
    if (Application* app = Application::instance()) targets.push_back(app);
    return CommandRoute(std::move(targets));
}

bool CommandRoute::handles(int id) const
{
    for (CommandTarget* t : m_targets)
        if (t->findCommand(id)) return true;
    return false;
}

bool CommandRoute::execute(int id) const
{
    // A handler may close the window or document it belongs to, so nothing on the route is
    // touched after the one that handled the command.
    for (CommandTarget* t : m_targets)
        if (t->handleCommand(id)) return true;
    return false;
}

void CommandRoute::update(CommandUpdate& update) const
{
    for (CommandTarget* t : m_targets) {
        if (t->handleUpdate(update)) {
            // A handler may set only the text or the check mark; the enabled state then depends on
            // whether the whole route, not just this target, handles the command.
            if (!update.enableSet()) update.enable(handles(update.id()));
            return;
        }
    }
    update.enable(handles(update.id()));
}

}  // namespace fw
