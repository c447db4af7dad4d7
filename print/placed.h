// What a file places at a position of its own, out of the flow of the text: paragraphs in
// frames (\posx, \posy; rtf/frames.h), text boxes (shapes at \shpleft, \shptop) and drawing
// objects (rtf/drawings.h). They are taken out of a stretch before it is laid out and drawn
// where the file puts them, on the page where their anchor (the text that follows them)
// prints. Text does not flow around them.
#pragma once

#include <memory>
#include <vector>

#include <QRectF>

class QPainter;
class QTextDocument;

namespace print {

// Where a page's parts are, in the painter's coordinates (layout pixels).
struct PageGeometry {
    QRectF paper;
    QRectF body;    // the text area
    QRectF column;  // the anchor's column
};

class PlacedItems {
public:
    PlacedItems();
    ~PlacedItems();

    // Takes the placed items out of `stretch`, which is not laid out yet.
    void takeFrom(QTextDocument& stretch);
    bool isEmpty() const { return m_items.empty() && m_drawn.empty(); }
    // Draws those whose anchor is on page `page` (from 1) of the laid-out `stretch`, whose
    // pages are `pageHeight` high.
    void paint(QPainter& painter, const QTextDocument& stretch, int page,
               const PageGeometry& geometry) const;

private:
    struct Item;
    struct Drawn;
    std::vector<std::unique_ptr<Item>> m_items;
    std::vector<Drawn> m_drawn;
};

}  // namespace print
