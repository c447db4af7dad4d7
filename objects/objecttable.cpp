/*
 * Keeps a document's objects in a map and ties them to the text through image formats that carry
 * an object id. add() stores an object and registers its picture under a revisioned resource name,
 * format() describes the character that shows it, and insert() combines the two. After an edit,
 * changed() registers a new revision and reformats the characters found by walking the text.
 * Deleting a character does not remove its object, so undo can bring it back; only clear() empties
 * the map.
 */
#include "objects/objecttable.h"

#include <algorithm>

#include <QTextBlock>
#include <QTextDocument>
#include <QUrl>

#include "objects/objectopener.h"

namespace objects {
namespace {
const char kTableName[] = "qn.objectTable";

// Calls f(position, id) for each object character in text order. Neighbouring characters with
// equal formats share one fragment: one at position 10 with length 3 yields 10, 11 and 12. The id
// comes straight from the format, so it may be one the table does not hold.
template <typename F>
void forEachObjectChar(const QTextDocument& doc, F&& f)
{
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            const QTextCharFormat cf = frag.charFormat();
            if (!cf.isImageFormat() || !cf.hasProperty(ObjectIdProperty)) continue;
            const int id = cf.intProperty(ObjectIdProperty);
            // A fragment of several equal image characters is one per object character.
            for (int i = 0; i < frag.length(); ++i) f(frag.position() + i, id);
        }
    }
}
}  // namespace

ObjectTable::ObjectTable(QTextDocument* doc) : QObject(doc)
{
    // The object name is what find() looks for among the document's direct children, so it must
    // not be changed.
    setObjectName(QLatin1String(kTableName));
}

ObjectTable* ObjectTable::of(QTextDocument* doc)
{
    if (!doc) return nullptr;
    if (ObjectTable* t = find(doc)) return t;
    return new ObjectTable(doc);
}

ObjectTable* ObjectTable::find(const QTextDocument* doc)
{
    return doc ? doc->findChild<ObjectTable*>(QLatin1String(kTableName), Qt::FindDirectChildrenOnly)
               : nullptr;
}

// The cast holds because the private constructor takes a QTextDocument as parent, so the table
// must not be reparented.
QTextDocument* ObjectTable::document() const { return static_cast<QTextDocument*>(parent()); }

int ObjectTable::add(Object object)
{
    if (object.presentation.isNull()) refreshPresentation(object);
    // clear() does not reset the counter, so an id is not used twice within a table and a leftover
    // id cannot point to a newer object.
    const int id = m_nextId++;
    m_objects[id] = std::move(object);
    // Called for its effect: it starts the revision at 1 and registers the image. format() returns
    // an empty format for an id without a revision.
    resourceName(id);
    return id;
}

Object* ObjectTable::object(int id)
{
    auto it = m_objects.find(id);
    return it == m_objects.end() ? nullptr : &it->second;
}

const Object* ObjectTable::object(int id) const
{
    auto it = m_objects.find(id);
    return it == m_objects.end() ? nullptr : &it->second;
}

void ObjectTable::clear()
{
    // Closing first stops the watcher and deletes the private files while the objects they belong
    // to still exist.
    if (m_opener) m_opener->closeAll();
    m_objects.clear();
    m_revisions.clear();
}

// Each call moves to a new name, for instance from qnobject:3-1 to qnobject:3-2, so the changed
// format makes the text show the new picture. The older resource stays in the document, where a
// format restored by undo still finds its image.
QUrl ObjectTable::resourceName(int id)
{
    const int revision = ++m_revisions[id];
    const QUrl url(QStringLiteral("qnobject:%1-%2").arg(id).arg(revision));
    if (const Object* o = object(id))
        document()->addResource(QTextDocument::ImageResource, url, o->presentation);
    return url;
}

QTextImageFormat ObjectTable::format(int id) const
{
    QTextImageFormat f;
    const Object* o = object(id);
    auto rev = m_revisions.find(id);
    if (!o || rev == m_revisions.end()) return f;
    f.setName(QStringLiteral("qnobject:%1-%2").arg(id).arg(rev->second));
    const QSize shown = o->shownSize();
    f.setWidth(shown.width());
    f.setHeight(shown.height());
    f.setProperty(ObjectIdProperty, id);
    return f;
}

int ObjectTable::insert(QTextCursor& cursor, Object object)
{
    const int id = add(std::move(object));
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    cursor.insertImage(format(id));
    cursor.endEditBlock();
    return id;
}

QList<int> ObjectTable::idsInText(bool linkedOnly) const
{
    QList<int> ids;
    // Only the table's objects count, so a document without any needs no walk of its text.
    if (m_objects.empty()) return ids;
    // A second shortcut: without a linked object in the map, the walk through the text could find
    // none.
    if (linkedOnly && std::none_of(m_objects.begin(), m_objects.end(),
                                   [](const auto& entry) { return entry.second.linked; }))
        return ids;
    // The lookup skips ids in the text that the table does not hold, and the contains() test keeps
    // an object shown twice from being listed twice.
    forEachObjectChar(*document(), [&](int, int id) {
        const Object* o = object(id);
        if (o && (!linkedOnly || o->linked) && !ids.contains(id)) ids.append(id);
    });
    return ids;
}

QList<int> ObjectTable::positions(int id) const
{
    QList<int> at;
    forEachObjectChar(*document(), [&](int pos, int found) {
        if (found == id) at.append(pos);
    });
    return at;
}

void ObjectTable::changed(int id, bool redraw)
{
    Object* o = object(id);
    if (!o) return;
    if (redraw) refreshPresentation(*o);
    // The new revision has to exist before format() reads it, or the characters would keep naming
    // the old picture.
    resourceName(id);
    const QTextImageFormat f = format(id);
    const QList<int> at = positions(id);
    QTextCursor c(document());
    c.beginEditBlock();
    // The positions were collected beforehand and stay valid, since setting a format neither adds
    // nor removes characters. The edit block makes one undo step of all of them.
    for (int pos : at) {
        c.setPosition(pos);
        c.setPosition(pos + 1, QTextCursor::KeepAnchor);
        c.setCharFormat(f);
    }
    c.endEditBlock();
    document()->setModified(true);
    emit objectChanged(id);
}

ObjectOpener& ObjectTable::opener()
{
    // The opener is made on the first use of Open and is a child of the table, so it goes with the
    // table and removes its files then.
    if (!m_opener) m_opener = new ObjectOpener(this);
    return *m_opener;
}

// Ids start at 1, which leaves 0 free to mean no object. An id that the table does not know also
// gives 0, so a non-zero result can be looked up.
int objectIdAt(const QTextDocument& doc, int position)
{
    const QTextBlock block = doc.findBlock(position);
    if (!block.isValid()) return 0;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment frag = it.fragment();
        if (!frag.contains(position)) continue;
        const QTextCharFormat cf = frag.charFormat();
        if (!cf.isImageFormat() || !cf.hasProperty(ObjectIdProperty)) return 0;
        const ObjectTable* table = ObjectTable::find(&doc);
        const int id = cf.intProperty(ObjectIdProperty);
        return table && table->object(id) ? id : 0;
    }
    return 0;
}

int selectedObject(const QTextCursor& cursor)
{
    if (cursor.isNull() || cursor.selectionEnd() - cursor.selectionStart() != 1) return 0;
    return objectIdAt(*cursor.document(), cursor.selectionStart());
}

// Returns a null cursor when the document has no table or the object is not in the text, so test
// isNull() before use.
QTextCursor selectObject(QTextDocument* doc, int id)
{
    const ObjectTable* table = ObjectTable::find(doc);
    if (!table) return {};
    const QList<int> at = table->positions(id);
    if (at.isEmpty()) return {};
    QTextCursor c(doc);
    c.setPosition(at.first());
    c.setPosition(at.first() + 1, QTextCursor::KeepAnchor);
    return c;
}

}  // namespace objects
