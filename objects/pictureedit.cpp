/*
 * Runs in-place editing of an embedded picture, with at most one session current at a time.
 * start() checks the object and ends a different session before making a new one, which lays a
 * PictureServer over the object's character and merges its menu into the frame. Scrolling and text
 * changes move the server along. Cancel, a click in the text, deletion of the character or loss of
 * the editor all lead to end(), which restores the menus, stores a modified picture and schedules
 * deletion.
 */
#include "objects/pictureedit.h"

#include <QEvent>
#include <QScrollBar>
#include <QTextEdit>

#include "framework/mdiframe.h"
#include "objects/object.h"
#include "objects/objecttable.h"
#include "objects/pictureserver.h"
#include "objects/textgeometry.h"
#include "res/resource.h"

namespace objects {
namespace {
// The QPointer becomes null when the session is destroyed, so active() cannot return a dangling
// pointer.
QPointer<PictureEditSession>& current()
{
    static QPointer<PictureEditSession> session;
    return session;
}

}  // namespace

PictureEditSession* PictureEditSession::active() { return current(); }

PictureEditSession* PictureEditSession::start(ObjectTable& table, int id, QTextEdit* editor,
                                              fw::MainFrame* frame)
{
    const Object* o = table.object(id);
    // The constructor relies on these tests: it uses the object and the editor without checking
    // them again. Links are excluded, and the object must stand in this editor's document.
    if (!editor || !o || o->linked || !o->isPicture() || editor->document() != table.document() ||
        table.positions(id).isEmpty())
        return nullptr;
    if (PictureEditSession* old = current()) {
        if (old->m_editor == editor && old->m_id == id) return old;
        // The old session ends before the new one is constructed, so its menus are restored before
        // others are merged and its changes reach the table first.
        old->end();
    }
    auto* session = new PictureEditSession(table, id, editor, frame);
    current() = session;
    return session;
}

PictureEditSession::PictureEditSession(ObjectTable& table, int id, QTextEdit* editor,
                                       fw::MainFrame* frame)
    : m_table(&table), m_id(id), m_editor(editor), m_frame(frame)
{
    const Object* o = table.object(id);
    // Edit the picture at its own resolution, not the possibly reduced presentation.
    QImage picture = o->presentation;
    // The redraw works on a copy, so starting a session changes nothing in the document. If the
    // copy yields no picture, the existing presentation is edited instead.
    Object probe = *o;
    probe.display = Display::Content;
    refreshPresentation(probe);
    if (!probe.presentation.isNull()) picture = probe.presentation;
    m_server = new PictureServer(picture, o->scale, editor->viewport());
    place();
    m_server->show();
    m_server->setFocus();
    connect(m_server, &PictureServer::cancelRequested, this, &PictureEditSession::end);
    connect(editor->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &PictureEditSession::place);
    connect(editor->horizontalScrollBar(), &QScrollBar::valueChanged, this,
            &PictureEditSession::place);
    // Any edit before the object can move it, so the server is placed anew after each change of
    // the document.
    connect(editor->document(), &QTextDocument::contentsChanged, this, [this] {
        if (m_table && m_table->positions(m_id).isEmpty())
            end();  // its character was deleted
        else
            place();
    });
    editor->viewport()->installEventFilter(this);
    // Closing the window whose editor shows the session ends it; by then the editor's widgets
    // are gone, so only the menus and the object are left to restore.
    connect(editor, &QObject::destroyed, this, [this] {
        m_editor = nullptr;
        end();
    });
    // The result is remembered so that end() restores the menus only if they were merged here.
    if (m_frame)
        m_menusMerged =
            m_frame->activateInPlaceMenus({{}, {m_server->menu()}, {}}, IDR_QNTYPE_CNTR_IP);
}

PictureEditSession::~PictureEditSession()
{
    if (!m_ended) end();
}

void PictureEditSession::place()
{
    // A scroll or text change can arrive when one of these is already gone, and then there is
    // nothing to move.
    if (!m_server || !m_editor || !m_table) return;
    const QList<int> at = m_table->positions(m_id);
    if (at.isEmpty()) return;
    m_server->placeOver(objectRect(m_editor, at.first()));
}

void PictureEditSession::end()
{
    if (m_ended) return;
    // Set before anything else, because the steps below can lead back here: changed() edits the
    // document, whose contentsChanged signal reaches this session again.
    m_ended = true;
    if (current() == this) current() = nullptr;
    if (m_editor) m_editor->viewport()->removeEventFilter(this);
    if (m_frame && m_menusMerged) m_frame->restoreMenus();
    // An unmodified picture is not written back, so merely opening and leaving the editor does not
    // mark the document modified.
    if (m_server && m_table && m_server->isModified()) {
        if (Object* o = m_table->object(m_id)) {
            o->scale = m_server->scale();
            setPicture(*o, m_server->picture());
            // Passing false keeps the presentation as setPicture() left it instead of having the
            // table redraw it.
            m_table->changed(m_id, false);
        }
    }
    if (m_server) {
        m_server->hide();
        // Deletion is deferred because end() may be running inside a signal of the server. The
        // same holds for the session below, which can be in its own event filter.
        m_server->deleteLater();
    }
    if (m_editor) m_editor->setFocus();
    emit ended();
    deleteLater();
}

bool PictureEditSession::handleCommand(int id)
{
    if (id != ID_CANCEL_EDIT_CNTR) return false;
    end();
    return true;
}

bool PictureEditSession::eventFilter(QObject* watched, QEvent* event)
{
    // A click in the text outside the server ends the session; the server's own clicks go to
    // the server, not to the viewport.
    if (event->type() == QEvent::MouseButtonPress && m_editor && watched == m_editor->viewport())
        end();
    // The click is not consumed, so it also places the text cursor as usual. Using the base class
    // after end() is fine because the session is deleted only later.
    return QObject::eventFilter(watched, event);
}

}  // namespace objects
