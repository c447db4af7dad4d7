// The objects of one QTextDocument. Each object stands in the text as one image character whose
// format names the object by ObjectIdProperty and shows its presentation as an image resource;
// the table, a child of the document, holds the objects themselves.
#pragma once

#include <map>

#include <QList>
#include <QObject>
#include <QTextCursor>
#include <QTextImageFormat>

#include "objects/object.h"
#include "rtf/properties.h"

class QTextDocument;

namespace objects {

class ObjectOpener;

class ObjectTable : public QObject {
    Q_OBJECT
public:
    // The table of `doc`, made on first use; find() makes none.
    static ObjectTable* of(QTextDocument* doc);
    static ObjectTable* find(const QTextDocument* doc);

    QTextDocument* document() const;

    // Adds an object without putting it in the text (the RTF reader places it itself).
    int add(Object object);
    Object* object(int id);
    const Object* object(int id) const;
    // Forgets every object (before the document is read anew); closes what Open opened.
    void clear();

    // Inserts the object at the cursor, replacing the selection, as one undo step, and leaves
    // the cursor after it. Returns its id.
    int insert(QTextCursor& cursor, Object object);
    // The image format that shows object `id` now.
    QTextImageFormat format(int id) const;

    // The ids of the objects in the text, in text order, each once; only linked ones if asked.
    QList<int> idsInText(bool linkedOnly = false) const;
    bool hasLinks() const { return !idsInText(true).isEmpty(); }
    // Text positions of the characters that show object `id`.
    QList<int> positions(int id) const;

    // After an object's data, presentation or options changed: redraws its presentation when
    // asked, updates every character that shows it, marks the document modified and tells.
    void changed(int id, bool redraw = true);

    // Out-of-place opening of this document's objects.
    ObjectOpener& opener();

signals:
    void objectChanged(int id);

private:
    explicit ObjectTable(QTextDocument* doc);
    QUrl resourceName(int id);

    std::map<int, Object> m_objects;
    std::map<int, int> m_revisions;  // each presentation gets a resource name of its own
    int m_nextId = 1;
    ObjectOpener* m_opener = nullptr;
};

// The object shown by the character at `position`, or 0.
int objectIdAt(const QTextDocument& doc, int position);
// The object that the selection is: exactly one object character selected. 0 otherwise.
int selectedObject(const QTextCursor& cursor);
// A cursor selecting the first character that shows object `id`; null when there is none.
QTextCursor selectObject(QTextDocument* doc, int id);

}  // namespace objects
