// A rich-edit document: its text (one QTextDocument that every view of the document shows and
// edits), stored and loaded as RTF, DOCX, ODT, HTML, Markdown or plain text, the objects
// embedded in and linked from it, and their container items.
//
// A file's content decides how it is read: "{\rtf" is RTF, a zip with a Word document's parts
// DOCX, one with OpenDocument text's ODT, a page that starts as HTML does HTML (a .txt file
// that holds one is its source); a .md file is Markdown, anything else plain text. A file whose suffix promises another kind (a .docx that
// holds RTF) is refused with a message naming what it holds. An empty file is refused with a
// message that names it, and no window is left behind.
//
// A document keeps the kind of its file: one read from plain text is saved as plain text, in
// the encoding, with the byte order mark and with each line's own line end it was read with, so
// that a text saved unchanged is the same bytes; a DOCX or ODT as DOCX or ODT; new documents, RTF
// files, web pages and Markdown are saved as RTF (Save on a page or Markdown asks for a name for
// the RTF). Save As saves as the file type chosen in its dialog, or, for "All Files", as the
// name's suffix says (.rtf, .txt, .docx, .odt, .html, .htm, .md), else as the document's kind.
// Before plain text would lose what the document has gained (formatting, pictures, objects,
// tables, or characters its encoding cannot hold), or change a file that was no text (NUL bytes,
// bytes neither UTF-8 nor Windows-1252 hold; opening it warns of that), Save asks, in one message
// box naming the file: save as plain text and lose it, save as RTF under a new name (what Enter
// chooses), or cancel; so it does before a DOCX, ODT, page or Markdown would lose what only RTF
// keeps.
#pragma once

#include <optional>

#include <QList>

#include "framework/document.h"
#include "office/office.h"
#include "richdoc/plaintext.h"
#include "richedit/textfile.h"
#include "rtf/rtf.h"

class QTextDocument;

namespace objects {
class ObjectTable;
}

namespace richdoc {

class RichEditItem;
class RichEditView;

class RichEditDocument : public fw::Document {
    Q_OBJECT
    FW_DECLARE_RUNTIME_CLASS()
    FW_DECLARE_COMMAND_MAP()

public:
    RichEditDocument();
    ~RichEditDocument() override;

    // The text that the document's views share, and the objects that stand in it.
    QTextDocument* textDocument() const { return m_text; }
    objects::ObjectTable* objectTable() const { return m_objects; }

    // The document's first rich-edit view, or null when it has none.
    RichEditView* richEditView() const;
    // The view that the object commands act in: the main frame's active view when it shows
    // this document, else the first.
    RichEditView* activeRichEditView() const;

    // Makes the container item of an object (`description` may be null). Every item is made
    // through it: by the reader for each object of a file or a paste, and for objects made
    // here the first time their item is needed. The document owns what it returns.
    virtual RichEditItem* createClientItem(const rtf::ObjectInfo* description = nullptr) const;

    const QList<RichEditItem*>& items() const { return m_items; }
    // The item of object `id` of the table, made when it has none yet; null for no object.
    RichEditItem* itemForObject(int id) const;
    // Gives every object in the text its item (after a paste or a drop that made objects).
    void updateItems() const;
    // Runs verb `verb` of object `id` in `view` (the primary verb, 0, for a double click).
    // False when there is no such object or the verb failed (the user was told).
    bool doVerb(int id, int verb, RichEditView* view);
    // The item active in place in `view`; null while none is.
    virtual RichEditItem* inPlaceActiveItem(const fw::View* view) const;

    // What the RTF of files and of the clipboard reads and writes beyond the codec's own: the
    // objects of this document, each with its item.
    rtf::ReadOptions readOptions() const;
    rtf::WriteOptions writeOptions() const;

    // The file types Open and Save As list: RTF, plain text, then Word, OpenDocument, web
    // page and Markdown.
    static QString rtfFileType();
    static QString textFileType();
    static QString docxFileType();
    static QString odtFileType();
    static QString htmlFileType();
    static QString markdownFileType();
    static QStringList fileTypes()
    {
        return {rtfFileType(), textFileType(), docxFileType(),
                odtFileType(), htmlFileType(), markdownFileType()};
    }
    // The type a file type of the dialogs stands for; Unknown for "All Files".
    static office::FileType typeOfFileType(const QString& fileType);

    // The type the document saves as: RTF, or the Word or OpenDocument file it was read from
    // (plain text is plainTextForm's).
    office::FileType savedType() const { return m_savedType; }

    // How the document's file is written when it is plain text; empty for RTF.
    const std::optional<PlainTextForm>& plainTextForm() const { return m_plainText; }
    // False when plain text would lose some of what the document holds.
    bool holdsOnlyPlainText() const;

    // Objects of the kinds qn edits itself, a text note and a qn document (a plain text or RTF
    // file), open in a qn document window, on the private file that Open writes (a link on its
    // source), instead of in the desktop's application for the type, which is still what
    // opens every other kind. A save in that window comes back into the object at once; the
    // window closes with the document that holds the object, after asking to save it first.
    static void openOwnKindsInQn();
    // The documents open on files of this document's objects.
    QList<fw::Document*> objectDocuments() const;

    bool askToSaveChanges() override;
    void onCloseDocument() override;

    // Stores the text as RTF (also what crash recovery keeps), or loads a file's bytes (RTF or
    // plain text).
    void serialize(fw::Archive& archive) override;
    QString defaultSaveType() const override;
    // A text file's form, which the RTF that recovery keeps does not say.
    QJsonObject recoveryNote() const override;
    void restoreRecoveryNote(const QJsonObject& note) override;
    bool doFileSave() override;
    // As the document's kind, the chosen type or the name's suffix says (see above).
    bool onSaveDocument(const QString& path) override;
    bool onNewDocument() override;
    // Then, with the user's agreement, brings automatic links up to date.
    bool onOpenDocument(const QString& path) override;
    void deleteContents() override;

    // The Edit menu's object commands, in the active view: Links (greyed without a linked
    // object), the verbs of the selected object (the menu's "&TYPE Object" entry, or a greyed
    // "&Object"), Insert New Object and Object Properties.
    void onUpdateEditLinksMenu(fw::CommandUpdate& update);
    void onEditLinks();
    void onUpdateObjectVerbMenu(fw::CommandUpdate& update);
    void onObjectVerb(int commandId);
    void onUpdateInsertObject(fw::CommandUpdate& update);
    void onInsertObject();
    void onUpdateEditProperties(fw::CommandUpdate& update);
    void onEditProperties();

private:
    friend class RichEditItem;
    void addItem(RichEditItem* item);
    void removeItem(RichEditItem* item);
    void deleteItems();
    void clearObjects();
    void resetUndo();
    int selectedObjectId() const;  // in the active view; 0 when no object is selected
    // What saving as plain text in `form` would lose, for a message; empty when nothing.
    QString plainTextLoss(const PlainTextForm& form) const;
    bool saveInItsKind(const QString& path);  // the kind the document, type or suffix says
    bool savePlainText(const QString& path, PlainTextForm form);
    // What saving as `type` would lose, for a message; empty when nothing.
    QString officeLoss(office::FileType type) const;
    // Saves as DOCX, ODT, HTML or Markdown, asking first when the type would lose something.
    bool saveOffice(const QString& path, office::FileType type);
    // Reads a file of one of the office types (or RTF or plain text) by its content, refusing
    // one whose suffix promises another; false with the reason in `error`.
    bool loadByType(const fw::Archive& archive, QString* error);
    bool loadOffice(const fw::Archive& archive, office::FileType type,
                    QString* error);  // DOCX, ODT
    // A file that a document window saved: an object of this document that stands for it
    // takes its new bytes.
    void takeSavedObjectFile(const QString& path);

    QTextDocument* m_text;
    objects::ObjectTable* m_objects;
    QList<RichEditItem*> m_items;
    std::optional<PlainTextForm> m_plainText;
    QString m_notText;  // what the text file held that text does not (rtf::PlainText::notText)
    // The paragraphs whose line end was their own when the text file was read or last saved, and
    // how many paragraphs there were then (richedit::setOwnLineEnds).
    richedit::LineEnds m_lineEnds;
    int m_lineEndParagraphs = 0;
    PlainFormats m_plainFormats;     // the text's formats as it was read
    bool m_plainTextAgreed = false;  // the user chose to save as plain text and lose the rest
    office::FileType m_savedType = office::FileType::Rtf;
    office::FileType m_readType = office::FileType::Rtf;  // what the file was
    bool m_officeAgreed = false;  // the user chose to save in the type and lose the rest
};

}  // namespace richdoc
