/*
 * Builds RTF by appending whole paragraphs until the requested size is reached, so the result ends
 * slightly above it. A paragraph's number decides its layout, while a generator with a fixed seed
 * picks its runs, words and styles; changing the order of the draws changes all text after that
 * point.
 */
#include "bench/rtfsample.h"

#include <iterator>

#include <QRandomGenerator>

QByteArray richDocument(qsizetype bytes)
{
    static const char* const words[] = {"the",   "editor", "compresses", "text",   "into", "one",
                                        "line",  "of",     "digits",     "and",    "back", "again",
                                        "while", "fonts",  "colours",    "tables", "stay"};
    QRandomGenerator random(1);
    QByteArray rtf =
        "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman Times New Roman;}{\\f1\\fswiss Arial;}"
        "{\\f2\\fmodern Courier New;}}{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}"
        "\n";
    rtf.reserve(bytes + 4096);
    for (int n = 1; rtf.size() < bytes; ++n) {
        // Seven is tested first, so paragraph 21 is centred, not indented. \pard drops the layout
        // of the paragraph before.
        rtf += n % 7 == 0   ? "\\pard\\qc\\sb120\\sa120 "
               : n % 3 == 0 ? "\\pard\\li720\\fi-360 "
                            : "\\pard ";
        for (int run = int(random.bounded(3, 9)); run > 0; --run) {
            QByteArray text;
            for (int w = int(random.bounded(3, 16)); w > 0; --w) {
                if (!text.isEmpty()) text += ' ';
                text += words[random.bounded(int(std::size(words)))];
            }
            // Three of the six values fall to the default, so about half the runs are plain. The
            // braces end each style with its run.
            switch (random.bounded(6)) {
            case 0: rtf += "{\\b " + text + "} "; break;
            case 1: rtf += "{\\i\\f1 " + text + "} "; break;
            case 2: rtf += "{\\cf1\\fs28 " + text + "} "; break;
            default: rtf += text + ' '; break;
            }
        }
        rtf += "\\par\n";
    }
    return rtf + '}';
}
