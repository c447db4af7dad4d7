// What a printed page shows besides the body: the document's headers and footers (in the
// page margins) and its notes (after the body), from what the RTF reader kept.
#pragma once

#include <memory>
#include <vector>

#include <QRectF>

class QPainter;
class QPaintDevice;
class QTextDocument;

namespace richedit {

class PageDecorations {
public:
    // For printing `doc` on `device` with a body `width` wide (device units).
    PageDecorations(const QTextDocument& doc, QPaintDevice* device, double width);
    ~PageDecorations();

    // Appends the notes of `copy` (the document being printed) after its body.
    static void appendNotes(QTextDocument& copy);
    // Draws the header above `body` and the footer below it, for page `page` (from 1).
    void paint(QPainter& painter, int page, const QRectF& body) const;

private:
    struct Part;
    QTextDocument* partFor(bool header, int page) const;
    std::vector<std::unique_ptr<Part>> parts_;
    bool titlePage_ = false;
};

}  // namespace richedit
