/*
 * Sends three compression figures to the report, the last while the stream is null, and reads the
 * temporary file back: the first two must be there with six decimals, the third must have left no
 * trace.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "core/report.h"

namespace {

std::string Written(std::FILE* stream)
{
    std::rewind(stream);
    std::string text;
    for (int c; (c = std::fgetc(stream)) != EOF;) text += static_cast<char>(c);
    return text;
}

TEST(Report, LineGoesToTheChosenStreamOrNowhere)
{
    std::FILE* stream = std::tmpfile();
    ASSERT_NE(stream, nullptr);
    ReportSetStream(stream);
    ReportCompression(33.3333333);
    ReportCompression(-100.0);
    ReportSetStream(nullptr);
    ReportCompression(50.0);
    EXPECT_EQ(Written(stream),
              "taux de compression : 33.333333 % \ntaux de compression : -100.000000 % \n");
    std::fclose(stream);
}

}  // namespace
