// The ODT reader on arbitrary packages and parts (fuzz/officecheck.h): the content, the
// styles with their master pages, and the pictures they name.
#include "office/office.h"
#include "officecheck.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    officefuzz::start("odt_read");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes = officefuzz::package(
        data, size, {QStringLiteral("content.xml"), QStringLiteral("styles.xml")});
    officefuzz::check(
        bytes,
        [](const QByteArray& b, QTextDocument& d, QString* e) { return office::readOdt(b, d, e); },
        [](const QTextDocument& d, QByteArray* o, QString* e) {
            return office::writeOdt(d, o, e);
        });
    return 0;
}
