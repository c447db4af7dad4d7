// What a file places at a position of its own, out of the flow of the text: paragraphs in
// frames (\posx, \posy; rtf/frames.h), text boxes (shapes at \shpleft, \shptop) and drawing
// objects (rtf/drawings.h). They are taken out of a stretch before it is laid out and drawn
// where the file puts them, on the page where their anchor (the text that follows them)
// prints. The text flows around frames and text boxes as the file says (print/wrap.h): beside
// them, on the wider side of the column, or only above and below them; "tight" flows around
// their box. Drawing objects lie over the text.
#pragma once

#include <functional>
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
    // Keeps the text of page `page` (from 1) of the laid-out `stretch` out of where the items
    // anchored on it print, where they say so; called for each page in turn.
    // Gives how many parts of the page it kept clear.
    int wrapText(QTextDocument& stretch, int page, const PageGeometry& geometry);
    // True when text flows around some of them.
    bool wraps() const;
    // Characters were added to the stretch at `position`: the anchors after it move.
    void moved(int position, int length);
    // Draws those whose anchor is on page `page` (from 1) of the laid-out `stretch`.
    void paint(QPainter& painter, const QTextDocument& stretch, int page,
               const PageGeometry& geometry) const;

private:
    struct Item;
    struct Drawn;
    QRectF placeOf(const Item& item, const QTextDocument& stretch, int page,
                   const PageGeometry& g) const;
    std::vector<std::unique_ptr<Item>> m_items;
    std::vector<Drawn> m_drawn;
};

}  // namespace print
