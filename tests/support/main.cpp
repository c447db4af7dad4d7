#include <gtest/gtest.h>

#include <vector>

#include <QApplication>

#include "tests/support/testsupport.h"

namespace {

// QCoreApplication reads its arguments from the argc and argv it was made with, each time it is
// asked, so both live as long as the application.
int g_argc = 1;
char* g_argv[16];
std::vector<QByteArray> g_storage;

}  // namespace

namespace testsupport {

void setApplicationArguments(const QStringList& arguments)
{
    g_storage.clear();
    for (const QString& a : arguments) g_storage.push_back(a.toLocal8Bit());
    g_argc = 1;
    for (QByteArray& a : g_storage) {
        if (g_argc == int(std::size(g_argv)) - 1) break;
        g_argv[g_argc++] = a.data();
    }
    g_argv[g_argc] = nullptr;
}

}  // namespace testsupport

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    g_argv[0] = argv[0];
    QApplication app(g_argc, g_argv);
    return RUN_ALL_TESTS();
}
