#include "objects/verbs.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>

#include "framework/commandtarget.h"
#include "framework/commandupdater.h"
#include "framework/messagebox.h"
#include "objects/object.h"
#include "objects/objectopener.h"
#include "objects/objecttable.h"
#include "objects/pictureedit.h"
#include "res/resource.h"

namespace objects {
namespace {
const char kVerbEntryProperty[] = "qn.objectVerbEntry";
}

QList<VerbEntry> verbs(const Object&)
{
    return {{QCoreApplication::translate("objects", "&Edit"), Verb::Edit},
            {QCoreApplication::translate("objects", "&Open"), Verb::Open}};
}

QString objectMenuTitle(const Object* object)
{
    if (!object) return QCoreApplication::translate("objects", "&Object");
    QString type = object->typeName();
    type.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return QCoreApplication::translate("objects", "&%1 Object").arg(type);
}

void updateVerbMenu(QMenu* menu, QAction* placeholder, const Object* object,
                    const fw::CommandSender& send)
{
    for (QAction* a : menu->actions()) {
        if (a->property(kVerbEntryProperty).toBool()) {
            menu->removeAction(a);
            if (QMenu* sub = a->menu()) sub->deleteLater();
            a->deleteLater();
        }
    }
    placeholder->setVisible(false);
    placeholder->setEnabled(false);

    QAction* entry = nullptr;
    if (!object) {
        entry = new QAction(objectMenuTitle(nullptr), menu);
        entry->setEnabled(false);
    } else {
        auto* sub = new QMenu(objectMenuTitle(object), menu);
        const QList<VerbEntry> list = verbs(*object);
        for (int i = 0; i < list.size() && i <= ID_OLE_VERB_LAST - ID_OLE_VERB_FIRST; ++i) {
            QAction* verb = sub->addAction(list[i].text);
            const int id = ID_OLE_VERB_FIRST + i;
            fw::setCommandId(verb, id);
            fw::markGeneratedEntry(verb);
            QObject::connect(verb, &QAction::triggered, sub, [send, id] { send(id); });
        }
        entry = sub->menuAction();
    }
    entry->setProperty(kVerbEntryProperty, true);
    fw::setCommandId(entry, ID_OLE_VERB_FIRST);
    fw::markGeneratedEntry(entry);
    menu->insertAction(placeholder, entry);
}

void updateVerbCommand(fw::CommandUpdate& update, const Object* object,
                       const fw::CommandSender& send)
{
    if (update.action() && update.menu() && update.id() == ID_OLE_VERB_FIRST &&
        !update.action()->property(kVerbEntryProperty).toBool()) {
        updateVerbMenu(update.menu(), update.action(), object, send);
        update.enable(false);  // the placeholder itself stays hidden and greyed
        return;
    }
    const int index = update.id() - ID_OLE_VERB_FIRST;
    update.enable(object && index >= 0 && index < verbs(*object).size());
}

bool doVerb(ObjectTable& table, int id, int index, const VerbSite& site)
{
    const Object* o = table.object(id);
    if (!o) return false;
    const QList<VerbEntry> list = verbs(*o);
    if (index < 0 || index >= list.size()) return false;
    if (list[index].verb == Verb::Edit && !o->linked && o->isPicture() && site.editor) {
        // If the in-place session does not start, control falls through to the opener below.
        if (PictureEditSession::start(table, id, site.editor, site.frame)) return true;
    }
    QString error;
    if (table.opener().open(id, &error)) return true;
    // An opener that fails without giving a text causes no message; the caller still gets false.
    if (!error.isEmpty()) fw::messageBox(error, fw::MessageButtons::Ok, fw::MessageIcon::Error);
    return false;
}

}  // namespace objects
