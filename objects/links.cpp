/*
 * Refreshes, breaks and redirects the linked objects of an ObjectTable. Each operation on a single
 * link finds it through linkOf, reads the file with readSource, and calls the table's changed only
 * once the object has its new state. On opening a document, the automatic links are gathered and,
 * if the user agrees, passed to updateLink one by one.
 */
#include "objects/links.h"

#include <QCoreApplication>
#include <QStringList>

#include "framework/messagebox.h"
#include "objects/object.h"
#include "objects/objecttable.h"

namespace objects {
namespace {
Object* linkOf(ObjectTable& table, int id, QString* error)
{
    Object* o = table.object(id);
    if (!o || !o->linked) {
        if (error) *error = QCoreApplication::translate("objects", "The object is not a link.");
        return nullptr;
    }
    return o;
}
}  // namespace

bool updateLink(ObjectTable& table, int id, QString* error)
{
    Object* o = linkOf(table, id, error);
    if (!o || !readSource(*o, error)) return false;
    table.changed(id);
    return true;
}

bool breakLink(ObjectTable& table, int id, QString* error)
{
    Object* o = linkOf(table, id, error);
    if (!o) return false;
    QString why;
    // The read comes first, so a readable source supplies fresh data and a failure matters only
    // when no earlier data is left. It must also precede clearing source, which readSource needs.
    if (!readSource(*o, &why) && o->data.isEmpty()) {
        if (error) *error = why;
        return false;
    }
    o->linked = false;
    o->source.clear();
    table.changed(id);
    return true;
}

bool changeSource(ObjectTable& table, int id, const QString& path, QString* error)
{
    Object* o = linkOf(table, id, error);
    if (!o) return false;
    // Works on a copy, so a failed read leaves the link with both its old source and its old data.
    Object changed = *o;
    changed.source = path;
    if (!readSource(changed, error)) return false;
    *o = std::move(changed);
    table.changed(id);
    return true;
}

int updateAutomaticLinksOnOpen(ObjectTable& table)
{
    // Gathered before any file is read, so a document without automatic links raises no question.
    // With three such links and one unreadable source, the result is 2 and one reason is listed.
    QList<int> automatic;
    for (int id : table.idsInText(true))
        if (table.object(id)->update == LinkUpdate::Automatic) automatic.append(id);
    if (automatic.isEmpty()) return 0;
    const int answer =
        fw::messageBox(QCoreApplication::translate(
                           "objects", "This document contains links to other files.\n\n"
                                      "Do you want to update the document with the data from "
                                      "those files?"),
                       fw::MessageButtons::YesNo, fw::MessageIcon::Question);
    if (answer != fw::IDYES) return 0;
    int updated = 0;
    QStringList failures;
    for (int id : automatic) {
        QString why;
        if (updateLink(table, id, &why))
            ++updated;
        else
            failures.append(why);
    }
    if (!failures.isEmpty())
        fw::messageBox(
            QCoreApplication::translate("objects", "Some links could not be updated:\n") +
                failures.join(QLatin1Char('\n')),
            fw::MessageButtons::Ok, fw::MessageIcon::Warning);
    return updated;
}

}  // namespace objects
