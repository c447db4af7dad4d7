// Bounds on values that drive memory or time while reading; hostile files meet these.
#pragma once

namespace rtf::limits {

constexpr int kMaxGroupStates = 4096;  // group levels that keep their own state
// Paragraphs of one document: each costs Qt about 3 us and 150 bytes to hold, and more to lay
// out; a million is some thirty long books.
constexpr int kMaxParagraphs = 1'000'000;
// Nested tables. Qt lays each level out about twice per level above it, so the time doubles
// with every level: ten levels take a fifth of a second, sixteen half a minute. Cells nested
// deeper stay in the tenth level's table, their text whole.
constexpr int kMaxTableDepth = 10;
constexpr int kMaxTableColumns = 63;   // cells in one row, as in Word
constexpr int kMaxTableRows = 16384;   // rows of one table; more go on in another
constexpr int kTableRowBatch = 1024;   // rows a table grows by at most at once
constexpr int kMaxUnicodeSkip = 255;   // \uc
constexpr int kMinFontHalfPoints = 2;  // \fs
constexpr int kMaxFontHalfPoints = 3276;
constexpr int kMaxCharacterScale = 600;               // \charscalex, percent, as far as Word goes
constexpr int kMaxTwips = 31680;                      // indents, spacing, cell widths: 22 inches
constexpr int kMaxImageSide = 16384;                  // shown size of a picture, pixels
constexpr int kPlaceholderSide = 32;                  // the placeholder's own pixels (it is scaled)
constexpr long long kMaxDecodedPixels = 128LL << 20;  // all pictures of one read together
constexpr int kMaxTabStops = 32;
constexpr int kMaxFontNameLength = 256;
constexpr int kMaxFieldInstruction = 4096;  // characters kept of a field's instruction
constexpr int kMaxFonts = 32768;            // entries of the font table
constexpr int kMaxColors = 32768;           // entries of the colour table
constexpr int kMaxFields = 65536;           // fields whose instructions are kept
constexpr int kMaxNoteText = 65536;
constexpr int kMaxTextBoxDepth =
    4;  // text boxes in text boxes that show their text         // characters of a note kept as its text
constexpr int kMaxCachedFormats = 4096;  // character formats the reader keeps for reuse

}  // namespace rtf::limits
