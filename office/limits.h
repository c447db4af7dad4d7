// Bounds that a DOCX or ODT from anywhere meets while it is read: a package is a zip of XML, and
// each of these stops a file built to take the reader's memory or time.
#pragma once

#include <QtGlobal>

namespace office::limits {
// Parts of one package; Word's and Writer's own files hold a few dozen, a long report with
// many pictures some hundreds.
constexpr int kMaxParts = 4096;
// What one part may inflate to (a zip bomb stops here, however small it is on disk): 10 MB of
// DOCX holds well under this of XML.
constexpr qint64 kMaxPartBytes = 256LL << 20;
// All the parts read from one package together.
constexpr qint64 kMaxPackageBytes = 1LL << 30;
// The bytes a part may inflate to for every byte it takes in the zip, past the first megabyte:
// XML compresses some tenfold, a zip bomb a thousandfold and more.
constexpr qint64 kMaxInflation = 200;
// Elements open at once in one part: real documents nest a few dozen deep.
constexpr int kMaxXmlDepth = 256;
// Nested tables, as the RTF reader allows (Qt's layout time doubles with each level).
constexpr int kMaxTableDepth = 10;
constexpr int kMaxTableColumns = 63;
constexpr int kMaxTableRows = 16384;
// Notes of one document: each is a small document of its own while the file is read.
constexpr int kMaxNotes = 16384;
// Styles that one style's inheritance may go through.
constexpr int kMaxStyleChain = 32;
}  // namespace office::limits
