// An ordinary RTF document for the benchmarks: paragraphs of a few runs each, some bold, italic,
// in another font or colour, some indented or centred; the same bytes on every run.
#pragma once

#include <QByteArray>

QByteArray richDocument(qsizetype bytes);
