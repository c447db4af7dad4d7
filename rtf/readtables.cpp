// The reader's words for tables: row definitions, cells and rows, and the table depth the
// text is at.
#include "rtf/reader.h"

namespace rtf {

// Row definitions, cells and rows. A row's definition is the document's: a field's
// instruction, which is kept as read, defines none (setsDocumentState).
bool Reader::tableWord(const Word& w)
{
    return m_tables.rowWord(w, st().dest == Dest::Body, m_fonts.colors) ||
           m_tables.borderWord(w, m_fonts.colors) || cellOrRowEndWord(w);
}

bool Reader::cellOrRowEndWord(const Word& w)
{
    const State& s = st();
    switch (w.kw) {
    // Elsewhere (in a \listtext, say) a cell's end ends no paragraph of the body: the one
    // going on would take a number again.
    case Kw::Cell:
    case Kw::NestCell: {
        if (s.dest != Dest::Body) return true;
        showHeldPicture();  // a \shppict's picture is the cell's
        const int depth = w.kw == Kw::Cell ? 1 : qMax(2, tableDepth());
        enterTableDepth(depth);
        m_builder.endCell(depth, paragraphFormat(), m_tables.row);
        // As a paragraph's end does: a break before it is the cell's paragraph's only.
        m_sections.pageBreakPending = m_sections.pageBreakFromSection =
            m_sections.sectionPagePending = false;
        m_paragraphStarted = false;
        m_sections.drawings.clear();  // they went on the cell's paragraph
        return true;
    }
    case Kw::Row:
    case Kw::NestRow: {
        if (w.kw == Kw::Row) m_tables.rowOpen = false;
        if (s.dest != Dest::Body) return true;
        const int depth = w.kw == Kw::Row ? 1 : qMax(2, tableDepth());
        if (m_builder.depth() < depth) return true;  // a row that ends no table
        // A paragraph the row ends without its cell's end (at its depth or in a cell nested
        // deeper) keeps its format; the text after the row starts another.
        if (m_builder.inCell()) m_builder.setBlockFormat(paragraphFormat());
        m_builder.endRow(depth, m_tables.row);
        m_paragraphStarted = false;
        return true;
    }
    default: return false;
    }
}

bool TableState::rowWord(const Word& w, bool inBody, const std::vector<QColor>& colors)
{
    switch (w.kw) {
    case Kw::Trowd:
        rowOpen = inBody;
        row = RowDefinition{};
        startCell();
        return true;
    case Kw::Cellx:
        row.next.background = shadingColor(colors);
        if (int(row.cellRight.size()) < limits::kMaxTableColumns) {
            row.cellRight.push_back(cellRight(w.param));
            row.merge.push_back(cellMerge);
            row.look.push_back(row.next);
            row.fits.push_back(cellWidthUnit == 1);
        }
        row.next = CellLook{};
        startCell();
        return true;
    case Kw::ClVertAlT: row.next.vertical = 0; return true;
    case Kw::ClVertAlC: row.next.vertical = 1; return true;
    case Kw::ClVertAlB: row.next.vertical = 2; return true;
    case Kw::ClTxLrTb:
    case Kw::ClTxTbRl:
    case Kw::ClTxBtLr:
    case Kw::ClTxLrTbV:
    case Kw::ClTxTbRlV: row.next.direction = quint8(int(w.kw) - int(Kw::ClTxLrTb)); return true;
    case Kw::TrLeft: row.left = clampTwips(w.param); return true;
    case Kw::ClWWidth: cellWidth = qBound(0, w.param, 4 * limits::kMaxTwips); return true;
    case Kw::ClFtsWidth: cellWidthUnit = w.param; return true;
    case Kw::TrHdr: row.header = w.on; return true;
    case Kw::TrRh: row.height = clampTwips(w.param); return true;
    case Kw::Clmgf: cellMerge |= RowDefinition::First; return true;
    case Kw::Clmrg: cellMerge |= RowDefinition::Merged; return true;
    case Kw::Clvmgf: cellMerge |= RowDefinition::FirstOfColumn; return true;
    case Kw::Clvmrg: cellMerge |= RowDefinition::MergedInColumn; return true;
    case Kw::Trgaph: row.gap = qBound(0, w.param, limits::kMaxTwips); return true;
    default: return false;
    }
}

// The borders of the row and of its next cell, and that cell's shading.
bool TableState::borderWord(const Word& w, const std::vector<QColor>& colors)
{
    switch (w.kw) {
    case Kw::ClBrdrT: borderTarget = &row.next.sides[CellLook::Top]; return true;
    case Kw::ClBrdrL: borderTarget = &row.next.sides[CellLook::Left]; return true;
    case Kw::ClBrdrB: borderTarget = &row.next.sides[CellLook::Bottom]; return true;
    case Kw::ClBrdrR: borderTarget = &row.next.sides[CellLook::Right]; return true;
    case Kw::TrBrdrT: borderTarget = &row.rowBorders[RowDefinition::RowTop]; return true;
    case Kw::TrBrdrL: borderTarget = &row.rowBorders[RowDefinition::RowLeft]; return true;
    case Kw::TrBrdrB: borderTarget = &row.rowBorders[RowDefinition::RowBottom]; return true;
    case Kw::TrBrdrR: borderTarget = &row.rowBorders[RowDefinition::RowRight]; return true;
    case Kw::TrBrdrH: borderTarget = &row.rowBorders[RowDefinition::RowInsideH]; return true;
    case Kw::TrBrdrV: borderTarget = &row.rowBorders[RowDefinition::RowInsideV]; return true;
    case Kw::ParaBorder: borderTarget = nullptr; return true;
    case Kw::BrdrS:
    case Kw::BrdrDb:
    case Kw::BrdrDot:
    case Kw::BrdrDash:
    case Kw::BrdrTh:
    case Kw::BrdrNone:
        if (borderTarget) {
            static const Border::Style styles[] = {Border::Single, Border::Double, Border::Dotted,
                                                   Border::Dashed, Border::Thick,  Border::None};
            borderTarget->style = styles[int(w.kw) - int(Kw::BrdrS)];
        }
        return true;
    case Kw::BrdrW:
        if (borderTarget) borderTarget->width = qBound(0, w.param, 1440);
        return true;
    case Kw::BrdrCf:
        if (borderTarget && w.param >= 0 && w.param < int(colors.size()))
            borderTarget->color = colors[size_t(w.param)];
        return true;
    case Kw::ClCbPat: cellShading.background = w.param; return true;
    case Kw::ClCfPat: cellShading.pattern = w.param; return true;
    case Kw::ClShdng: cellShading.percent = qBound(0, w.param, 10000); return true;
    default: return false;
    }
}

// What a row's \trowd and each \cellx leave for the cell after them.
void TableState::startCell()
{
    cellWidth = cellWidthUnit = 0;
    cellMerge = 0;
    cellShading = Shading{};
    borderTarget = nullptr;
}

void TableState::restoreOuterRow()
{
    if (outerRows.empty()) return;
    row = std::move(outerRows.back().row);
    cellMerge = outerRows.back().cellMerge;
    outerRows.pop_back();
}

// A cell's shading: the pattern colour (black by default) laid over the background (white by
// default) at \clshdng's share; invalid when the file shades nothing.
QColor TableState::shadingColor(const std::vector<QColor>& colors) const
{
    const Shading& s = cellShading;
    const auto color = [&](int i, QColor fallback) {
        const QColor c = i >= 0 && i < int(colors.size()) ? colors[size_t(i)] : QColor();
        return c.isValid() ? c : fallback;
    };
    if (s.percent == 0) return s.background >= 0 ? color(s.background, QColor()) : QColor();
    const QColor back = color(s.background, Qt::white), front = color(s.pattern, Qt::black);
    const double a = s.percent / 10000.0;
    return QColor::fromRgbF(float(back.redF() * (1 - a) + front.redF() * a),
                            float(back.greenF() * (1 - a) + front.greenF() * a),
                            float(back.blueF() * (1 - a) + front.blueF() * a));
}

// A cell's right boundary: its \cellx, unless that does not pass the cell before (\cellx0, as
// some writers give with a preferred width), when the cell is as wide as \clwWidth says.
int TableState::cellRight(int cellx) const
{
    const int previous = row.cellRight.empty() ? row.left : row.cellRight.back();
    if (cellx > previous || cellWidth <= 0)
        return qBound(-4 * limits::kMaxTwips, cellx, 4 * limits::kMaxTwips);
    // The text width of a Letter page with RTF's default margins, for widths in percent.
    constexpr int kTextWidth = 12240 - 2 * 1800;
    int width = 0;
    if (cellWidthUnit == 3)
        width = cellWidth;
    else if (cellWidthUnit == 2)
        width = int(qint64(cellWidth) * kTextWidth / 5000);
    if (width <= 0) return qBound(-4 * limits::kMaxTwips, cellx, 4 * limits::kMaxTwips);
    return qMin(previous + width, 4 * limits::kMaxTwips);
}

int Reader::tableDepth() const
{
    const ParaState& p = st().para;
    // Between \trowd and \row the text is the row's, \intbl or not.
    return p.nesting > 0 ? p.nesting : (p.inTable || m_tables.rowOpen ? 1 : 0);
}

// Moves the builder to the table depth the text is at. A paragraph whose content goes on in
// or out of a table leaves what it had so far as a block of its own, in its own format and
// with its number, if any; what goes on is not the list's paragraph (its number went before).
void Reader::enterTableDepth(int depth)
{
    if (depth < 0) depth = tableDepth();
    // So does an empty paragraph the text leaves in a cell.
    const bool leaves = depth != m_builder.depth() &&
                        (m_paragraphStarted || (depth < m_builder.depth() && m_builder.inCell()));
    if (leaves) m_builder.setBlockFormat(paragraphFormat());
    m_builder.enterDepth(depth, m_tables.row);
    if (leaves) m_lists.paragraph = ListState::ParaList{};
}

}  // namespace rtf
