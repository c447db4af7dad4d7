// An object's verbs and the Edit menu's entry for the selected object: "&TYPE Object" with the
// verbs in a submenu, or a greyed "&Object" when no object is selected. Verb i is command
// ID_OLE_VERB_FIRST + i.
#pragma once

#include <QList>
#include <QString>

#include "framework/menus.h"

class QAction;
class QMenu;
class QTextEdit;

namespace fw {
class CommandUpdate;
class MainFrame;
}  // namespace fw

namespace objects {

struct Object;
class ObjectTable;

enum class Verb { Edit, Open };
struct VerbEntry {
    QString text;
    Verb verb;
};

// "&Edit" first (the primary verb, run by a double click), then "&Open".
QList<VerbEntry> verbs(const Object& object);

// "&TYPE Object" for an object, "&Object" for none.
QString objectMenuTitle(const Object* object);

// Puts the entry for `object` (null: none selected) where `placeholder` stands in `menu`,
// replacing what an earlier call put there; the verbs send their commands through `send`.
void updateVerbMenu(QMenu* menu, QAction* placeholder, const Object* object,
                    const fw::CommandSender& send);

// The update handler of ID_OLE_VERB_FIRST..ID_OLE_VERB_LAST for the selected object (or
// none): the menu entry is rebuilt as above; other users of the ids are enabled while the
// object has that verb.
void updateVerbCommand(fw::CommandUpdate& update, const Object* object,
                       const fw::CommandSender& send);

// Where a verb runs: the text edit that shows the object, and the main frame whose menus an
// in-place session takes over.
struct VerbSite {
    QTextEdit* editor = nullptr;
    fw::MainFrame* frame = nullptr;
};

// Runs verb `index` of object `id`: "Edit" of an embedded picture activates it in place in
// the site, every other verb opens out of place (a link opens its source). Failures are told
// to the user through the framework's message box; false then.
bool doVerb(ObjectTable& table, int id, int index, const VerbSite& site);

}  // namespace objects
