// The DOCX reader on arbitrary packages and parts (fuzz/officecheck.h): the main document, its
// styles, numbering, notes and relationships.
#include "office/office.h"
#include "officecheck.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    officefuzz::start("docx_read");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes = officefuzz::package(
        data, size,
        {QStringLiteral("word/document.xml"), QStringLiteral("word/_rels/document.xml.rels"),
         QStringLiteral("word/styles.xml"), QStringLiteral("word/numbering.xml"),
         QStringLiteral("word/footnotes.xml"), QStringLiteral("word/header1.xml")});
    officefuzz::check(
        bytes,
        [](const QByteArray& b, QTextDocument& d, QString* e) { return office::readDocx(b, d, e); },
        [](const QTextDocument& d, QByteArray* o, QString* e) {
            return office::writeDocx(d, o, e);
        });
    return 0;
}
