/*
 * Reads each DOCX or ODT file named on the command line and compares its plain text with that of
 * the RTF file of the same base name. It then writes the document back in its own type, reads the
 * result again and prints one summary line with the word score, the block counts and whether the
 * round trip kept the text. Environment variables add dumps of lists, notes, table cells or the
 * whole text after that line.
 */
#include <QGuiApplication>
#include <QFile>
#include <QTextDocument>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextTable>
#include <QRegularExpression>
#include <QHash>
#include <cstdio>
#include "office/office.h"
#include "rtf/rtf.h"

static QHash<QString, int> words(const QString& t)
{
    QHash<QString, int> h;
    for (auto w : t.split(QRegularExpression("\\s+"), Qt::SkipEmptyParts)) ++h[w];
    return h;
}
// Word order does not count, only how often each word occurs. For `a b a` against `a b c` the
// common count is min(2,1) + min(1,1) = 2 out of 3 on each side, so precision, recall and the
// result are all 2/3.
static double f1(const QString& a, const QString& b)
{
    auto x = words(a), y = words(b);
    qint64 c = 0, na = 0, nb = 0;
    for (auto it = x.begin(); it != x.end(); ++it) {
        na += it.value();
        // value() gives 0 for a word that `b` lacks and, unlike [], does not add it to the table.
        c += qMin(it.value(), y.value(it.key()));
    }
    for (int n : y) nb += n;
    if (!na && !nb) return 1;
    // Past this point at least one word is shared, so neither total can be zero in the divisions.
    if (!c) return 0;
    double p = double(c) / na, r = double(c) / nb;
    return 2 * p * r / (p + r);
}
static QByteArray slurp(const QString& p)
{
    QFile f(p);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}
int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    for (int i = 1; i < argc; ++i) {
        const QString path = argv[i];
        QByteArray b = slurp(path);
        QTextDocument d;
        QString err;
        office::ReadResult rr;
        bool odt = path.endsWith(".odt");
        bool ok = odt ? office::readOdt(b, d, &err, &rr) : office::readDocx(b, d, &err, &rr);
        if (!ok) {
            printf("%s: FAIL %s\n", argv[i], qPrintable(err));
            continue;
        }
        QString base = path.section('/', -1);
        // Cuts the suffix with its dot, four characters for `.odt` and five for `.docx`:
        // `letter.docx` becomes `letter`.
        base.chop(odt ? 4 : 5);
        QTextDocument rd;
        rtf::read(slurp("/work/shared/corpus/rtf-lo/" + base + ".rtf"), rd);
        QString ref = rd.toPlainText();
        QString text = d.toPlainText();
        QByteArray out;
        QString e2;
        bool w = odt ? office::writeOdt(d, &out, &e2) : office::writeDocx(d, &out, &e2);
        QTextDocument d2;
        QString e3;
        // If writing failed, && skips the read and the line says FAILRT, as it does when reading
        // back fails.
        bool r2 = w && (odt ? office::readOdt(out, d2, &e3) : office::readDocx(out, d2, &e3));
        // "same" means equal plain text and an equal number of blocks; formatting is not compared.
        printf(
            "%-40s f1=%.3f blocks=%d/%d rt=%s %s %s\n", argv[i], f1(text, ref), d.blockCount(),
            rd.blockCount(),
            r2 ? (d2.toPlainText() == text && d2.blockCount() == d.blockCount() ? "same" : "DIFF")
               : "FAILRT",
            qPrintable(e2 + e3), qPrintable(rr.warnings.join("; ")));
        // The dumps test only whether a variable is set, so even an empty value turns one on.
        if (getenv("LISTS"))
            for (QTextBlock bl = d.begin(); bl.isValid(); bl = bl.next())
                printf("ls=%d lvl=%d %s\n", bl.blockFormat().intProperty(rtf::ListOverrideProperty),
                       bl.blockFormat().intProperty(rtf::ListLevelProperty), qPrintable(bl.text()));
        if (getenv("NOTES"))
            for (QTextBlock bl = d.begin(); bl.isValid(); bl = bl.next())
                for (auto it = bl.begin(); !it.atEnd(); ++it)
                    if (it.fragment().charFormat().hasProperty(rtf::NoteGroupProperty))
                        printf("note: %s\n", it.fragment()
                                                 .charFormat()
                                                 .property(rtf::NoteGroupProperty)
                                                 .toByteArray()
                                                 .constData());
        if (getenv("CELLS"))
            for (QTextBlock bl = d.begin(); bl.isValid(); bl = bl.next()) {
                QTextCursor cc(bl);
                QTextTable* t = cc.currentTable();
                // currentTable() is null for a block outside a table. A cell with several
                // paragraphs prints one line for each, repeating its row and column.
                if (t) {
                    QTextTableCell ce = t->cellAt(cc);
                    printf("r%d c%d span%dx%d [%s]\n", ce.row(), ce.column(), ce.rowSpan(),
                           ce.columnSpan(), qPrintable(bl.text()));
                } else
                    printf("-- [%s]\n", qPrintable(bl.text()));
            }
        if (getenv("DUMP")) {
            printf("%s\n===rtf\n%s\n", qPrintable(text), qPrintable(ref));
            QFile o("/tmp/docxw/out.bin");
            o.open(QIODevice::WriteOnly);
            o.write(out);
            if (r2) printf("---\n%s\n", qPrintable(d2.toPlainText()));
        }
    }
}
// dump list props
#include <QTextBlock>
struct ListDump {
    ListDump()
    {
        if (getenv("LISTS")) atexit([] {});
    }
};
