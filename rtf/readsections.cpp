// The reader's words for the paper, sections and their breaks, headers and footers, and the
// document's pages once it is read.
#include <QTextBlock>
#include <QTextDocument>

#include "rtf/page.h"
#include "rtf/reader.h"

namespace rtf {

// The paper of the document and of its sections, the default tab, and how sections break.
bool Reader::pageWord(const Word& w)
{
    const int twips = qBound(0, w.param, 4 * limits::kMaxTwips);
    switch (w.kw) {
    case Kw::PaperW: m_sections.paper.width = twips; return true;
    case Kw::PaperH: m_sections.paper.height = twips; return true;
    case Kw::Landscape: m_sections.paper.landscape = w.on; return true;
    case Kw::DefTab:
        if (w.param > 0) m_sections.defaultTab = qMin(w.param, limits::kMaxTwips);
        return true;
    case Kw::Sectd: m_sections.section = SectionState::Page{}; return true;
    case Kw::PgwSxn: m_sections.section.width = twips; return true;
    case Kw::PghSxn: m_sections.section.height = twips; return true;
    case Kw::LndscpSxn: m_sections.section.landscape = w.on; return true;
    case Kw::SbkNone:
        if (m_sections.pageBreakFromSection) m_sections.pageBreakPending = false;
        return true;
    case Kw::SbkPage:
        if (m_sections.pageBreakFromSection) m_sections.pageBreakPending = true;
        return true;
    default:
        if (st().dest == Dest::Body && m_sections.drawings.take(w.word, w.hasParam, w.param))
            return true;
        switch (readColumnWord(w.word, w.hasParam, w.param, m_sections.section.columns)) {
        case ColumnWord::None: return false;
        case ColumnWord::Section: return true;
        case ColumnWord::Break:
            if (m_paragraphStarted) endParagraph();
            m_sections.pageBreakPending = m_sections.columnBreakPending = true;
            return true;
        }
        return false;
    }
    return true;
}

// Section and page breaks, headers and footers, and how a document's pages are laid out.
bool Reader::sectionWord(const Word& w)
{
    State& s = st();
    switch (w.kw) {
    case Kw::Sect:
    case Kw::Page:
        endParagraph();
        // Elsewhere (a note, a font table) they break nothing of the body.
        if (s.dest != Dest::Body) return true;
        if (w.kw == Kw::Page) {
            m_sections.pageBreakPending = true;
            return true;
        }
        ++m_sections.count;
        if (!m_sections.firstSectionEnded) m_sections.firstSection = m_sections.section;
        m_sections.firstSectionEnded = true;
        m_sections.pageBreakPending = m_sections.pageBreakFromSection =
            m_sections.sectionPagePending = true;
        return true;
    case Kw::PagePart:
        // Kept whole for printing and writing back; not the body's text.
        if (s.dest == Dest::Body && m_wordOpensGroup) {
            s.ownsPart = true;
            m_sections.partKind = w.word.toByteArray();
            m_sections.partSection = m_sections.count;
        }
        s.dest = Dest::Skip;
        return true;
    case Kw::TitlePg: m_extras.titlePage = true; return true;
    case Kw::FacingP: m_extras.facingPages = true; return true;
    default: return false;
    }
}

// A side the file leaves out is RTF's default, US Letter's.
QSizeF SectionState::Page::size() const
{
    if (width <= 0 && height <= 0 && !landscape) return {};
    QSizeF size(width > 0 ? width : 12240, height > 0 ? height : 15840);
    if (landscape && size.width() < size.height()) size.transpose();
    return size;
}

// The document's paper and default tab. A page or section break before the last paragraph,
// when that paragraph is empty, would only add a blank page: it goes, unless \page asked for it.
void Reader::applyPages(bool wholeDocument)
{
    if (!wholeDocument) return;
    QTextDocument& doc = *m_cursor.document();
    setDocumentPageSize(doc, m_sections.paper.size());
    setDefaultTab(doc, m_sections.defaultTab > 0 ? m_sections.defaultTab : kDefaultTabTwips);
    const bool askedForPage = m_sections.pageBreakPending && !m_sections.pageBreakFromSection;
    if (!askedForPage && m_builder.depth() == 0 && m_builder.cursor().block().length() <= 1) {
        m_lastFormat.setPageBreakPolicy(m_lastFormat.pageBreakPolicy() &
                                        ~QTextFormat::PageBreak_AlwaysBefore);
        m_lastFormat.clearProperty(SectionPageSizeProperty);
    }
    // The first section's paper goes on the document's first block: its first paragraph may be
    // in a table, which printing does not look into.
    const SectionState::Page first =
        m_sections.firstSectionEnded ? m_sections.firstSection : m_sections.section;
    if (const QSizeF page = first.size(); !page.isEmpty()) {
        QTextCursor start(&doc);
        QTextBlockFormat f = start.blockFormat();
        f.setProperty(SectionPageSizeProperty, page);
        start.setBlockFormat(f);
        if (!start.block().next().isValid())
            m_lastFormat.setProperty(SectionPageSizeProperty, page);
    }
    if (first.columns != SectionColumns{}) {
        QTextCursor start(&doc);
        QTextBlockFormat f = start.blockFormat();
        setSectionColumns(f, first.columns);
        start.setBlockFormat(f);
        if (!start.block().next().isValid()) setSectionColumns(m_lastFormat, first.columns);
    }
}

}  // namespace rtf
