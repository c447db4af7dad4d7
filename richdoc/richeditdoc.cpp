/*
 * Holds one rich-text document: its text, the table of its embedded objects and the items that
 * stand for them. Reading goes through serialize() to loadByType(), which picks a reader by the
 * file's name and content and records what kind of file it was. Saving goes through
 * onSaveDocument() to saveInItsKind(), which picks a writer from that record, the chosen type or
 * the new name, and asks before something is lost. m_plainText, m_savedType and m_readType carry
 * this record from load to save, so a successful load or save has to leave the three in agreement.
 */
#include "richdoc/richeditdoc.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QMimeDatabase>
#include <QUrl>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QPointer>
#include <QTextCursor>
#include <QTextDocument>

#include "framework/application.h"
#include "framework/doctemplate.h"
#include "framework/mdichild.h"
#include "framework/mdiframe.h"
#include "framework/messagebox.h"
#include "objects/insertobjectdialog.h"
#include "objects/linksdialog.h"
#include "objects/links.h"
#include "objects/objectcodec.h"
#include "objects/objectopener.h"
#include "objects/objectrtf.h"
#include "objects/objecttable.h"
#include "objects/pictureedit.h"
#include "objects/propertiesdialog.h"
#include "objects/verbs.h"
#include "richedit/richtextedit.h"
#include "richedit/textfile.h"
#include "rtf/extras.h"
#include "richdoc/richedititem.h"
#include "richdoc/richeditview.h"
#include "rtf/picture.h"
#include "res/resource.h"

namespace richdoc {

FW_IMPLEMENT_DYNAMIC(RichEditDocument, fw::Document)

// clang-format off
FW_BEGIN_COMMAND_MAP(RichEditDocument, fw::Document)
    fw::onUpdate<&RichEditDocument::onUpdateEditLinksMenu>(ID_OLE_EDIT_LINKS),
    fw::onCommand<&RichEditDocument::onEditLinks>(ID_OLE_EDIT_LINKS),
    fw::onUpdateRange<&RichEditDocument::onUpdateObjectVerbMenu>(ID_OLE_VERB_FIRST, ID_OLE_VERB_LAST),
    fw::onCommandRange<&RichEditDocument::onObjectVerb>(ID_OLE_VERB_FIRST, ID_OLE_VERB_LAST),
    fw::onUpdate<&RichEditDocument::onUpdateInsertObject>(ID_OLE_INSERT_NEW),
    fw::onCommand<&RichEditDocument::onInsertObject>(ID_OLE_INSERT_NEW),
    fw::onUpdate<&RichEditDocument::onUpdateEditProperties>(ID_OLE_EDIT_PROPERTIES),
    fw::onCommand<&RichEditDocument::onEditProperties>(ID_OLE_EDIT_PROPERTIES),
FW_END_COMMAND_MAP()
// clang-format on

namespace {
// Null when there is no view or it stands in no child frame; callers have to expect that.
fw::MainFrame* mainFrameOf(const RichEditView* view)
{
    fw::ChildFrame* frame = view ? view->parentFrame() : nullptr;
    return frame ? frame->mainFrame() : nullptr;
}

// Commands that a verb's menu entry sends go the way of the view's window.
fw::CommandSender sendFrom(RichEditView* view)
{
    // The sender may be kept longer than the view lives. The QPointer is null by then, and the
    // command is dropped.
    return [view = QPointer<RichEditView>(view)](int id) {
        if (fw::ChildFrame* frame = view ? view->parentFrame() : nullptr) frame->executeCommand(id);
    };
}

// Without a view both parts of the site are null.
objects::VerbSite siteOf(RichEditView* view)
{
    return {view ? view->editor() : nullptr, mainFrameOf(view)};
}

QWidget* dialogParent(const RichEditView* view) { return view ? view->window() : nullptr; }

// What an item made here (not read) knows of its object: its kind, class and size. The table
// holds the data.
rtf::ObjectInfo describe(const objects::Object& object)
{
    // Sizes go from pixels to twips, rounded to whole ones: where a pixel is 15 twips, 100 pixels
    // become 1500.
    rtf::ObjectInfo info;
    info.linked = object.linked;
    info.className = objects::ObjectClassName;
    const QSize shown = object.shownSize();
    info.widthTwips = qRound(shown.width() * rtf::twipsPerPixel());
    info.heightTwips = qRound(shown.height() * rtf::twipsPerPixel());
    return info;
}
}  // namespace

// m_objects is obtained from m_text, so m_text has to be initialised first; C++ does that in the
// order in which the class declares the members, not in the order written here.
RichEditDocument::RichEditDocument()
    : m_text(new QTextDocument(this)), m_objects(objects::ObjectTable::of(m_text))
{
    // The text's own flag follows every edit and undo; the document's follows it, and a save
    // or a load that clears the document's flag clears the text's too.
    connect(m_text, &QTextDocument::modificationChanged, this,
            [this](bool modified) { setModified(modified); });
    // The comparison keeps the two connections from handing the same flag back and forth.
    connect(this, &fw::Document::modifiedChanged, m_text, [this](bool modified) {
        if (m_text->isModified() != modified) m_text->setModified(modified);
    });
    // The files that Open wrote for the objects go at exit even when the document is never
    // closed (closing it removes them too).
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
        if (auto* opener = m_objects->findChild<objects::ObjectOpener*>()) opener->closeAll();
    });
}

// Items point back to the document, so they are detached and deleted while it still exists.
RichEditDocument::~RichEditDocument() { deleteItems(); }

// The first rich-text view in the order of views(), or null when the document has none.
RichEditView* RichEditDocument::richEditView() const
{
    for (fw::View* view : views())
        if (auto* richEdit = qobject_cast<RichEditView*>(view)) return richEdit;
    return nullptr;
}

// The main window's active view counts when it is a rich-text view of this very document.
// Otherwise the first such view stands in, so the result may be a view that is not the active one;
// it is null when the document has no rich-text view, or when none can be found because it has
// been closed.
RichEditView* RichEditDocument::activeRichEditView() const
{
    fw::Application* app = fw::Application::instance();
    fw::MainFrame* main = app ? app->mainWindow() : nullptr;
    if (auto* active = qobject_cast<RichEditView*>(main ? main->activeView() : nullptr);
        active && active->document() == this)
        return active;
    return richEditView();
}

RichEditItem* RichEditDocument::createClientItem(const rtf::ObjectInfo* description) const
{
    // The const lookups, such as itemForObject(), make items on demand, so this is const as well;
    // the item still needs a document it can change, hence the cast.
    return new RichEditItem(description, const_cast<RichEditDocument*>(this));
}

// Keeps to one item for each object: an item that already carries the id is returned, otherwise
// one is made from what the table holds. An id the table does not know gives null and makes
// nothing, which doVerb() and onEditProperties() use as their check.
RichEditItem* RichEditDocument::itemForObject(int id) const
{
    const objects::Object* object = m_objects->object(id);
    if (!object) return nullptr;
    for (RichEditItem* item : m_items)
        if (item->m_objectId == id) return item;
    const rtf::ObjectInfo info = describe(*object);
    RichEditItem* item = createClientItem(&info);
    item->m_objectId = id;
    return item;
}

// The results are dropped on purpose: the calls are there to make the items still missing. Items
// whose object has left the text are not removed here.
void RichEditDocument::updateItems() const
{
    for (int id : m_objects->idsInText()) itemForObject(id);
}

// active() names one session for the whole program, so it may belong to another document, or to
// another view of this one. Both are ruled out before the session's object id is looked up in this
// document's table, where the same number could mean a different object.
RichEditItem* RichEditDocument::inPlaceActiveItem(const fw::View* view) const
{
    const objects::PictureEditSession* session = objects::PictureEditSession::active();
    const auto* rich = qobject_cast<const RichEditView*>(view);
    if (!session || !rich || rich->document() != this ||
        session->editor() != static_cast<QTextEdit*>(rich->editor()))
        return nullptr;
    return itemForObject(session->objectId());
}

// An item is in the list of one document at a time: it leaves the former one before it joins this
// one. Adding it again to the same document changes nothing, so the list gets no duplicates.
void RichEditDocument::addItem(RichEditItem* item)
{
    if (item->m_document == this) return;
    if (item->m_document) item->m_document->removeItem(item);
    item->m_document = this;
    m_items.append(item);
}

// Detaches the item without deleting it. The back pointer is cleared if it still names this
// document, so one already set to another document stays.
void RichEditDocument::removeItem(RichEditItem* item)
{
    m_items.removeAll(item);
    if (item->m_document == this) item->m_document = nullptr;
}

void RichEditDocument::deleteItems()
{
    // The walk uses a copy while m_items is already empty, and each item loses its back pointer
    // before it is deleted. So an item that detaches itself as it is destroyed cannot change the
    // list being walked.
    const QList<RichEditItem*> items = m_items;
    m_items.clear();
    for (RichEditItem* item : items) {
        item->m_document = nullptr;
        delete item;
    }
}

void RichEditDocument::clearObjects()
{
    // An object active in place goes with its document's contents.
    if (objects::PictureEditSession* session = objects::PictureEditSession::active();
        session && session->editor() && session->editor()->document() == m_text)
        session->end();
    // Items refer to the table's objects by id, so they go before the table is emptied and those
    // ids lose their meaning.
    deleteItems();
    m_objects->clear();
}

rtf::ReadOptions RichEditDocument::readOptions() const
{
    rtf::ReadOptions options = objects::readOptions(*m_objects);
    // The object table's own handler is moved into this one, which runs it first and then makes
    // the item. The handler keeps `this`, so the options must not outlive the document.
    options.objectHandler = [this, read = std::move(options.objectHandler)](
                                QTextCursor& cursor, const rtf::ObjectInfo& info) {
        read(cursor, info);
        // Ours became an object of the table, just before the cursor; a group of another
        // program stays as it was read, and its item keeps the whole description.
        const int id = objects::objectIdAt(*cursor.document(), cursor.position() - 1);
        if (const objects::Object* object = id ? m_objects->object(id) : nullptr) {
            rtf::ObjectInfo brief = describe(*object);
            // The size stated in the file replaces the one describe() worked out from the shown
            // size, which has been rounded.
            brief.widthTwips = info.widthTwips;
            brief.heightTwips = info.heightTwips;
            createClientItem(&brief)->m_objectId = id;
        } else {
            createClientItem(&info);
        }
    };
    return options;
}

rtf::WriteOptions RichEditDocument::writeOptions() const
{
    return objects::writeOptions(m_objects);
}

// Clearing the text's flag reaches the document's own flag through the connection made in the
// constructor.
void RichEditDocument::resetUndo()
{
    m_text->clearUndoRedoStacks();
    m_text->setModified(false);
}

void RichEditDocument::serialize(fw::Archive& archive)
{
    // Storing here means RTF. saveOffice() and savePlainText() write their files themselves,
    // without an archive.
    if (archive.isStoring()) {
        archive.write(rtf::write(*m_text, writeOptions()));
        return;
    }
    // The objects of what was there before go, for plain text as for RTF.
    clearObjects();
    // By the time a load fails, the former objects are already gone. The error goes into the
    // archive, and the plain formats and the undo stack are left as they were.
    QString error;
    if (!loadByType(archive, &error)) {
        archive.setError(error);
        return;
    }
    // Taken before the user can edit: holdsOnlyPlainText() compares the text with these formats
    // later, so that a font the whole text was read with does not count as formatting.
    m_plainFormats = plainFormatsOf(*m_text);
    // What was read is where the document starts: nothing to undo, nothing to save.
    resetUndo();
}

namespace {
// The type of the file on disk at `path`, by its content; Unknown when it cannot be read.
office::FileType typeOnDisk(const QString& path)
{
    // The type is judged from the first 4096 bytes, so a large file is not read whole.
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) return office::FileType::Unknown;
    return office::typeOfContent(file.read(4096));
}

// RTF for a file of another type on disk is what crash recovery kept of its document.
bool isRecoveredRtf(const QString& path, office::FileType named, office::FileType found)
{
    using office::FileType;
    // RTF content under a name such as report.docx counts as recovered while report.docx on disk
    // is still a Word document: the bytes then cannot be that file's. If the file on disk holds
    // RTF itself, this is false and wrongContent() refuses it. The disk is looked at last, after
    // the tests that cost nothing.
    return found == FileType::Rtf && named != FileType::Rtf && named != FileType::Unknown &&
           named != FileType::Text && typeOnDisk(path) == named;
}

// Why content `found` cannot be read for a file named as `named`; empty when it can.
QString wrongContent(const QByteArray& bytes, office::FileType named, office::FileType found)
{
    using office::FileType;
    // A suffix that promises a kind of file the content is not.
    const bool promised = named == FileType::Docx || named == FileType::Odt ||
                          (named == FileType::Rtf && found != FileType::Text);
    // Empty content passes this test under any name. Text under an .rtf name passes too and is
    // read as text, while text under a .docx name is refused.
    if (!bytes.isEmpty() && promised && found != named) {
        const QString what =
            found == FileType::Text      ? RichEditDocument::tr("text or data of another kind")
            : found == FileType::Unknown ? RichEditDocument::tr("a zip package of another kind")
                                         : office::describe(found);
        return RichEditDocument::tr("it is not %1: it holds %2").arg(office::describe(named), what);
    }
    // Reached also by names that promise nothing, such as one ending in .txt.
    if (found == FileType::Unknown && office::isZip(bytes))
        return RichEditDocument::tr("it is a zip package that holds no document qn reads");
    return {};
}

// How content `found` is read: text is Markdown or HTML where its name says so.
office::FileType readKind(office::FileType named, office::FileType found)
{
    using office::FileType;
    // The name has a say where the content is text or HTML; otherwise the content decides. A Word
    // document named notes.txt is therefore read as a Word document.
    if (found == FileType::Text && named == FileType::Markdown) return FileType::Markdown;
    if (found == FileType::Text && named == FileType::Html) return FileType::Html;
    // A text file that holds HTML is its source: the page is for names that say nothing.
    if (found == FileType::Html && named == FileType::Text) return FileType::Text;
    return found;
}

}  // namespace

// Tries the cases in a fixed order: recovered RTF first, since wrongContent() would refuse its
// content under an office name, then refusals, then the reader for the kind. False means that
// `error` is filled in by this method or handed to the reader to fill.
bool RichEditDocument::loadByType(const fw::Archive& archive, QString* error)
{
    using office::FileType;
    const QByteArray& bytes = archive.bytes();
    const FileType named = office::typeOfName(archive.path());
    const FileType found = office::typeOfContent(bytes);
    // The record starts as that of an RTF file, and each branch below changes what differs.
    // m_plainText is not reset here: each branch sets it once its reading has succeeded.
    m_savedType = FileType::Rtf;
    m_readType = FileType::Rtf;
    m_notText.clear();
    m_lineEnds.clear();
    m_lineEndParagraphs = 0;
    if (isRecoveredRtf(archive.path(), named, found)) {
        if (!richedit::loadDocumentBytes(bytes, *m_text, readOptions(), error)) return false;
        m_plainText.reset();
        // A recovered Word or OpenDocument file goes on being saved as what it was. For a web page
        // m_savedType is RTF, and m_readType makes doFileSave() ask for a new name.
        m_savedType = named == FileType::Docx || named == FileType::Odt ? named : FileType::Rtf;
        m_readType = named;
        return true;
    }
    if (const QString wrong = wrongContent(bytes, named, found); !wrong.isEmpty()) {
        *error = wrong;
        // Refused before a reader has touched the text.
        return false;
    }
    const FileType kind = readKind(named, found);
    if (kind == FileType::Docx || kind == FileType::Odt) return loadOffice(archive, kind, error);
    if (kind == FileType::Html || kind == FileType::Markdown) {
        // These two readers report no failure, so there is no error path here.
        if (kind == FileType::Html)
            office::readHtml(bytes, *m_text);
        else
            office::readMarkdown(bytes, *m_text);
        m_plainText.reset();
        m_readType = kind;
        return true;
    }
    richedit::FileKind text;
    if (!richedit::loadDocumentBytes(bytes, *m_text, readOptions(), error, &text)) return false;
    // Holds a form when the bytes were read as plain text and is empty when they were RTF; the
    // choice of m_readType below rests on that.
    m_plainText = text.plainText;
    m_notText = text.notText;
    m_lineEnds = text.lineEnds;
    // The number of paragraphs the line ends belong to. savePlainText() applies them again as long
    // as the count is still the same.
    m_lineEndParagraphs = m_text->blockCount();
    m_readType = m_plainText ? FileType::Text : FileType::Rtf;
    return true;
}

bool RichEditDocument::loadOffice(const fw::Archive& archive, office::FileType type, QString* error)
{
    office::ReadResult result;
    const bool read = type == office::FileType::Docx
                          ? office::readDocx(archive.bytes(), *m_text, error, &result)
                          : office::readOdt(archive.bytes(), *m_text, error, &result);
    if (!read) return false;
    m_plainText.reset();
    m_savedType = m_readType = type;
    // A warning does not make the load fail: the text is there, and the user is told what did not
    // come along.
    if (!result.warnings.isEmpty())
        fw::messageBox(tr("\"%1\" was opened, but not all of it: %2.")
                           .arg(QDir::toNativeSeparators(archive.path()),
                                result.warnings.join(QStringLiteral("; "))),
                       fw::MessageButtons::Ok, fw::MessageIcon::Warning);
    return true;
}

bool RichEditDocument::onNewDocument()
{
    if (!fw::Document::onNewDocument()) return false;
    // Resets the record loadByType() fills, so that nothing of a former file decides how the new
    // document is saved.
    m_plainText.reset();
    m_notText.clear();
    m_savedType = m_readType = office::FileType::Rtf;
    m_lineEnds.clear();
    m_lineEndParagraphs = 0;
    m_plainFormats = plainFormatsOf(*m_text);
    resetUndo();
    return true;
}

// The texts of these six methods also serve as keys: typeOfFileType() finds the type by comparing
// with them, and defaultSaveType() returns them. A filter shown to the user has to come from here,
// or its choice is not recognised.
QString RichEditDocument::rtfFileType() { return tr("Rich Text (*.rtf)"); }

QString RichEditDocument::textFileType() { return tr("Text (*.txt)"); }

QString RichEditDocument::docxFileType() { return tr("Word Document (*.docx)"); }

QString RichEditDocument::odtFileType() { return tr("OpenDocument Text (*.odt)"); }

QString RichEditDocument::htmlFileType() { return tr("Web Page (*.html *.htm)"); }

QString RichEditDocument::markdownFileType() { return tr("Markdown (*.md)"); }

// Compares the whole translated text. An empty or foreign string gives Unknown, which
// saveInItsKind() takes to mean that no type was chosen.
office::FileType RichEditDocument::typeOfFileType(const QString& fileType)
{
    using office::FileType;
    if (fileType == rtfFileType()) return FileType::Rtf;
    if (fileType == textFileType()) return FileType::Text;
    if (fileType == docxFileType()) return FileType::Docx;
    if (fileType == odtFileType()) return FileType::Odt;
    if (fileType == htmlFileType()) return FileType::Html;
    if (fileType == markdownFileType()) return FileType::Markdown;
    return FileType::Unknown;
}

bool RichEditDocument::holdsOnlyPlainText() const
{
    return richdoc::holdsOnlyPlainText(*m_text, m_plainFormats);
}

// m_savedType is set to RTF, Word or OpenDocument, so a web page or Markdown ends up with RTF
// here.
QString RichEditDocument::defaultSaveType() const
{
    if (m_plainText) return textFileType();
    if (m_savedType == office::FileType::Docx) return docxFileType();
    if (m_savedType == office::FileType::Odt) return odtFileType();
    return rtfFileType();
}

namespace {
// recoveryNote() writes these keys and restoreRecoveryNote() reads them back. If one is renamed,
// notes written before lose that value without a message.
const QString kPlainTextNote = QStringLiteral("plainText");
const QString kEncodingNote = QStringLiteral("encoding");
const QString kByteOrderMarkNote = QStringLiteral("byteOrderMark");
const QString kLineEndNote = QStringLiteral("lineEnd");
}  // namespace

// An empty note means that the document is not plain text. Otherwise it holds one object, under
// plainText, with the encoding, the byte order mark and the line end.
QJsonObject RichEditDocument::recoveryNote() const
{
    if (!m_plainText) return {};
    const QJsonObject form{
        {kEncodingNote,
         QLatin1String(m_plainText->encoding == PlainTextForm::Utf8 ? "utf-8" : "windows-1252")},
        {kByteOrderMarkNote, m_plainText->byteOrderMark},
        {kLineEndNote, QString::fromLatin1(m_plainText->lineEnd)}};
    return {{kPlainTextNote, form}};
}

void RichEditDocument::restoreRecoveryNote(const QJsonObject& note)
{
    const QJsonValue kept = note.value(kPlainTextNote);
    if (!kept.isObject()) return;
    const QJsonObject form = kept.toObject();
    PlainTextForm plain;
    // Any value other than windows-1252, a missing one included, is taken as UTF-8, which can hold
    // all of the text.
    plain.encoding = form.value(kEncodingNote).toString() == QLatin1String("windows-1252")
                         ? PlainTextForm::Windows1252
                         : PlainTextForm::Utf8;
    // The mark is kept for UTF-8 alone, even if the note says otherwise.
    plain.byteOrderMark =
        plain.encoding == PlainTextForm::Utf8 && form.value(kByteOrderMarkNote).toBool();
    const QByteArray lineEnd = form.value(kLineEndNote).toString().toLatin1();
    // Two line ends are accepted from the note; with any other value the form keeps its default,
    // so a damaged note cannot put odd bytes between paragraphs.
    if (lineEnd == "\r\n" || lineEnd == "\r") plain.lineEnd = lineEnd;
    m_plainText = plain;
    // Kept as RTF: the formats it has now are those of its text.
    m_plainFormats = plainFormatsOf(*m_text);
}

// Gives the losses as sentences to be set into a question, or an empty string when there are none.
// doFileSave() and savePlainText() take the empty string as leave to save without asking.
QString RichEditDocument::plainTextLoss(const PlainTextForm& form) const
{
    QStringList losses;
    if (!m_notText.isEmpty())
        losses << tr("It is not a text file (it holds %1): saved as plain text, it will not be "
                     "the file it was.")
                      .arg(m_notText);
    if (!holdsOnlyPlainText())
        losses << tr("It has formatting, pictures, objects or tables, which plain text cannot "
                     "hold.");
    // Comes up for Windows-1252 alone, as firstUnencodable() finds nothing for UTF-8.
    if (const QChar ch = firstUnencodable(*m_text, form.encoding); !ch.isNull())
        losses << tr("It has characters that Windows-1252, the encoding it was read in, cannot "
                     "hold (such as \"%1\"): as plain text it is saved as UTF-8.")
                      .arg(ch);
    return losses.join(QLatin1Char(' '));
}

// Sorts out what Save means before the base class does it. Both questions have the same answers:
// Yes saves in the file's own kind, No goes to Save As with an RTF name, and Cancel returns false
// with nothing written.
bool RichEditDocument::doFileSave()
{
    const QFileInfo file(pathName());
    // completeBaseName() drops the last suffix alone: notes.v2.html becomes notes.v2.rtf in the
    // same folder.
    const QString asRtf = file.dir().filePath(file.completeBaseName() + QStringLiteral(".rtf"));
    // A web page or Markdown read in is saved as RTF, under a name of its own.
    if (!pathName().isEmpty() &&
        (m_readType == office::FileType::Html || m_readType == office::FileType::Markdown))
        return doSaveAs(asRtf, rtfFileType());
    // isWritable() is false for a missing file too, so exists() is tested as well: a file that has
    // since been deleted still gets the question. One that exists but is read-only goes on to the
    // base class without it.
    if (!m_plainText && m_savedType != office::FileType::Rtf && !pathName().isEmpty() &&
        !(file.exists() && !file.isWritable())) {
        const QString loss = officeLoss(m_savedType);
        if (loss.isEmpty()) return fw::Document::doFileSave();
        const int answer = fw::messageBox(
            tr("\"%1\" was opened as %2. %3\n\nSave it as before and lose this, or save it as "
               "RTF under a new name?")
                .arg(QDir::toNativeSeparators(pathName()), office::describe(m_savedType), loss),
            fw::MessageButtons::YesNoCancel, fw::MessageIcon::Warning,
            {tr("&Save and Lose It"), tr("Save As &RTF..."), QString()});
        if (answer == fw::IDYES) {
            // saveOffice() would put the same question again, so the flag tells it that the user
            // has agreed. It is cleared right after the call, whatever came of it, so that a later
            // save under another name or type asks afresh.
            m_officeAgreed = true;
            const bool saved = fw::Document::doFileSave();
            m_officeAgreed = false;
            return saved;
        }
        if (answer == fw::IDNO) return doSaveAs(asRtf, rtfFileType());
        return false;
    }
    // RTF documents, documents without a name and read-only files need no question about plain
    // text.
    if (!m_plainText || pathName().isEmpty() || (file.exists() && !file.isWritable()))
        return fw::Document::doFileSave();
    const QString loss = plainTextLoss(*m_plainText);
    if (loss.isEmpty()) return fw::Document::doFileSave();
    const int answer =
        fw::messageBox(tr("\"%1\" was opened as plain text. %2\n\nSave it as plain text and lose "
                          "this, or save it as RTF under a new name?")
                           .arg(QDir::toNativeSeparators(pathName()), loss),
                       fw::MessageButtons::YesNoCancel, fw::MessageIcon::Warning,
                       {tr("Save as &Plain Text"), tr("Save As &RTF..."), QString()},
                       fw::IDNO);  // the answer that keeps everything
    if (answer == fw::IDYES) {
        // Does for savePlainText() what m_officeAgreed does for saveOffice(), and is likewise
        // valid for this one save.
        m_plainTextAgreed = true;
        const bool saved = fw::Document::doFileSave();
        m_plainTextAgreed = false;
        return saved;
    }
    if (answer == fw::IDNO) return doSaveAs(asRtf, rtfFileType());
    return false;
}

namespace {
// A note and a qn document are the kinds qn edits itself: plain text, or RTF.
bool isOwnKind(const QString& path)
{
    // text/plain is compared by name because inherits() would also accept types derived from it,
    // such as source code and Markdown, which are to go to the desktop's programs.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path);
    return type.name() == QLatin1String("text/plain") ||
           type.inherits(QStringLiteral("text/rtf")) ||
           type.inherits(QStringLiteral("application/rtf"));
}

QList<RichEditDocument*> richEditDocuments()
{
    QList<RichEditDocument*> all;
    if (fw::Application* app = fw::Application::instance())
        for (fw::Document* doc : app->documents())
            if (auto* rich = qobject_cast<RichEditDocument*>(doc)) all.append(rich);
    return all;
}
}  // namespace

void RichEditDocument::openOwnKindsInQn()
{
    // A second call would wrap the launcher around itself, so the work is done once.
    static bool installed = false;
    if (installed) return;
    installed = true;
    // Putting in an empty launcher hands back the one in place before; the new launcher passes on
    // to it whatever qn does not open itself.
    const objects::ObjectOpener::Launcher desktop = objects::ObjectOpener::setLauncher({});
    objects::ObjectOpener::setLauncher([desktop](const QUrl& url) {
        fw::Application* app = fw::Application::instance();
        const QString path = url.toLocalFile();
        // Without a visible main window there is nowhere to show the file, so it goes to the
        // desktop even when it is of qn's own kinds.
        if (!url.isLocalFile() || !isOwnKind(path) || !app || !app->mainWindow() ||
            !app->mainWindow()->isVisible())
            return desktop ? desktop(url) : QDesktopServices::openUrl(url);
        // The window says whose object it shows.
        RichEditDocument* container = nullptr;
        // The container is a document with an object whose private file this is. If there is none,
        // `container` stays null and the window keeps its usual title.
        for (RichEditDocument* doc : richEditDocuments())
            for (int id : doc->m_objects->idsInText())
                if (doc->m_objects->opener().privateFile(id) == path) container = doc;
        const QFileInfo file(path);
        fw::Document* opened = nullptr;
        if (file.size() == 0 && !app->documentTemplates().empty()) {
            // A new note has no text yet, and qn opens no empty file: a new document takes its
            // place, to be saved into it.
            opened = app->documentTemplates().front()->openDocumentFile(QString());
            if (auto* rich = qobject_cast<RichEditDocument*>(opened)) {
                rich->setPathName(path, false);
                // An empty file without the .rtf suffix is a note: giving it a plain-text form
                // makes Save write text into it. With .rtf the form stays empty and Save writes
                // RTF.
                if (file.suffix().compare(QLatin1String("rtf"), Qt::CaseInsensitive) != 0)
                    rich->m_plainText = PlainTextForm{};
            }
        } else {
            opened = app->openDocumentFile(path);
        }
        if (opened && container)
            opened->setTitle(tr("%1 in %2").arg(file.fileName(), container->title()));
        // A file that could not be opened was named in a message already.
        return true;
    });
}

QList<fw::Document*> RichEditDocument::objectDocuments() const
{
    QList<fw::Document*> shown;
    fw::Application* app = fw::Application::instance();
    if (!app) return shown;
    for (int id : m_objects->idsInText()) {
        const QString file = m_objects->opener().privateFile(id);
        // An object without a private file must be skipped: its empty path would equal that of
        // each new document not yet saved, and those would be taken for its windows.
        if (file.isEmpty()) continue;
        for (fw::Document* doc : app->documents())
            if (doc != this && doc->pathName() == file) shown.append(doc);
    }
    return shown;
}

// The first window whose question is cancelled ends the asking: later windows and this document
// are not asked, and the caller gets false.
bool RichEditDocument::askToSaveChanges()
{
    // An object's window first: what it saves comes into this document, which is then asked.
    for (fw::Document* doc : objectDocuments())
        if (!doc->askToSaveChanges()) return false;
    return fw::Document::askToSaveChanges();
}

void RichEditDocument::onCloseDocument()
{
    // Their files go with this document.
    for (fw::Document* doc : objectDocuments()) {
        // Marked as unmodified first, so that nothing on the way asks to save a file that is about
        // to go.
        doc->setModified(false);
        doc->onCloseDocument();
    }
    fw::Document::onCloseDocument();
}

// Brings a file just saved in another window into the objects that depend on it. An object opened
// from here has its private file read back; a linked one is read again if its link updates
// automatically, while other links wait for the user. `path` has to be absolute, since it is
// compared as text.
void RichEditDocument::takeSavedObjectFile(const QString& path)
{
    for (int id : m_objects->idsInText()) {
        objects::Object* object = m_objects->object(id);
        if (m_objects->opener().privateFile(id) == path) {
            m_objects->opener().pickUpChanges(id);
        } else if (object && object->linked &&
                   QFileInfo(object->source).absoluteFilePath() == path &&
                   object->update == objects::LinkUpdate::Automatic) {
            // The table hears of a change when the source could be read; otherwise no change is
            // announced.
            if (objects::readSource(*object)) m_objects->changed(id);
        }
    }
}

// Saves first and then tells the other open documents, one of which may contain or link to this
// file. That is how editing an object in its own window reaches its container.
bool RichEditDocument::onSaveDocument(const QString& path)
{
    const bool saved = saveInItsKind(path);
    if (saved) {
        const QString file = QFileInfo(path).absoluteFilePath();
        for (RichEditDocument* doc : richEditDocuments())
            if (doc != this) doc->takeSavedObjectFile(file);
    }
    return saved;
}

bool RichEditDocument::saveInItsKind(const QString& path)
{
    using office::FileType;
    const QFileInfo target(path);
    // The document's own kind is the starting point, a type chosen by the user overrides it, and
    // without one the suffix counts if the path is new. So note.txt saved as note.docx becomes a
    // Word document, while text read from data.rtf stays text when it is saved in place.
    FileType type = m_plainText ? FileType::Text : m_savedType;
    if (const FileType chosen = typeOfFileType(chosenSaveType()); chosen != FileType::Unknown)
        type = chosen;
    else if (target.absoluteFilePath() != QFileInfo(pathName()).absoluteFilePath())
        if (const FileType named = office::typeOfName(path); named != FileType::Unknown)
            type = named;
    if (type == FileType::Text) return savePlainText(path, m_plainText.value_or(PlainTextForm{}));
    if (type != FileType::Rtf) return saveOffice(path, type);
    if (!fw::Document::onSaveDocument(path)) return false;
    // The record changes after the file has been written; a failed save leaves the document the
    // kind it was.
    m_plainText.reset();
    m_savedType = m_readType = FileType::Rtf;
    return true;
}

QString RichEditDocument::officeLoss(office::FileType type) const
{
    QStringList losses;
    // Objects made or opened in qn are RTF's: another type keeps their pictures only.
    if (!m_objects->idsInText().isEmpty())
        losses << tr("It has objects, which only RTF keeps; %1 keeps their pictures.")
                      .arg(office::describe(type));
    if (const QString loss = office::lossOf(*m_text, type); !loss.isEmpty()) losses << loss;
    return losses.join(QLatin1Char(' '));
}

bool RichEditDocument::saveOffice(const QString& path, office::FileType type)
{
    using office::FileType;
    const QString shown = QDir::toNativeSeparators(path);
    // m_officeAgreed is true while doFileSave() carries out a save the user has already agreed to.
    // Save As arrives here without it and is asked about.
    if (const QString loss = officeLoss(type); !loss.isEmpty() && !m_officeAgreed) {
        const int answer = fw::messageBox(tr("Saving \"%1\" as %2: %3\n\nSave it and lose this?")
                                              .arg(shown, office::describe(type), loss),
                                          fw::MessageButtons::YesNo, fw::MessageIcon::Warning,
                                          {tr("&Save and Lose It"), tr("Cancel")});
        if (answer != fw::IDYES) return false;
    }
    QByteArray bytes;
    QString reason;
    bool made = true;
    switch (type) {
    case FileType::Docx: made = office::writeDocx(*m_text, &bytes, &reason); break;
    case FileType::Odt: made = office::writeOdt(*m_text, &bytes, &reason); break;
    case FileType::Html: bytes = office::writeHtml(*m_text); break;
    // Stands for Markdown: saveInItsKind() has already sent plain text and RTF elsewhere. Neither
    // this writer nor the HTML one reports failure, so `made` stays true for both.
    default: bytes = office::writeMarkdown(*m_text); break;
    }
    // The file is touched after the bytes have been made, so a failed writer leaves the old file
    // alone. `reason` comes from whichever of the two steps failed.
    if (!made || !fw::writeFileAtomically(path, bytes, &reason)) {
        if (!reason.isEmpty() && !reason.endsWith(QLatin1Char('.'))) reason += QLatin1Char('.');
        fw::messageBox(tr("Cannot save \"%1\": %2").arg(shown, reason), fw::MessageButtons::Ok,
                       fw::MessageIcon::Error);
        return false;
    }
    m_plainText.reset();
    // Saved again, a web page or Markdown goes to RTF under a name of its own, as when read.
    m_readType = type;
    m_savedType = type == FileType::Docx || type == FileType::Odt ? type : FileType::Rtf;
    setModified(false);
    return true;
}

// `form` is a copy, as the encoding may have to change below; it replaces m_plainText once the
// file is written.
bool RichEditDocument::savePlainText(const QString& path, PlainTextForm form)
{
    const QString shown = QDir::toNativeSeparators(path);
    if (const QString loss = plainTextLoss(form); !loss.isEmpty() && !m_plainTextAgreed) {
        const int answer =
            fw::messageBox(tr("Saving \"%1\" as plain text: %2\n\nSave it as plain text and lose "
                              "this?")
                               .arg(shown, loss),
                           fw::MessageButtons::YesNo, fw::MessageIcon::Warning,
                           {tr("Save as &Plain Text"), tr("Cancel")}, fw::IDNO);
        if (answer != fw::IDYES) return false;
    }
    // One character outside Windows-1252, say a Greek letter typed into an old note, turns the
    // whole file into UTF-8 without a byte order mark. plainTextLoss() has told the user so, and
    // later saves stay with UTF-8.
    if (!firstUnencodable(*m_text, form.encoding).isNull()) {
        form.encoding = PlainTextForm::Utf8;
        form.byteOrderMark = false;
    }
    // The recorded line ends fit the paragraphs they were taken from. Once the count differs they
    // could land on the wrong ones, so they are not applied.
    if (m_text->blockCount() == m_lineEndParagraphs) richedit::setOwnLineEnds(*m_text, m_lineEnds);
    QString reason;
    if (!fw::writeFileAtomically(path, encodePlainText(*m_text, form), &reason)) {
        if (!reason.isEmpty() && !reason.endsWith(QLatin1Char('.'))) reason += QLatin1Char('.');
        fw::messageBox(tr("Cannot save \"%1\": %2").arg(shown, reason), fw::MessageButtons::Ok,
                       fw::MessageIcon::Error);
        return false;
    }
    m_plainText = form;
    m_notText.clear();  // the file is now what was written
    // Taken anew from the text just written, together with its count, so that the next save starts
    // from this file.
    m_lineEnds = richedit::ownLineEnds(*m_text);
    m_lineEndParagraphs = m_text->blockCount();
    setModified(false);
    return true;
}

bool RichEditDocument::onOpenDocument(const QString& path)
{
    if (!fw::Document::onOpenDocument(path)) return false;
    // loadByType() has filled m_notText by now. It stays set after this message, and through
    // plainTextLoss() it makes Save ask.
    if (!m_notText.isEmpty())
        fw::messageBox(tr("\"%1\" is not a text file: it holds %2. It opens as text, and "
                          "saving it will change it; Save asks first.")
                           .arg(QDir::toNativeSeparators(path), m_notText),
                       fw::MessageButtons::Ok, fw::MessageIcon::Warning);
    // A document from elsewhere reads no other file unless the user agrees.
    objects::updateAutomaticLinksOnOpen(*m_objects);
    return true;
}

void RichEditDocument::deleteContents()
{
    // An object being edited in place has to be finished before its text is emptied.
    clearObjects();
    m_text->clear();
    rtf::setExtras(*m_text, {});  // the last file's headers, footers and list tables go too
    resetUndo();
}

// 0 stands for no object: nothing is selected or there is no view.
int RichEditDocument::selectedObjectId() const
{
    const RichEditView* view = activeRichEditView();
    return view ? objects::selectedObject(view->editor()->textCursor()) : 0;
}

void RichEditDocument::onUpdateEditLinksMenu(fw::CommandUpdate& update)
{
    update.enable(m_objects->hasLinks());
}

void RichEditDocument::onEditLinks()
{
    // Tested here too, since greying the menu entry does not keep the command from being sent by
    // other means.
    if (!m_objects->hasLinks()) return;
    objects::LinksDialog dialog(*m_objects, dialogParent(activeRichEditView()));
    dialog.exec();
}

void RichEditDocument::onUpdateObjectVerbMenu(fw::CommandUpdate& update)
{
    RichEditView* view = activeRichEditView();
    objects::updateVerbCommand(update, m_objects->object(selectedObjectId()), sendFrom(view));
}

void RichEditDocument::onObjectVerb(int commandId)
{
    // The verb's number is its distance from the start of the id range: 57872 is verb 0 and 57874
    // verb 2.
    doVerb(selectedObjectId(), commandId - ID_OLE_VERB_FIRST, activeRichEditView());
}

bool RichEditDocument::doVerb(int id, int verb, RichEditView* view)
{
    // Turns away an id the table does not know, and makes sure the object has its item before the
    // verb runs.
    if (!itemForObject(id)) return false;
    return objects::doVerb(*m_objects, id, verb, siteOf(view));
}

void RichEditDocument::onUpdateInsertObject(fw::CommandUpdate& update)
{
    const RichEditView* view = activeRichEditView();
    update.enable(view && !view->editor()->isReadOnly());
}

void RichEditDocument::onInsertObject()
{
    RichEditView* view = activeRichEditView();
    if (!view || view->editor()->isReadOnly()) return;
    objects::InsertObjectDialog dialog(dialogParent(view));
    if (dialog.exec() != QDialog::Accepted || !dialog.object()) return;
    // textCursor() gives a copy, so what insert() does to the cursor shows in the editor once the
    // cursor is set again below.
    QTextCursor cursor = view->editor()->textCursor();
    const int id = m_objects->insert(cursor, *dialog.object());
    view->editor()->setTextCursor(cursor);
    itemForObject(id);
    // What "Create New" made is opened for editing at once.
    if (dialog.createsNew()) doVerb(id, 0, view);
}

void RichEditDocument::onUpdateEditProperties(fw::CommandUpdate& update)
{
    const RichEditView* view = activeRichEditView();
    // Needs a view, text that may be changed and a selected object, all three.
    update.enable(view && !view->editor()->isReadOnly() && selectedObjectId() != 0);
}

void RichEditDocument::onEditProperties()
{
    const int id = selectedObjectId();
    if (!itemForObject(id)) return;
    objects::PropertiesDialog dialog(*m_objects, id, dialogParent(activeRichEditView()));
    dialog.exec();
}

}  // namespace richdoc
