// Spelling as you type. BM_Typing: the time from a key press in the middle of a 10 MB document
// until the window is idle again, with checking off and on (the checker's slice included);
// "worst" is the slowest key of the run. BM_CheckThrough: the time until every paragraph of a
// 1 MB document has been checked, in the slices the window runs while idle. Uses the system's
// en_US dictionary (hunspell-en-us).
#include <algorithm>

#include <benchmark/benchmark.h>

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTextBlock>

#include "bench/englishtext.h"
#include "richedit/richtextedit.h"
#include "richedit/spelling.h"
#include "richedit/spellunderline.h"

namespace {

void fill(richedit::RichTextEdit& edit, std::size_t bytes)
{
    const std::string text = EnglishText(bytes);
    edit.setPlainText(QString::fromStdString(text));
    edit.resize(800, 600);
    edit.show();
    edit.document()->documentLayout()->documentSize();
    QCoreApplication::processEvents();
}

void idle(richedit::SpellUnderline* spelling)
{
    do QCoreApplication::processEvents();
    while (spelling && !spelling->isDone());
}

void BM_Typing(benchmark::State& state)
{
    const bool checking = state.range(0) != 0;
    richedit::SpellChecker checker;
    checker.setEnabled(checking);
    richedit::RichTextEdit edit;
    fill(edit, 10 << 20);
    auto* spelling = new richedit::SpellUnderline(&edit, checker);
    spelling->checkAll();
    QTextCursor middle(edit.document());
    middle.setPosition(edit.document()->characterCount() / 2);
    edit.setTextCursor(middle);
    edit.ensureCursorVisible();
    idle(spelling);
    double worst = 0;
    int n = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
        QCoreApplication::sendEvent(&edit, &press);
        idle(spelling);
        worst = std::max(worst, clock.nsecsElapsed() / 1e6);
        if (++n % 6 == 0) {  // a word, then a space: the word is checked as the cursor leaves
            QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
            QCoreApplication::sendEvent(&edit, &space);
            idle(spelling);
        }
    }
    state.counters["worst_ms"] = worst;
}
BENCHMARK(BM_Typing)->ArgName("checking")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_CheckThrough(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        richedit::SpellChecker checker;
        richedit::RichTextEdit edit;
        fill(edit, 1 << 20);
        checker.hasLanguage(richedit::SpellChecker::defaultLanguage());  // the dictionary loads
        state.ResumeTiming();
        auto* spelling = new richedit::SpellUnderline(&edit, checker);
        idle(spelling);
    }
}
BENCHMARK(BM_CheckThrough)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
