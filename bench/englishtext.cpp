/*
 * Makes filler prose of an exact byte length for the benchmarks, the same on every run. One
 * generator, created afresh in each call of EnglishText, makes all the choices: words, sentence
 * and paragraph lengths, punctuation. The text grows by whole sentences until it is long enough
 * and is then cut to size. Since all draws come from one sequence, adding, dropping or reordering
 * a draw changes all the text after it, and timings are then taken on other input.
 */
#include "bench/englishtext.h"

#include <cstdint>

namespace {

// The most frequent English words, roughly in order of frequency.
const char* const kWords[] = {
    "the",     "of",      "and",   "to",       "a",     "in",     "is",      "it",    "you",
    "that",    "he",      "was",   "for",      "on",    "are",    "with",    "as",    "his",
    "they",    "be",      "at",    "one",      "have",  "this",   "from",    "or",    "had",
    "by",      "not",     "word",  "but",      "what",  "some",   "we",      "can",   "out",
    "other",   "were",    "all",   "there",    "when",  "up",     "use",     "your",  "how",
    "said",    "an",      "each",  "she",      "which", "do",     "their",   "time",  "if",
    "will",    "way",     "about", "many",     "then",  "them",   "write",   "would", "like",
    "so",      "these",   "her",   "long",     "make",  "thing",  "see",     "him",   "two",
    "has",     "look",    "more",  "day",      "could", "go",     "come",    "did",   "number",
    "sound",   "no",      "most",  "people",   "my",    "over",   "know",    "water", "than",
    "call",    "first",   "who",   "may",      "down",  "side",   "been",    "now",   "find",
    "any",     "new",     "work",  "part",     "take",  "get",    "place",   "made",  "live",
    "where",   "after",   "back",  "little",   "only",  "round",  "man",     "year",  "came",
    "show",    "every",   "good",  "me",       "give",  "our",    "under",   "name",  "very",
    "through", "just",    "form",  "sentence", "great", "think",  "say",     "help",  "low",
    "line",    "differ",  "turn",  "cause",    "much",  "mean",   "before",  "move",  "right",
    "boy",     "old",     "too",   "same",     "tell",  "does",   "set",     "three", "want",
    "air",     "well",    "also",  "play",     "small", "end",    "put",     "home",  "read",
    "hand",    "port",    "large", "spell",    "add",   "even",   "land",    "here",  "must",
    "big",     "high",    "such",  "follow",   "act",   "why",    "ask",     "men",   "change",
    "went",    "light",   "kind",  "off",      "need",  "house",  "picture", "try",   "us",
    "again",   "animal",  "point", "mother",   "world", "near",   "build",   "self",  "earth",
    "father",  "head",    "stand", "own",      "page",  "should", "country", "found", "answer",
    "school",  "grow",    "study", "still",    "learn", "plant",  "cover",   "food",  "sun",
    "four",    "between", "state", "keep",     "eye",   "never",  "last",    "let",   "thought",
    "city",    "tree",    "cross", "farm",     "hard",  "start",  "might",   "story", "saw",
    "far",     "sea",     "draw",  "left",     "late",  "run",    "while",   "press", "close",
    "night",   "real",    "life",  "few",      "north"};
constexpr std::uint32_t kWordCount = sizeof kWords / sizeof kWords[0];

class Random {
public:
    std::uint32_t Next()
    {
        // Unsigned arithmetic wraps by definition, so the overflow here is intended. The step is
        // odd, so the state takes all 2^64 values before it repeats.
        state += 0x9E3779B97F4A7C15ull;  // splitmix64
        std::uint64_t z = state;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return static_cast<std::uint32_t>((z ^ (z >> 31)) >> 32);
    }
    // The bound must not be 0. The remainder favours small values very slightly, which does not
    // matter for bounds this small.
    std::uint32_t Below(std::uint32_t bound) { return Next() % bound; }

private:
    std::uint64_t state = 20240601;
};

// Frequent words far more often than rare ones: the smaller of two draws, twice.
const char* PickWord(Random& random)
{
    std::uint32_t index = random.Below(kWordCount);
    // The result is never above the first draw, which pulls it towards the front of the table.
    // With a first draw of 50, a second of 80 keeps 50; a second of 20 calls for a third, and 130
    // % 51 gives 28. The + 1 keeps the divisor above 0 when the index is 0.
    index = index < random.Below(kWordCount) ? index : random.Below(kWordCount) % (index + 1);
    return kWords[index];
}

}  // namespace

std::string EnglishText(std::size_t size)
{
    std::string text;
    text.reserve(size + 64);
    Random random;
    while (text.size() < size) {
        const std::uint32_t sentences = 2 + random.Below(6);
        // Size is tested between sentences, not words, so the text can overshoot by most of a
        // sentence.
        for (std::uint32_t s = 0; s < sentences && text.size() < size; ++s) {
            const std::uint32_t words = 4 + random.Below(16);
            for (std::uint32_t w = 0; w < words; ++w) {
                std::string word = PickWord(random);
                // Works because each table entry starts with a lower-case ASCII letter.
                if (w == 0) word[0] = static_cast<char>(word[0] - 'a' + 'A');
                text += word;
                if (w + 1 < words) text += random.Below(9) == 0 ? ", " : " ";
            }
            text += random.Below(8) == 0 ? "? " : ". ";
        }
        // The loop has added at least one sentence, so this replaces its trailing space.
        text.back() = '\n';
    }
    // Only ever shortens, perhaps mid-word and without the last newline; a size of 0 gives an
    // empty string.
    text.resize(size);
    return text;
}
