// A paragraph placed at a position of its own (\posx, \posy, \absw, \absh and what they are
// measured from), out of the flow of the text, and how the text flows around it (\wraparound,
// \wraptight, \nowrap, \overlay; \dxfrtext), as the document model keeps it: the reader sets
// it, the writer writes it back, printing draws the paragraph there.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QMetaType>
#include <QTextFormat>

#include "rtf/properties.h"

class QTextBlockFormat;

namespace rtf {

// QVariant of ParagraphFrame, on the format of a positioned paragraph.
constexpr int ParagraphFrameProperty = kFrameProperties.first;

struct ParagraphFrame {
    enum Base : quint8 { Column, Margin, Page, Paragraph };
    enum Align : quint8 { At, Left, Centre, Right, Top = Left, Bottom = Right };
    // Text beside it (\wrapdefault, \wraparound; \wraptight, which prints as around its
    // box), only above and below it (\nowrap), or over it (\overlay).
    enum Wrap : quint8 { Around, Tight, TopAndBottom, Over };
    int x = 0, y = 0;          // twips from the base, where the alignment is At
    int width = 0;             // \absw; 0: the column's
    int height = 0;            // \absh: at least; below 0, exactly its magnitude; 0: as the text
    Base horizontal = Column;  // \phcol, \phmrg, \phpg
    Base vertical = Margin;    // \pvmrg, \pvpg, \pvpara
    Align alignX = At, alignY = At;
    Wrap wrap = Around;
    int distanceX = 0, distanceY = 0;  // twips between it and the text: \dfrmtxtx, \dfrmtxty
    bool positioned = false;           // a word of these was read

    friend bool operator==(const ParagraphFrame&, const ParagraphFrame&) = default;
};

ParagraphFrame paragraphFrame(const QTextBlockFormat& f);
void setParagraphFrame(QTextBlockFormat& f, const ParagraphFrame& frame);

// Reads a frame's control word into `frame`; false when `word` is none of them.
bool readFrameWord(QByteArrayView word, bool hasParam, int param, ParagraphFrame& frame);

// The words that state `frame` (none for a paragraph in the flow).
QByteArray frameWords(const ParagraphFrame& frame);

}  // namespace rtf

Q_DECLARE_METATYPE(rtf::ParagraphFrame)
