// An embedded picture active in place: the picture server over the object's place in a text
// edit, the main frame's menus merged with the server's (container menu and accelerators 6),
// until Escape (ID_CANCEL_EDIT_CNTR), a click in the text outside the server, or end(). The
// edited picture and scale then go back into the object.
#pragma once

#include <QObject>
#include <QPointer>
#include <QTextEdit>

#include "framework/mdiframe.h"
#include "objects/pictureserver.h"

namespace objects {

class ObjectTable;

class PictureEditSession : public QObject {
    Q_OBJECT
public:
    // Activates object `id` (an embedded picture) in `editor`, ending the session that was
    // active. `frame` may be null (no menus to merge). Null when the object is no picture or
    // does not stand in the editor's text.
    static PictureEditSession* start(ObjectTable& table, int id, QTextEdit* editor,
                                     fw::MainFrame* frame);
    // The session active in the application, if any: one item at a time is active in place.
    static PictureEditSession* active();

    ~PictureEditSession() override;

    QTextEdit* editor() const { return m_editor; }
    int objectId() const { return m_id; }
    PictureServer* server() const { return m_server; }

    // Ends the session; the edits go back into the object (and the document is modified when
    // there were any). The session deletes itself later.
    void end();
    // ID_CANCEL_EDIT_CNTR ends the session; true when it handled `id`.
    bool handleCommand(int id);

signals:
    void ended();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    PictureEditSession(ObjectTable& table, int id, QTextEdit* editor, fw::MainFrame* frame);
    void place();

    QPointer<ObjectTable> m_table;
    int m_id;
    QPointer<QTextEdit> m_editor;
    QPointer<fw::MainFrame> m_frame;
    QPointer<PictureServer> m_server;
    bool m_menusMerged = false;
    bool m_ended = false;
};

}  // namespace objects
