// Windows metafile pictures (\wmetafile, \emfblip), drawn through SVG. The libraries that read
// metafiles cannot be trusted with a document's bytes, so qn never runs them itself: each
// picture is checked (metafile/check.h), then converted by qn-metafile, a program of qn's own
// in a cage (metafile/cage.h), which answers with SVG over a socket. A conversion that fails,
// dies, runs too long or answers what is not a picture leaves the picture a placeholder; the
// original bytes stay with the picture either way (rtf/picture.h) and are written back
// unchanged. Qt SVG draws the answer: on screen as an image, on paper as vectors.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

class QTextDocument;

namespace rtf {

// False when qn was built without the converter or Qt SVG, or cannot find the converter:
// metafiles then show a placeholder.
bool canDrawMetafiles();

// The metafile in `bytes` (`emf`: an enhanced metafile, else a Windows metafile) drawn on a
// transparent image of `pixels`; a null image when it cannot be drawn or when it would take
// more than `*budget` pixels (which drawing it lowers). `svg`, if given, receives the SVG
// it was drawn from.
QImage drawMetafile(const QByteArray& bytes, bool emf, QSize pixels, qint64* budget,
                    QByteArray* svg = nullptr);

// The metafile as SVG of `pixels`, empty when it cannot be converted; `error`, if given,
// then says why.
QByteArray metafileSvg(const QByteArray& bytes, bool emf, QSize pixels, QString* error = nullptr);

// True when `answer` is a converter's answer holding SVG that Qt SVG reads and that refers to
// nothing outside itself; `svg` then receives it.
bool readConverterAnswer(const QByteArray& answer, QByteArray* svg);

// The SVG of the picture shown as image resource `imageName`, kept in the document as a
// resource of this name (QTextDocument::UserResource) for printing.
QString metafileSvgName(const QString& imageName);

// Makes the layout of `doc` draw metafile pictures whose SVG it has as vectors (text stays
// text in a PDF), other pictures as before. For the documents that are printed.
void drawMetafilesAsVectors(QTextDocument& doc);

// Tests: run `program` as the converter instead of qn-metafile (empty: qn-metafile again),
// and wait at most `timeoutMs` for it (0: the usual time).
void setMetafileConverter(const QString& program, int timeoutMs = 0);

}  // namespace rtf
