// Footnotes and endnotes: the note's group is kept whole on its mark, which shows the note's
// number; the note's text goes with it for the widget's tooltip and for printing.
#include "rtf/reader.h"

namespace rtf {

void Reader::startNote()
{
    State& s = st();
    if (s.dest == Dest::Note) return;  // a note in a note: its text is the outer note's
    if (s.dest != Dest::Body) {
        s.dest = Dest::Skip;
        return;
    }
    s.dest = Dest::Note;
    s.ownsNote = true;
    noteText_.clear();
    noteIsEndnote_ = false;
}

void Reader::finishNote(const State& closed)
{
    if (truncated_ || st().dest != Dest::Body) return;
    // A note without a \chftn before it is numbered all the same.
    QTextCharFormat mark = noteMarkPending_ ? noteMark_ : charFormat();
    if (!noteMarkPending_) mark.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    noteMarkPending_ = false;
    const QString number = QString::number(++footnotes_);
    const QString text = noteText_.trimmed();
    mark.setProperty(NoteGroupProperty,
                     bytes_.sliced(closed.groupPos, tok_.pos() - closed.groupPos).toByteArray());
    mark.setProperty(NoteTextProperty, text);
    mark.setProperty(NoteNumberProperty, footnotes_);
    mark.setToolTip(text);
    if (noteIsEndnote_ || extras_.endnotes) mark.setProperty(NoteEndProperty, true);
    mark.clearProperty(QTextFormat::IsAnchor);
    mark.clearProperty(QTextFormat::AnchorHref);
    builder_.enterDepth(tableDepth(), row_);
    builder_.text(number, mark, freshFormatId());
    formatValid_ = false;
}

// A \chftn whose note never came is a number of its own: the next note's, which it does not
// take (written back it is only text, and the notes after it are numbered again).
void Reader::flushNoteMark()
{
    if (!noteMarkPending_) return;
    noteMarkPending_ = false;
    builder_.enterDepth(tableDepth(), row_);
    builder_.text(QString::number(footnotes_ + 1), noteMark_, freshFormatId());
    formatValid_ = false;
}

}  // namespace rtf
