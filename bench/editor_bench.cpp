// How long the editor takes from a click on "Compress" or "Uncompress" until the result is laid
// out and painted in its window: the whole command (text out of the view, the chain, the text
// back in as one undo step) on English-like text. Targets: Compress of 100 KB within 0.1 s, of
// 1 MB within 0.5 s. Also: opening a saved compressed document (1 MB: within 1 s), opening one
// line of 3.2 and 4.8 MB and going to its end (within 5 s), and what `qn --save-as` does with a
// 10 MB RTF document, opening and saving it (within 0.4 s). And a user's whole session with a 50 MB
// text (BM_BigTextSession): no step may keep the window from its events for a second.
#include <benchmark/benchmark.h>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QFile>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTimer>

#include "app/cqnapp.h"
#include "app/mainframe.h"
#include "app/qndoc.h"
#include "app/qnview.h"
#include "bench/englishtext.h"
#include "bench/rtfsample.h"
#include "core/report.h"
#include "richedit/richtextedit.h"
#include "framework/settings.h"

namespace {

CQnApp* g_app = nullptr;

CQnView* activeView() { return qobject_cast<CQnView*>(g_app->mainWindow()->activeView()); }

// Lays out and paints what the user sees.
void show(CQnView& view)
{
    view.editor()->document()->documentLayout()->documentSize();
    view.editor()->viewport()->repaint();
    QCoreApplication::processEvents();
}

void setText(CQnView& view, const QByteArray& utf8)
{
    view.selectAll();
    view.replaceSelectionUtf8(utf8);
    view.editor()->document()->clearUndoRedoStacks();
    show(view);
}

QByteArray english(benchmark::State& state)
{
    return QByteArray::fromStdString(EnglishText(std::size_t(state.range(0)) * 1000));
}

QByteArray compressed(const QByteArray& text, CQnView& view)
{
    setText(view, text);
    view.GetDocument()->OnCompress();
    view.selectAll();
    return view.selectedTextUtf8();
}

void BM_Compress(benchmark::State& state)
{
    CQnView& view = *activeView();
    const QByteArray text = english(state);
    for (auto _ : state) {
        state.PauseTiming();
        setText(view, text);
        state.ResumeTiming();
        view.GetDocument()->OnCompress();
        show(view);
    }
    state.counters["digits"] = double(view.editor()->document()->characterCount() - 1);
}

void BM_Uncompress(benchmark::State& state)
{
    CQnView& view = *activeView();
    const QByteArray hex = compressed(english(state), view);
    for (auto _ : state) {
        state.PauseTiming();
        setText(view, hex);
        state.ResumeTiming();
        view.GetDocument()->OnUncompress();
        show(view);
    }
}

// A compressed document saved, then opened in a window of its own.
void BM_OpenCompressed(benchmark::State& state)
{
    CQnView& view = *activeView();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("compressed.rtf"));
    setText(view, compressed(english(state), view));
    view.GetDocument()->onSaveDocument(file);
    for (auto _ : state) {
        fw::Document* doc = g_app->openDocumentFile(file);
        show(*activeView());
        state.PauseTiming();
        doc->onCloseDocument();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}

// One line of hexadecimal digits in a text file, opened in a window of its own, then Ctrl+End.
void BM_OpenLongLine(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("line.txt"));
    QByteArray line(state.range(0) * 1000, '0');
    for (qsizetype i = 0; i < line.size(); ++i) line[i] = "0123456789ABCDEF"[(i * 7919) % 16];
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(line) != line.size()) {
        state.SkipWithError("cannot write the line");
        return;
    }
    out.close();
    for (auto _ : state) {
        fw::Document* doc = g_app->openDocumentFile(file);
        CQnView& view = *activeView();
        show(view);
        QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
        QCoreApplication::sendEvent(view.editor(), &end);
        show(view);
        state.PauseTiming();
        if (view.editor()->textCursor().position() != line.size())
            state.SkipWithError("Ctrl+End did not reach the end");
        doc->onCloseDocument();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}

// Opening a 10 MB RTF document and saving it under another name, as `qn --save-as` does.
void BM_OpenAndSaveAs(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("in.rtf")), out = dir.filePath("out.rtf");
    QFile file(in);
    if (!file.open(QIODevice::WriteOnly) || file.write(richDocument(state.range(0) * 1000)) < 0) {
        state.SkipWithError("cannot write the document");
        return;
    }
    file.close();
    for (auto _ : state) {
        fw::Document* doc = g_app->openDocumentFile(in);
        doc->onSaveDocument(out);
        state.PauseTiming();
        doc->onCloseDocument();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}

// Runs `step` from the event loop and keeps the loop going for `settleMs` after it, for what it
// left queued (Qt lays long documents out in slices from a timer). Returns the longest time the
// loop went without its tick of a millisecond, the step included: how long the window froze.
double longestFreezeMs(const std::function<void()>& step, int settleMs = 1000)
{
    QElapsedTimer clock;
    qint64 last = 0, longest = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    QEventLoop loop;
    QTimer::singleShot(0, [&] {
        clock.start();
        // Ticking during the step too: a step may give the loop its events on the way.
        ticker.start(1);
        step();
        if (CQnView* view = activeView()) view->editor()->viewport()->repaint();
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
        QTimer::singleShot(settleMs, &loop, &QEventLoop::quit);
    });
    loop.exec();
    return double(longest) / 1e6;
}

void sendKey(QWidget* to, int key, Qt::KeyboardModifiers modifiers, const QString& text = {})
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QCoreApplication::sendEvent(to, &press);
}

// 50 MB of base64 in lines of 100 characters (`base64 -w100` of 37 MB of random bytes), opened
// as plain text; then Compress, Ctrl+End, one digit typed at the end, Undo, Uncompress, Ctrl+End
// in the lines. Each counter is the step's longest freeze in milliseconds.
void BM_BigTextSession(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("big.txt"));
    QByteArray text;
    {
        QByteArray random(state.range(0) * 1000, Qt::Uninitialized);
        QRandomGenerator(3).fillRange(reinterpret_cast<quint32*>(random.data()), random.size() / 4);
        const QByteArray encoded = random.toBase64();
        text.reserve(encoded.size() + encoded.size() / 100 + 1);
        for (qsizetype i = 0; i < encoded.size(); i += 100) {
            text += QByteArrayView(encoded).sliced(i, std::min<qsizetype>(100, encoded.size() - i));
            text += '\n';
        }
    }
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size()) {
        state.SkipWithError("cannot write the text");
        return;
    }
    out.close();
    for (auto _ : state) {
        fw::Document* doc = nullptr;
        state.counters["open_ms"] = longestFreezeMs([&] { doc = g_app->openDocumentFile(file); });
        CQnView& view = *activeView();
        richedit::RichTextEdit& edit = *view.editor();
        state.counters["compress_ms"] = longestFreezeMs([&] { view.GetDocument()->OnCompress(); });
        const int digits = edit.document()->characterCount() - 1;
        state.counters["drawn"] = edit.drawsLongLines();
        state.counters["end_ms"] =
            longestFreezeMs([&] { sendKey(&edit, Qt::Key_End, Qt::ControlModifier); });
        if (edit.textCursor().position() != digits) state.SkipWithError("Ctrl+End missed the end");
        state.counters["type_ms"] =
            longestFreezeMs([&] { sendKey(&edit, Qt::Key_5, Qt::NoModifier, "5"); });
        if (edit.document()->characterCount() - 1 != digits + 1)
            state.SkipWithError("the digit was not typed");
        state.counters["undo_ms"] = longestFreezeMs([&] { view.onEditUndo(); });
        state.counters["uncompress_ms"] =
            longestFreezeMs([&] { view.GetDocument()->OnUncompress(); });
        // Before Qt's layout, which goes on between events, has reached the end of the lines.
        state.counters["lines_end_ms"] =
            longestFreezeMs([&] { sendKey(&edit, Qt::Key_End, Qt::ControlModifier); }, 8000);
        if (edit.textCursor().position() != edit.document()->characterCount() - 1)
            state.SkipWithError("Ctrl+End missed the end of the lines");
        view.selectAll();
        if (view.selectedTextUtf8() != text) state.SkipWithError("the text changed");
        doc->setModified(false);
        doc->onCloseDocument();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// One paragraph of ordinary words (the argument: thousands of words) in a text file, opened in
// a window of its own until it is shown, then Ctrl+End; the longest freeze of each, in ms.
void BM_OpenLongParagraph(benchmark::State& state)
{
    const qsizetype words = state.range(0) * 1000;
    QByteArray text = QByteArray::fromStdString(EnglishText(std::size_t(words) * 6 + 1000));
    text.replace('\n', ' ');
    for (qsizetype at = 0, n = 0; (at = text.indexOf(' ', at + 1)) >= 0;)
        if (++n == words) {
            text.truncate(at);
            break;
        }
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("paragraph.txt"));
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size()) {
        state.SkipWithError("cannot write the paragraph");
        return;
    }
    out.close();
    for (auto _ : state) {
        fw::Document* doc = nullptr;
        QElapsedTimer clock;
        clock.start();
        state.counters["open_ms"] = longestFreezeMs(
            [&] {
                doc = g_app->openDocumentFile(file);
                show(*activeView());
            },
            100);
        state.counters["shown_ms"] = double(clock.elapsed());
        richedit::RichTextEdit& edit = *activeView()->editor();
        state.counters["drawn"] = edit.drawsLongLines();
        state.counters["end_ms"] =
            longestFreezeMs([&] { sendKey(&edit, Qt::Key_End, Qt::ControlModifier); }, 100);
        if (edit.textCursor().position() != edit.document()->characterCount() - 1)
            state.SkipWithError("Ctrl+End missed the end");
        doc->onCloseDocument();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    state.counters["chars"] = double(text.size());
}

void sizes(benchmark::internal::Benchmark* b)
{
    b->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(3);
}
BENCHMARK(BM_Compress)->Apply(sizes);
BENCHMARK(BM_Uncompress)->Apply(sizes);
BENCHMARK(BM_OpenCompressed)->Apply(sizes);
BENCHMARK(BM_OpenLongLine)->Arg(3200)->Arg(4800)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_OpenLongParagraph)
    ->Arg(100)
    ->Arg(200)
    ->Arg(1000)
    ->Arg(5000)
    ->Arg(5500)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_OpenAndSaveAs)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BigTextSession)->Arg(37000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    benchmark::Initialize(&argc, argv);
    // The editor's own command line is empty: it starts with Qn1, as with no argument.
    int qtArgc = 1;
    QApplication qt(qtArgc, argv);
    QTemporaryDir settings;
    fw::SettingsStore::setFileForTesting(settings.filePath(QStringLiteral("qn.ini")));
    ReportSetStream(nullptr);  // the encoders' report lines would mix with the table

    CQnApp app;
    g_app = &app;
    if (!app.InitInstance()) return 1;
    app.mainWindow()->resize(1000, 800);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    app.closeAllDocuments();
    delete app.mainWindow();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
