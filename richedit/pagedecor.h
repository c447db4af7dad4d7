// What a printed page shows besides the body: the document's headers and footers (in the
// page margins, next to the body), its footnotes (at the foot of the page where their marks
// fall) and its endnotes (after the body), from what the RTF reader kept.
#pragma once

#include <memory>
#include <vector>

#include <QRectF>
#include <QTextCharFormat>

#include "rtf/extras.h"

class QPainter;
class QPaintDevice;
class QTextDocument;

namespace richedit {

class PageDecorations {
public:
    // For printing `doc` on `device` with a body `width` wide (device units).
    PageDecorations(const QTextDocument& doc, QPaintDevice* device, double width);
    ~PageDecorations();

    // Prepares `copy` (the document being printed, already given its page size): appends the
    // endnotes after its body and moves paragraphs to the next page until each page's
    // footnotes fit below its text.
    void layOut(QTextDocument& copy);
    // Draws the header above `body`, the footnotes at its foot and the footer below it, for
    // page `page` (from 1).
    void paint(QPainter& painter, int page, const QRectF& body) const;

private:
    struct Part;
    struct Note;
    QTextDocument* partFor(bool header, int page) const;
    double notesHeight(int page) const;
    void readNote(Note& note, const QTextCharFormat& mark, const QString& number,
                  const QTextCharFormat& plain) const;
    std::vector<std::unique_ptr<Part>> parts_;
    std::vector<std::unique_ptr<Note>> notes_;
    QPaintDevice* device_;
    double width_;
    double gap_;  // between the body and its footnotes
    bool titlePage_ = false;
    rtf::DocumentExtras extras_;
};

}  // namespace richedit
