// How long the rich-edit widget takes to show the result of Compress (one line of hexadecimal
// digits, two per byte of the document) and of Uncompress (ordinary text), from the
// replacement of the whole text until the text is laid out and painted. Targets: the line of a
// 100 KB document within 0.5 s, of a 1 MB document within 5 s; a line of 100 million digits (50 MB
// compressed) shown and its end reached, each within a second.
#include <benchmark/benchmark.h>

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QRandomGenerator>
#include <QTextEdit>

#include "richedit/richtextedit.h"
#include "richedit/textfile.h"

namespace {

QByteArray hexLine(qsizetype bytes)
{
    QRandomGenerator random(1);
    QByteArray line(2 * bytes, '0');
    for (char& digit : line) digit = "0123456789ABCDEF"[random.bounded(16)];
    return line;
}

QByteArray ordinaryText(qsizetype bytes)
{
    static const char* const words[] = {"the",  "editor", "compresses", "text", "into", "one",
                                        "line", "of",     "digits",     "and",  "back", "again"};
    QRandomGenerator random(2);
    QByteArray text;
    text.reserve(bytes + 16);
    for (int n = 1; text.size() < bytes; ++n) {
        text += words[random.bounded(12)];
        text += n % 90 == 0 ? '\n' : ' ';
    }
    return text;
}

// Lays out and paints what the user sees.
void show(QTextEdit& edit)
{
    edit.document()->documentLayout()->documentSize();
    edit.viewport()->repaint();
    QCoreApplication::processEvents();
}

void replaceAndShow(benchmark::State& state, const QByteArray& before, const QByteArray& after)
{
    richedit::RichTextEdit edit;
    edit.resize(800, 600);
    edit.show();
    for (auto _ : state) {
        state.PauseTiming();
        edit.selectAll();
        edit.replaceSelectionUtf8(before);
        show(edit);
        edit.selectAll();
        state.ResumeTiming();
        edit.replaceSelectionUtf8(after);
        show(edit);
    }
    state.counters["chars"] = double(edit.document()->characterCount());
}

void BM_ShowCompressed(benchmark::State& state)
{
    const qsizetype bytes = state.range(0) * 1000;
    replaceAndShow(state, ordinaryText(bytes), hexLine(bytes));
}

void BM_ShowUncompressed(benchmark::State& state)
{
    const qsizetype bytes = state.range(0) * 1000;
    replaceAndShow(state, hexLine(bytes), ordinaryText(bytes));
}

// A compressed plain-text file opened into the edit's document.
void BM_ShowOpenedCompressed(benchmark::State& state)
{
    const QByteArray line = hexLine(state.range(0) * 1000);
    richedit::RichTextEdit edit;
    edit.resize(800, 600);
    edit.show();
    for (auto _ : state) {
        state.PauseTiming();
        edit.setPlainText("short");
        show(edit);
        state.ResumeTiming();
        richedit::loadPlainText(line, *edit.document());
        show(edit);
    }
}

// The same line set from outside the widget's knowledge, as by Redo or an RTF file: the wrap
// mode switches when the document reports the change, which costs a second layout.
void BM_ShowSetCompressed(benchmark::State& state)
{
    const QString line = QString::fromLatin1(hexLine(state.range(0) * 1000));
    richedit::RichTextEdit edit;
    edit.resize(800, 600);
    edit.show();
    for (auto _ : state) {
        state.PauseTiming();
        edit.setPlainText("short");
        show(edit);
        state.ResumeTiming();
        edit.document()->setPlainText(line);
        show(edit);
    }
}

// What Compress of 50 MB puts in the view: one line of 100 million digits, shown, then Ctrl+End
// with the end shown (counted apart as "end_ms").
void BM_ShowHugeCompressedAndGoToEnd(benchmark::State& state)
{
    const QByteArray line = hexLine(state.range(0) * 1000);
    richedit::RichTextEdit edit;
    edit.resize(800, 600);
    edit.show();
    double endMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        edit.setPlainText("short");
        show(edit);
        edit.selectAll();
        state.ResumeTiming();
        edit.replaceSelectionUtf8(line);
        show(edit);
        QElapsedTimer timer;
        timer.start();
        QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
        QCoreApplication::sendEvent(&edit, &end);
        show(edit);
        endMs = double(timer.nsecsElapsed()) / 1e6;
    }
    state.counters["end_ms"] = endMs;
    state.counters["drawn"] = edit.drawsLongLines();
}

// Replace All in one line of digits (argument 10000: 20 million digits, about 4,900 matches of
// three digits), until the line is shown again; counted apart, the matches.
void BM_ReplaceAllInLongLine(benchmark::State& state)
{
    const QByteArray line = hexLine(state.range(0) * 1000);
    richedit::RichTextEdit edit;
    edit.resize(800, 600);
    edit.show();
    int replaced = 0;
    for (auto _ : state) {
        state.PauseTiming();
        edit.selectAll();
        edit.replaceSelectionUtf8(line);
        show(edit);
        state.ResumeTiming();
        replaced = edit.replaceAll({QStringLiteral("ABC"), true}, QStringLiteral("-"));
        show(edit);
    }
    state.counters["matches"] = replaced;
    state.counters["drawn"] = edit.drawsLongLines();
}

// Find Next and Replace (one occurrence, then the next found) in one line of digits (argument
// 10000: 20 million digits), each until the line is shown again; counted apart, in ms.
void BM_FindAndReplaceInLongLine(benchmark::State& state)
{
    const QByteArray line = hexLine(state.range(0) * 1000);
    richedit::RichTextEdit edit;
    edit.resize(800, 600);
    edit.show();
    edit.selectAll();
    edit.replaceSelectionUtf8(line);
    show(edit);
    const richedit::FindRequest request{QStringLiteral("ABC"), true};
    QElapsedTimer clock;
    for (auto _ : state) {
        clock.start();
        edit.find(request);
        show(edit);
        state.counters["find_ms"] = double(clock.nsecsElapsed()) / 1e6;
        clock.start();
        edit.replace(request, QStringLiteral("-"));
        show(edit);
        state.counters["replace_ms"] = double(clock.nsecsElapsed()) / 1e6;
    }
    state.counters["drawn"] = edit.drawsLongLines();
}

// Keys in a drawn document of many paragraphs (the first argument), one of them a line of
// 200,000 digits, or of ordinary words (the second argument: thousands of characters): per key, a digit typed, a move left and a move down, each until it is painted.
void BM_KeysInDrawnDocument(benchmark::State& state)
{
    QByteArray text = QByteArray("a short paragraph\n").repeated(state.range(0) - 1);
    text +=
        state.range(1) ? ordinaryText(state.range(1) * 1000).replace('\n', ' ') : hexLine(100000);
    richedit::RichTextEdit edit;
    edit.resize(800, 600);
    edit.show();
    richedit::loadPlainText(text, *edit.document());
    show(edit);
    const auto press = [&](int key, const QString& typed = {}) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, typed);
        QCoreApplication::sendEvent(&edit, &event);
        edit.viewport()->repaint();
    };
    QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
    QCoreApplication::sendEvent(&edit, &end);
    for (auto _ : state) {
        press(Qt::Key_5, QStringLiteral("5"));
        press(Qt::Key_Left);
        press(Qt::Key_Up);
    }
    state.counters["drawn"] = edit.drawsLongLines();
}

// For comparison: a plain QTextEdit wrapping such a line at word boundaries (argument 50: one
// line of 100,000 digits).
void BM_QTextEditDefaultWrap(benchmark::State& state)
{
    const QString line = QString::fromLatin1(hexLine(state.range(0) * 1000));
    QTextEdit edit;
    edit.resize(800, 600);
    edit.show();
    for (auto _ : state) {
        state.PauseTiming();
        edit.setPlainText("short");
        show(edit);
        state.ResumeTiming();
        edit.setPlainText(line);
        show(edit);
    }
}

}  // namespace

// The argument is the document's size in KB; each case's text is made once.
void sizes(benchmark::internal::Benchmark* b)
{
    b->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(3);
}
BENCHMARK(BM_ShowCompressed)->Apply(sizes);
BENCHMARK(BM_ShowUncompressed)->Apply(sizes);
BENCHMARK(BM_ShowOpenedCompressed)->Apply(sizes);
BENCHMARK(BM_ShowSetCompressed)->Apply(sizes);
BENCHMARK(BM_ShowHugeCompressedAndGoToEnd)
    ->Arg(50000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_ReplaceAllInLongLine)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_FindAndReplaceInLongLine)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_KeysInDrawnDocument)
    ->Args({64, 0})
    ->Args({65536, 0})
    ->Args({1, 5000})
    ->Args({1, 33000})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QTextEditDefaultWrap)->Arg(50)->Unit(benchmark::kMillisecond)->Iterations(1);
