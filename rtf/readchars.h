// Character formats as the reader keeps them: one small state a group, and the text format
// each state stands for, made once.
#pragma once

#include <QHash>
#include <QTextCharFormat>

namespace rtf {

struct CharState {
    int font = -1;
    int halfPoints = 24;
    int foreground = -1, background = -1;  // colour table indexes; -1: automatic
    int href = -1;                         // index into FieldState::hrefs
    int field = -1;                        // index into FieldState::instructions
    int language = 0;                      // \lang; 0: none given
    int raise = 0;                         // \up, \dn: half-points, below 0 lowered
    int scale = 100;                       // \charscalex: percent
    int spacing = 0;                       // \expnd, \expndtw: twips
    quint8 bold = 0, italic = 0, underline = 0, strike = 0, vertical = 0, hidden = 0, caps = 0;
    quint8 noProof = 0;
    bool operator==(const CharState&) const = default;
    friend size_t qHash(const CharState& c, size_t seed = 0)
    {
        return qHashMulti(seed, c.font, c.halfPoints, c.foreground, c.background, c.href, c.bold,
                          c.italic, c.underline, c.strike, c.vertical, c.hidden, c.caps, c.language,
                          c.noProof, c.raise, c.scale, c.spacing);
    }
};

// The format of the text being read, and the formats made before it.
struct CharFormats {
    CharState state;
    QTextCharFormat format;
    quint64 id = 0;      // format's id; never made up by hand: see freshId()
    bool valid = false;  // false: the font or colour table changed since format was made
    // Each character state's format, made once: groups switch back and forth between a few.
    struct Cached {
        QTextCharFormat format;
        quint64 id;
    };
    QHash<CharState, Cached> cache;
    // The format before this one: a group's end most often goes back to it, and finding it
    // here spares hashing the state.
    CharState previousState;
    Cached previous;
    bool previousValid = false;
    quint64 nextId = 0;
    // The builder joins runs that carry the same id into one insertion, so text in a format
    // of its own (a list's number, a note's mark) takes an id that no other format has.
    quint64 freshId() { return ++nextId; }
};

}  // namespace rtf
