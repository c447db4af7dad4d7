// Footnotes and endnotes: the note's group is kept whole on its mark, which shows the note's
// number; the note's text goes with it for the widget's tooltip and for printing.
#include "rtf/reader.h"

namespace rtf {

// A note's group and the words about notes.
bool Reader::noteWord(const Word& w)
{
    State& s = st();
    switch (w.kw) {
    case Kw::Footnote: startNote(); return true;
    case Kw::FtnAlt:
        if (s.dest == Dest::Note) m_notes.isEndnote = true;
        return true;
    case Kw::EndDoc: m_extras.endnotes = true; return true;
    case Kw::Chftn:
        // The mark goes in when its note has been read (rtf/readnotes.cpp).
        if (s.dest == Dest::Body) {
            flushNoteMark();
            m_notes.mark = charFormat();
            m_notes.markPending = true;
        }
        return true;
    default: return false;
    }
}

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
    m_notes.text.clear();
    m_notes.isEndnote = false;
}

void Reader::finishNote(const State& closed)
{
    if (m_truncated || st().dest != Dest::Body) return;
    // A note without a \chftn before it is numbered all the same.
    QTextCharFormat mark = m_notes.markPending ? m_notes.mark : charFormat();
    if (!m_notes.markPending) mark.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    m_notes.markPending = false;
    const QString number = QString::number(++m_notes.count);
    const QString text = m_notes.text.trimmed();
    mark.setProperty(NoteGroupProperty, keptGroupAsRead(closed));
    mark.setProperty(NoteTextProperty, text);
    mark.setProperty(NoteNumberProperty, m_notes.count);
    mark.setToolTip(text);
    if (m_notes.isEndnote || m_extras.endnotes) mark.setProperty(NoteEndProperty, true);
    mark.clearProperty(QTextFormat::IsAnchor);
    mark.clearProperty(QTextFormat::AnchorHref);
    beforeContent();
    fieldShown();
    m_builder.text(number, mark, freshFormatId());
    m_formats.valid = false;
}

// A \chftn whose note never came is a number of its own: the next note's, which it does not
// take (written back it is only text, and the notes after it are numbered again).
void Reader::flushNoteMark()
{
    if (!m_notes.markPending) return;
    m_notes.markPending = false;
    enterTableDepth();
    startParagraph();
    fieldShown();
    m_builder.text(QString::number(m_notes.count + 1), m_notes.mark, freshFormatId());
    m_formats.valid = false;
}

}  // namespace rtf
