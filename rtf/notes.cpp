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
    m_noteText.clear();
    m_noteIsEndnote = false;
}

void Reader::finishNote(const State& closed)
{
    if (m_truncated || st().dest != Dest::Body) return;
    // A note without a \chftn before it is numbered all the same.
    QTextCharFormat mark = m_noteMarkPending ? m_noteMark : charFormat();
    if (!m_noteMarkPending) mark.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    m_noteMarkPending = false;
    const QString number = QString::number(++m_footnotes);
    const QString text = m_noteText.trimmed();
    mark.setProperty(NoteGroupProperty, keptGroupAsRead(closed));
    mark.setProperty(NoteTextProperty, text);
    mark.setProperty(NoteNumberProperty, m_footnotes);
    mark.setToolTip(text);
    if (m_noteIsEndnote || m_extras.endnotes) mark.setProperty(NoteEndProperty, true);
    mark.clearProperty(QTextFormat::IsAnchor);
    mark.clearProperty(QTextFormat::AnchorHref);
    beforeContent();
    fieldShown();
    m_builder.text(number, mark, freshFormatId());
    m_formatValid = false;
}

// A \chftn whose note never came is a number of its own: the next note's, which it does not
// take (written back it is only text, and the notes after it are numbered again).
void Reader::flushNoteMark()
{
    if (!m_noteMarkPending) return;
    m_noteMarkPending = false;
    enterTableDepth();
    startParagraph();
    fieldShown();
    m_builder.text(QString::number(m_footnotes + 1), m_noteMark, freshFormatId());
    m_formatValid = false;
}

}  // namespace rtf
