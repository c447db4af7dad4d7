// What a printed page shows besides the body: the document's headers and footers (in the
// page margins, next to the body), its footnotes (at the foot of the page where their marks
// fall) and its endnotes (after the body), from what the RTF reader kept; and what its fields
// show on paper (page numbers, the date).
#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include <QRectF>
#include <QTextCharFormat>

#include "rtf/extras.h"

class QPainter;
class QTextDocument;

namespace print {

// What the page fields of a page show (PAGE, NUMPAGES, SECTIONPAGES): its number in the
// document, from 1, the document's count of pages and its section's.
struct PageNumbers {
    int page = 1;
    int pages = 1;
    int sectionPages = 1;
};

// The page (from 1) on which the character at `position` of the laid-out `doc` stands.
int pageOf(const QTextDocument& doc, int position);

// Gives the page fields of `part` (laid out in pages, `columns` of them to a sheet) the
// numbers of the sheet they print on: `numbersOf(sheet)`, the part's first sheet being 1. A
// count of 0 (not known yet) leaves the fields that show it as they are. Its date fields (DATE,
// TIME, PRINTDATE), as those of headers and footers, show the time of printing: now, or what
// SOURCE_DATE_EPOCH says.
void numberPageFields(QTextDocument& part, int columns,
                      const std::function<PageNumbers(int sheet)>& numbersOf);

// True when the text of `doc` counts pages (NUMPAGES, SECTIONPAGES).
bool countsPages(const QTextDocument& doc);

class PageDecorations {
public:
    // For printing `doc`; everything is laid out in layout pixels (rtf/lengths.h).
    explicit PageDecorations(const QTextDocument& doc);
    ~PageDecorations();

    // Prepares `part` (of the document being printed, already given its page size, its first
    // page in section `section`): moves paragraphs to the next page until each page's
    // footnotes fit below its text, and, when `last`, appends the endnotes after it. A page of
    // the part is a column where the section has several; its notes are as wide.
    void layOut(QTextDocument& part, bool last, int section);
    // Draws the header above `body` and the footer below it, those of the section that page
    // `partPage` of the part is in; their page fields show `numbers`.
    void paintBands(QPainter& painter, const PageNumbers& numbers, int partPage,
                    const QRectF& body) const;
    // Draws the footnotes of page `partPage` of the part at the foot of `body`.
    void paintNotes(QPainter& painter, int partPage, const QRectF& body) const;
    // Lays the headers and footers out at `width` and gives the heights of the tallest header
    // and the tallest footer, in layout pixels.
    std::pair<double, double> tallestBands(double width);
    // True when a header or footer counts pages (NUMPAGES, SECTIONPAGES), which only the
    // whole document laid out can tell.
    bool countsPages() const;
    // The section (its index, from 0) that page `partPage` of the part laid out last is in.
    int sectionOf(int partPage) const;

private:
    struct Part;
    struct Note;
    QTextDocument* partFor(bool header, int page, int section) const;
    double notesHeight(int page) const;
    void makeRoomForNotes(QTextDocument& copy);
    void setBandWidth(double width);
    void readNote(Note& note, const QTextCharFormat& mark, const QString& number,
                  const QTextCharFormat& plain) const;
    std::vector<std::unique_ptr<Part>> m_parts;
    std::vector<std::unique_ptr<Note>> m_notes;
    double m_width = 0;
    double m_gap;  // between the body and its footnotes
    bool m_titlePage = false;
    bool m_facingPages = false;
    std::vector<std::pair<int, int>> m_sectionStarts;  // (page of the part, section), in order
    int m_section = 0;                                 // the section the part starts in
    rtf::DocumentExtras m_extras;
};

}  // namespace print
