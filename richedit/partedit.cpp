/*
 * Edits headers, footers, footnotes and endnotes, which the document keeps as RTF groups: page
 * parts in its extras, a note in the character format of its mark. An edit fills the dialog's
 * small editor from the kept group and, once accepted, writes the content back as a new group in
 * an undoable step. When marks come or go, renumberNotes walks the body and rewrites the numbers
 * that are out of sequence. PageParts ties this to the edit: it adds the menu entries, filters key
 * presses and double clicks, and queues a renumbering after other edits that may have touched
 * marks.
 */
#include "richedit/partedit.h"

#include <QAbstractUndoItem>
#include <QDialogButtonBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTextBlock>
#include <QTextDocument>
#include <QVBoxLayout>

#include "richedit/richtextedit.h"
#include "richedit/textcontrols.h"
#include "rtf/extras.h"
#include "rtf/partwriting.h"
#include "rtf/rtf.h"

namespace richedit {

namespace {

// Dynamic property of the edit that holds its PageParts object, for PageParts::of to find.
constexpr char kPageParts[] = "qnPageParts";

// The kinds in the order the menu lists them.
const QList<QByteArray>& kinds()
{
    static const QList<QByteArray> all{"header", "headerf", "headerl", "headerr",
                                       "footer", "footerf", "footerl", "footerr"};
    return all;
}

// Sections count from 0 but are shown from 1: section 1 reads "(Section 2)", and section 0 gets no
// addition. The ampersands are menu mnemonics, which editPart takes out for the window title.
QString labelOf(const QByteArray& kind, int section)
{
    QString label;
    if (kind == "header")
        label = PageParts::tr("&Header");
    else if (kind == "headerf")
        label = PageParts::tr("First Page He&ader");
    else if (kind == "headerl")
        label = PageParts::tr("&Left Page Header");
    else if (kind == "headerr")
        label = PageParts::tr("&Right Page Header");
    else if (kind == "footer")
        label = PageParts::tr("&Footer");
    else if (kind == "footerf")
        label = PageParts::tr("First Page Foo&ter");
    else if (kind == "footerl")
        label = PageParts::tr("L&eft Page Footer");
    else
        label = PageParts::tr("R&ight Page Footer");
    if (section > 0) label = PageParts::tr("%1 (Section %2)").arg(label).arg(section + 1);
    return label;
}

// The page parts (and the fonts and colours they name) as an undo step: the document's undo
// stack holds it with the text's own steps.
class PartsChange : public QAbstractUndoItem {
public:
    // Holds both lists whole, so undo and redo each just put one of them in place.
    PartsChange(QTextDocument& doc, QList<rtf::PagePart> before, QList<rtf::PagePart> after)
        : m_doc(&doc), m_before(std::move(before)), m_after(std::move(after))
    {}
    void undo() override { set(m_before); }
    void redo() override { set(m_after); }

private:
    // Only the parts go back and forth: the font and colour tables only grow, so that a note
    // edited in between still finds its fonts.
    void set(const QList<rtf::PagePart>& parts)
    {
        // The pointer turns null when the document is destroyed, and the step then does nothing.
        if (!m_doc) return;
        rtf::DocumentExtras extras = rtf::extrasOf(*m_doc);
        extras.pageParts = parts;
        rtf::setExtras(*m_doc, extras);
    }
    QPointer<QTextDocument> m_doc;
    QList<rtf::PagePart> m_before, m_after;
};

// A mark is known by the kept group in its format, not by its text or its raised position. Code
// that changes a mark's format has to carry this property over, or the note is lost.
bool isMark(const QTextCharFormat& f) { return f.hasProperty(rtf::NoteGroupProperty); }

// The fragment of the note's mark at `mark`.
QTextFragment markFragment(const QTextDocument& doc, int mark)
{
    // A fragment covers its first position up to, but not including, its end: a mark "12" at 40 is
    // found from 40 and 41, not from 42. Where there is no mark, the result is an invalid
    // fragment, which callers test for.
    const QTextBlock block = doc.findBlock(mark);
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment f = it.fragment();
        if (f.position() <= mark && mark < f.position() + f.length() && isMark(f.charFormat()))
            return f;
    }
    return QTextFragment();
}

// Both ends count: a mark matches if it begins at or before `to` and ends after `from`. A caller
// with a selection therefore passes its end less one.
bool hasNotes(const QTextDocument& doc, int from, int to)
{
    for (QTextBlock b = doc.findBlock(from); b.isValid() && b.position() <= to; b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (isMark(it.fragment().charFormat()) && it.fragment().position() <= to &&
                it.fragment().position() + it.fragment().length() > from)
                return true;
    return false;
}

// Counts the marks that begin before `position`. insertNote uses this to find its new mark again
// by its place in the order, since positions shift while numbers are rewritten.
qsizetype notesBefore(const QTextDocument& doc, int position)
{
    qsizetype n = 0;
    for (QTextBlock b = doc.begin(); b.isValid() && b.position() <= position; b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (isMark(it.fragment().charFormat()) && it.fragment().position() < position) ++n;
    return n;
}

// A mark's format for a note of `content`.
QTextCharFormat markFormat(QTextCharFormat mark, QTextDocument& doc, const QTextDocument& content,
                           bool endnote)
{
    // keptGroup takes the extras to add to them, so they are read before the call and stored after
    // it. A group stored without them could name fonts the document does not have.
    rtf::DocumentExtras extras = rtf::extrasOf(doc);
    const QByteArray group = rtf::keptGroup(
        content, endnote ? QByteArrayView("\\footnote\\ftnalt") : QByteArrayView("\\footnote"),
        extras);
    rtf::setExtras(doc, extras);  // fonts and colours the note names, which only grow
    // The plain text is kept beside the group: it serves as the tool tip, as the printed note, and
    // as what editNote shows if the group cannot be read.
    const QString text = content.toPlainText().trimmed();
    mark.setProperty(rtf::NoteGroupProperty, group);
    mark.setProperty(rtf::NoteTextProperty, text);
    mark.setToolTip(text);
    // The format passed in may come from an endnote's mark, for instance when a footnote goes in
    // right behind one, so the property has to be cleared as well as set.
    if (endnote)
        mark.setProperty(rtf::NoteEndProperty, true);
    else
        mark.clearProperty(rtf::NoteEndProperty);
    return mark;
}

}  // namespace

// Headers and footers get the two buttons for page fields; the dialogs for notes are opened
// without them.
PartDialog::PartDialog(const QString& title, bool pageFields, QWidget* parent)
    : QDialog(parent), m_editor(new RichTextEdit(this))
{
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    if (pageFields) {
        auto* row = new QHBoxLayout;
        auto* page = new QPushButton(tr("Insert Page &Number"), this);
        auto* count = new QPushButton(tr("Insert Page &Count"), this);
        // Push buttons in a dialog are auto-default, and Enter could then press one of these
        // instead of OK.
        page->setAutoDefault(false);
        count->setAutoDefault(false);
        connect(page, &QPushButton::clicked, this, [this] { insertPageField(false); });
        connect(count, &QPushButton::clicked, this, [this] { insertPageField(true); });
        row->addWidget(page);
        row->addWidget(count);
        row->addStretch();
        layout->addLayout(row);
    }
    layout->addWidget(m_editor);
    // Fields are shaded, as word processors show them, so that a page number is not taken
    // for a typed "1".
    connect(m_editor, &QTextEdit::textChanged, this, &PartDialog::shadeFields);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(560, 260);
}

// The shading consists of extra selections, which belong to the view and not to the document, so
// it neither reaches the saved group nor marks the content as modified. The list is built anew
// after each text change and handed over even when empty, so that the shading goes with the last
// field.
void PartDialog::shadeFields()
{
    TextControls* controls = TextControls::of(m_editor);
    if (!controls) return;
    QList<QTextEdit::ExtraSelection> shaded;
    QTextDocument* doc = m_editor->document();
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (!f.charFormat().hasProperty(rtf::FieldInstructionProperty)) continue;
            QTextEdit::ExtraSelection s;
            s.cursor = QTextCursor(doc);
            s.cursor.setPosition(f.position());
            s.cursor.setPosition(f.position() + f.length(), QTextCursor::KeepAnchor);
            s.format.setBackground(palette().color(QPalette::Midlight));
            shaded.append(s);
        }
    controls->setExtraSelections(QStringLiteral("fields"), shaded);
}

void PartDialog::insertPageField(bool count)
{
    QTextDocument* doc = m_editor->document();
    // Two fields alike side by side would be one: each has a number of its own.
    int lowest = 0;
    // New fields take numbers downwards from -1: if the lowest present is -2, the next gets -3.
    // Numbers above 0 do not count, since `lowest` starts at 0.
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().hasProperty(rtf::FieldNumberProperty))
                lowest =
                    qMin(lowest, it.fragment().charFormat().intProperty(rtf::FieldNumberProperty));
    QTextCursor cursor = m_editor->textCursor();
    // The format at the caret may be that of another field, a note's mark or a link. Those
    // properties are taken off first, so that neither the new field nor the text typed after it
    // inherits them.
    QTextCharFormat plain = cursor.charFormat();
    for (const int p :
         {int(rtf::FieldInstructionProperty), int(rtf::FieldMadeProperty),
          int(rtf::FieldNumberProperty), int(rtf::NoteGroupProperty), int(rtf::NoteTextProperty),
          int(rtf::NoteNumberProperty), int(QTextFormat::IsAnchor), int(QTextFormat::AnchorHref)})
        plain.clearProperty(p);
    QTextCharFormat field = plain;
    field.setProperty(rtf::FieldInstructionProperty, count ? QByteArray("{\\*\\fldinst NUMPAGES}")
                                                           : QByteArray("{\\*\\fldinst PAGE}"));
    field.setProperty(rtf::FieldMadeProperty, true);
    field.setProperty(rtf::FieldNumberProperty, lowest - 1);
    // Both kinds of field show "1" in the editor; which one it is stands in the instruction of the
    // format. A selection is replaced.
    cursor.insertText(QStringLiteral("1"), field);
    // This comes before the typing format is set, because it replaces the edit's cursor and with
    // it the format waiting for the next character.
    m_editor->setTextCursor(cursor);
    // What is typed next is text, not the field's.
    m_editor->setCurrentCharFormat(plain);
    m_editor->setFocus();
}

// The edit is the parent, so this object lives as long as the edit. The property stores a plain
// QObject pointer, which `of` casts back to its type.
PageParts::PageParts(RichTextEdit* edit) : QObject(edit), m_edit(edit)
{
    edit->setProperty(kPageParts, QVariant::fromValue(static_cast<QObject*>(this)));
    if (TextControls* controls = TextControls::of(edit))
        controls->addObjectSection(
            [this](QMenu& menu, const QTextCursor& at) { addEntries(menu, at); });
    // In a scroll area mouse events arrive at the viewport and key presses at the edit itself, so
    // both need the filter.
    m_viewport = edit->viewport();
    m_viewport->installEventFilter(this);
    edit->installEventFilter(this);
    // While the document is the same, watch returns at once, so it can run at each change of the
    // text.
    connect(edit, &QTextEdit::textChanged, this, &PageParts::watch);
    watch();
}

PageParts* PageParts::of(const RichTextEdit* edit)
{
    return edit ? qobject_cast<PageParts*>(edit->property(kPageParts).value<QObject*>()) : nullptr;
}

// A runner, if one is set, decides in place of the modal dialog whether the content is accepted.
bool PageParts::run(PartDialog& dialog)
{
    return m_runner ? m_runner(dialog) : dialog.exec() == QDialog::Accepted;
}

// Offers the parts of the first section that the page setup calls for, even if they do not exist
// yet, so that they can be made, and in any section those that exist. With facing pages, no title
// page and a kept "header", the list is header, headerl, headerr, footerl and footerr.
QList<PartChoice> PageParts::choices(const QTextDocument& doc)
{
    const rtf::DocumentExtras extras = rtf::extrasOf(doc);
    QList<PartChoice> out;
    const auto add = [&](const QByteArray& kind, int section) {
        for (const PartChoice& c : std::as_const(out))
            if (c.kind == kind && c.section == section) return;
        out.append({kind, section, labelOf(kind, section)});
    };
    // Stays 0 without any parts, so the first section is gone through even in a document that has
    // none.
    int lastSection = 0;
    for (const rtf::PagePart& p : extras.pageParts) lastSection = qMax(lastSection, p.section);
    for (int section = 0; section <= lastSection; ++section)
        for (const QByteArray& kind : kinds()) {
            bool called = false;
            if (section == 0) {
                // "header" and "footer" both have six letters, so what remains is the side:
                // "footerl" leaves "l", "footer" leaves nothing.
                const QByteArray side = kind.mid(6);
                called = side == "f"  ? extras.titlePage
                         : side == "" ? !extras.facingPages
                                      : extras.facingPages;
            }
            bool has = false;
            for (const rtf::PagePart& p : extras.pageParts)
                has = has || (p.kind == kind && p.section == section);
            if (called || has) add(kind, section);
        }
    return out;
}

// In a read-only edit the entries are shown but disabled. The actions run after this method has
// returned, so they capture their choice or mark position by value; editNote and deleteNote look
// the mark up again and do nothing if it is gone.
void PageParts::addEntries(QMenu& menu, const QTextCursor& at)
{
    const bool writable = !m_edit->isReadOnly();
    QTextDocument* doc = m_edit->document();
    QMenu* parts = menu.addMenu(tr("Headers and F&ooters"));
    parts->setStatusTip(tr("Edit the headers and footers printed on the pages"));
    parts->setEnabled(writable);
    for (const PartChoice& choice : choices(*doc)) {
        QAction* a = parts->addAction(choice.label, this, [this, choice] { editPart(choice); });
        a->setStatusTip(tr("Edit this header or footer"));
    }
    const int mark = noteMarkAt(*doc, at.position());
    if (mark >= 0) {
        QAction* edit = menu.addAction(tr("Edit &Note..."), this, [this, mark] { editNote(mark); });
        edit->setStatusTip(tr("Edit the text of this footnote or endnote"));
        edit->setEnabled(writable);
        QAction* remove =
            menu.addAction(tr("Delete No&te"), this, [this, mark] { deleteNote(mark); });
        remove->setStatusTip(tr("Delete this footnote or endnote and number the others again"));
        remove->setEnabled(writable);
    }
    QAction* foot = menu.addAction(tr("Insert Foot&note..."), this, [this] { insertNote(false); });
    foot->setStatusTip(tr("Insert a footnote at the caret"));
    foot->setEnabled(writable);
    QAction* end = menu.addAction(tr("Insert &Endnote..."), this, [this] { insertNote(true); });
    end->setStatusTip(tr("Insert an endnote at the caret"));
    end->setEnabled(writable);
}

// A part that does not exist yet opens as an empty editor. Accepting it untouched leaves the
// content unmodified, so no empty part is made.
bool PageParts::editPart(const PartChoice& part)
{
    QTextDocument* doc = m_edit->document();
    PartDialog dialog(labelOf(part.kind, part.section).remove(u'&'), true, m_edit->window());
    QTextDocument* content = dialog.editor()->document();
    const rtf::DocumentExtras extras = rtf::extrasOf(*doc);
    for (const rtf::PagePart& p : extras.pageParts)
        if (p.kind == part.kind && p.section == part.section)
            rtf::readKeptGroup(extras, p.group, *content);
    content->setDefaultFont(doc->defaultFont());
    // Accepted as it was, the part stays as the file has it, byte for byte.
    return run(dialog) && content->isModified() && setPart(*doc, part, *content);
}

bool PageParts::editNote(int mark)
{
    QTextDocument* doc = m_edit->document();
    const QTextFragment fragment = markFragment(*doc, mark);
    if (!fragment.isValid()) return false;
    const bool endnote = fragment.charFormat().boolProperty(rtf::NoteEndProperty);
    PartDialog dialog(endnote ? tr("Endnote %1").arg(fragment.text())
                              : tr("Footnote %1").arg(fragment.text()),
                      false, m_edit->window());
    QTextDocument* content = dialog.editor()->document();
    // If the group cannot be read, the note opens with its plain text, so it can still be edited,
    // though without its formatting.
    if (!rtf::readKeptGroup(rtf::extrasOf(*doc),
                            fragment.charFormat().property(rtf::NoteGroupProperty).toByteArray(),
                            *content))
        dialog.editor()->setPlainText(fragment.charFormat().stringProperty(rtf::NoteTextProperty));
    content->setDefaultFont(doc->defaultFont());
    // setNote looks for the mark at this position again and returns false if there is none.
    return run(dialog) && content->isModified() && setNote(*doc, fragment.position(), *content);
}

bool PageParts::insertNote(bool endnote)
{
    // Unlike an edit of an existing note, this does not ask whether the content was modified:
    // accepting an empty dialog inserts an empty note. The caret is read after the dialog closes,
    // and the inner insertNote moves that cursor behind the new mark.
    if (m_edit->isReadOnly()) return false;
    QTextDocument* doc = m_edit->document();
    PartDialog dialog(endnote ? tr("New Endnote") : tr("New Footnote"), false, m_edit->window());
    dialog.editor()->document()->setDefaultFont(doc->defaultFont());
    if (!run(dialog)) return false;
    QTextCursor at = m_edit->textCursor();
    insertNote(at, *dialog.editor()->document(), endnote);
    m_edit->setTextCursor(at);
    return true;
}

bool PageParts::deleteNote(int mark)
{
    // removeNote reports nothing, so the mark is checked here to tell the caller whether a note
    // was deleted.
    if (m_edit->isReadOnly() || !markFragment(*m_edit->document(), mark).isValid()) return false;
    removeNote(*m_edit->document(), mark);
    return true;
}

// Replaces, adds or, for empty content, removes one part, and returns whether the list of parts
// changed. Empty content for a part that does not exist changes nothing and leaves no undo step.
bool PageParts::setPart(QTextDocument& doc, const PartChoice& part, const QTextDocument& content)
{
    rtf::DocumentExtras extras = rtf::extrasOf(doc);
    const QList<rtf::PagePart> before = extras.pageParts;
    qsizetype at = -1;
    for (qsizetype i = 0; i < extras.pageParts.size() && at < 0; ++i)
        if (extras.pageParts[i].kind == part.kind && extras.pageParts[i].section == part.section)
            at = i;
    if (content.isEmpty()) {
        if (at >= 0) extras.pageParts.removeAt(at);
    } else {
        // As in markFormat, this may add fonts and colours to `extras`, which are stored further
        // down together with the parts.
        const QByteArray group = rtf::keptGroup(content, "\\" + part.kind, extras);
        if (at >= 0)
            extras.pageParts[at].group = group;
        else
            extras.pageParts.append({part.kind, group, part.section});
    }
    const auto same = [](const QList<rtf::PagePart>& a, const QList<rtf::PagePart>& b) {
        if (a.size() != b.size()) return false;
        for (qsizetype i = 0; i < a.size(); ++i)
            if (a[i].kind != b[i].kind || a[i].group != b[i].group || a[i].section != b[i].section)
                return false;
        return true;
    };
    if (same(extras.pageParts, before)) return false;
    const QList<rtf::PagePart> after = extras.pageParts;
    // PartsChange carries the parts alone, so this call is what stores the grown font and colour
    // tables. It has to come before the undo and redo below, which read the extras from the
    // document and exchange just the parts in them.
    rtf::setExtras(doc, extras);
    doc.appendUndoItem(new PartsChange(doc, before, after));
    // Appending a step leaves the modified state as it was; undoing and redoing it has the
    // document count it, so that undoing it later makes the document unmodified again.
    doc.undo();
    doc.redo();
    return true;
}

bool PageParts::setNote(QTextDocument& doc, int mark, const QTextDocument& content)
{
    const QTextFragment fragment = markFragment(doc, mark);
    if (!fragment.isValid()) return false;
    const QTextCharFormat old = fragment.charFormat();
    // Starting from the old format keeps the mark's number and its look; the group, the text and
    // the tool tip are what change. The mark's characters stay, so no renumbering is needed.
    const QTextCharFormat f = markFormat(old, doc, content, old.boolProperty(rtf::NoteEndProperty));
    if (f == old) return false;
    QTextCursor c(&doc);
    c.setPosition(fragment.position());
    c.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
    c.setCharFormat(f);
    return true;
}

void PageParts::insertNote(QTextCursor& at, const QTextDocument& content, bool endnote)
{
    QTextDocument& doc = *at.document();
    QTextCharFormat mark = at.charFormat();
    // The format at the caret may belong to a field, a link or a list marker, which the new mark
    // must not become part of.
    for (const int p : {int(rtf::FieldInstructionProperty), int(rtf::FieldMadeProperty),
                        int(rtf::FieldNumberProperty), int(QTextFormat::IsAnchor),
                        int(QTextFormat::AnchorHref), int(rtf::ListMarkerProperty)})
        mark.clearProperty(p);
    const QTextCharFormat plain = mark;
    mark.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    mark = markFormat(mark, doc, content, endnote);
    // renumberNotes counts from 1, so 0 is sure to be found wrong and replaced. It also keeps the
    // new mark's format different from that of a numbered mark beside it; two marks with equal
    // formats would merge into one fragment and count as one note.
    mark.setProperty(rtf::NoteNumberProperty, 0);
    // The block makes the removal of a selection, the new mark and the new numbers one undo step.
    at.beginEditBlock();
    at.removeSelectedText();
    // Counted after the selection is removed, since marks inside it are gone by then. With two
    // marks before the caret this is 2, and the new mark is the third.
    const int before = int(notesBefore(doc, at.position()));
    at.insertText(QStringLiteral("0"), mark);
    renumberNotes(doc, true);
    at.endEditBlock();
    // The caret after the new mark, whose number may have taken another length.
    int seen = 0;
    // The mark is found by its order: inserted behind nine others it now reads "10", one character
    // longer than the "0" put in. Once `seen` has passed before + 1 the test cannot match again,
    // so the loops may run on to the end.
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (isMark(it.fragment().charFormat()) && ++seen == before + 1)
                at.setPosition(it.fragment().position() + it.fragment().length());
    at.setCharFormat(plain);
}

// `mark` may be a position anywhere inside the mark; the whole fragment is removed. The
// renumbering joins the removal's undo step, so one undo brings back the note and the old numbers.
void PageParts::removeNote(QTextDocument& doc, int mark)
{
    const QTextFragment fragment = markFragment(doc, mark);
    if (!fragment.isValid()) return;
    QTextCursor c(&doc);
    c.setPosition(fragment.position());
    c.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
    c.removeSelectedText();
    renumberNotes(doc, true);
}

// Footnotes and endnotes share one sequence, in the order of their marks in the body. Wrong marks
// are collected first and rewritten afterwards, because inserting text while walking the fragments
// would upset the iterators. If the first of the marks 1, 2, 3 is deleted, "2" and "3" are
// collected with the numbers 1 and 2. Returns false, without an undo step, if the numbers are
// right.
bool PageParts::renumberNotes(QTextDocument& doc, bool join)
{
    struct Mark {
        int from, to, number;
        QTextCharFormat format;
    };
    QList<Mark> wrong;
    int number = 0;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (!isMark(f.charFormat())) continue;
            ++number;
            // The visible text and the stored number must both agree, so a pasted mark with the
            // right digits but another number is also put right.
            if (f.text() != QString::number(number) ||
                f.charFormat().intProperty(rtf::NoteNumberProperty) != number)
                wrong.append({f.position(), f.position() + f.length(), number, f.charFormat()});
        }
    if (wrong.isEmpty()) return false;
    QTextCursor c(&doc);
    // Joining puts the new numbers into the undo step before them, so that undoing the edit also
    // undoes its renumbering.
    if (join)
        c.joinPreviousEditBlock();
    else
        c.beginEditBlock();
    // From the end, so that the positions before stay true.
    for (auto m = wrong.crbegin(); m != wrong.crend(); ++m) {
        QTextCharFormat f = m->format;
        f.setProperty(rtf::NoteNumberProperty, m->number);
        c.setPosition(m->from);
        c.setPosition(m->to, QTextCursor::KeepAnchor);
        c.insertText(QString::number(m->number), f);
    }
    c.endEditBlock();
    return true;
}

// A caret right behind a mark counts as on it, hence the second try one position back. Between two
// adjacent marks the one after the caret wins. Returns where the mark begins, or -1.
int PageParts::noteMarkAt(const QTextDocument& doc, int position)
{
    for (const int p : {position, position - 1}) {
        if (p < 0) continue;
        const QTextFragment f = markFragment(doc, p);
        if (f.isValid()) return f.position();
    }
    return -1;
}

bool PageParts::eventFilter(QObject* watched, QEvent* event)
{
    // A key that deleteKey does not take goes on to the edit.
    if (watched == m_edit && event->type() == QEvent::KeyPress &&
        deleteKey(static_cast<QKeyEvent*>(event)))
        return true;
    // Pointers compared only: while the edit is destroyed its viewport still has events.
    if (watched == m_viewport && event->type() == QEvent::MouseButtonDblClick) {
        auto* click = static_cast<QMouseEvent*>(event);
        if (click->button() == Qt::LeftButton && !m_edit->isReadOnly()) {
            const QTextCursor at = m_edit->cursorForPosition(click->position().toPoint());
            const int mark = noteMarkAt(*m_edit->document(), at.position());
            if (mark >= 0) {
                editNote(mark);
                // The click is used up even if the dialog was cancelled, so the edit does not also
                // select the word there.
                return true;
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

// Follows the edit's document, to number its notes again when a mark goes or comes by any
// edit (a cut, a paste). Only after edits of the user's: an undo gives back numbers that were
// right, and numbering them again would clear what Redo holds.
void PageParts::watch()
{
    QTextDocument* doc = m_edit->document();
    if (doc == m_watched) return;
    // Drops both connections to the previous document, so its changes no longer reach this object.
    if (m_watched) disconnect(m_watched, nullptr, this, nullptr);
    m_watched = doc;
    // Has to be known ahead of a change: contentsChange comes when removed text is already gone,
    // and no one can then see whether it held a mark.
    m_hasNotes = doc && hasNotes(*doc, 0, doc->characterCount());
    m_dirty = false;
    if (!doc) return;
    connect(doc, &QTextDocument::contentsChange, this, &PageParts::contentsChange);
    connect(doc, &QTextDocument::undoCommandAdded, this, [this] {
        // An edit may add several steps to the undo stack; one queued check serves them together.
        if (!m_dirty || m_checkQueued) return;
        // Not while the document is changing: after the change.
        m_checkQueued = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Cleared before the renumbering, whose own changes may set m_dirty and queue
                // another check. That one finds the numbers right, changes nothing and so ends the
                // chain.
                m_checkQueued = false;
                // By the time this runs the document may be gone, or watch may have turned to
                // another one and cleared m_dirty.
                if (!m_watched || !m_dirty) return;
                m_dirty = false;
                QTextDocument& doc = *m_watched;
                // Joined to the edit's step where that is a block of steps (a paste); a cut
                // of a single step has its own.
                renumberNotes(doc, true);
                // contentsChange can only raise this flag, so it is worked out afresh here, in
                // case the last mark was removed.
                m_hasNotes = hasNotes(doc, 0, doc.characterCount());
            },
            Qt::QueuedConnection);
    });
}

// Any removal counts as touching a mark while the document has notes, since the removed text
// cannot be looked at. The range for added text includes the position just behind it, so a mark
// right there also counts. A needless check costs a walk through the marks and makes no undo step.
void PageParts::contentsChange(int position, int removed, int added)
{
    if (!m_watched) return;
    const bool marksCame = added > 0 && hasNotes(*m_watched, position, position + added);
    if ((removed > 0 && m_hasNotes) || marksCame) m_dirty = true;
    m_hasNotes = m_hasNotes || marksCame;
}

// Backspace and Delete on a mark, or on a selection holding one: the deletion and the new
// numbers as one undo step.
bool PageParts::deleteKey(QKeyEvent* event)
{
    // Other keys, and these two with a modifier such as Ctrl, are left to the edit; if a mark goes
    // that way, the queued check set up in watch renumbers the notes.
    if ((event->key() != Qt::Key_Backspace && event->key() != Qt::Key_Delete) ||
        event->modifiers() != Qt::NoModifier || m_edit->isReadOnly() || m_edit->drawsLongLines())
        return false;
    QTextCursor cursor = m_edit->textCursor();
    // Without a selection the cursor is stretched over the neighbouring character. At the start or
    // end of the text movePosition fails, and the edit gets the key.
    if (!cursor.hasSelection() &&
        !cursor.movePosition(event->key() == Qt::Key_Backspace ? QTextCursor::PreviousCharacter
                                                               : QTextCursor::NextCharacter,
                             QTextCursor::KeepAnchor))
        return false;
    QTextDocument& doc = *m_edit->document();
    // The selection's end lies behind its last character, so one is taken off; a mark that begins
    // right after the selection does not count.
    if (!hasNotes(doc, cursor.selectionStart(), cursor.selectionEnd() - 1)) return false;
    // renumberNotes opens and closes a block of its own inside this one, and the undo step is
    // complete at the outer end.
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    renumberNotes(doc, true);
    cursor.endEditBlock();
    m_edit->setTextCursor(cursor);
    return true;
}

}  // namespace richedit
