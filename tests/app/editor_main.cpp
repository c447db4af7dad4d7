// The editor's tests run on Qt's offscreen platform unless told otherwise. The program's
// arguments are the editor's command line, which a test may set before it starts the editor.
#include <gtest/gtest.h>

#include <QApplication>

#include "editor_fixture.h"

namespace {
int g_argc = 1;
char* g_argv[16];
std::vector<QByteArray> g_storage;
}  // namespace

void setEditorCommandLine(const QStringList& arguments) {
    // QCoreApplication reads its arguments from the argc and argv it was made with, each time.
    g_storage.clear();
    for (const QString& a : arguments) g_storage.push_back(a.toLocal8Bit());
    g_argc = 1;
    for (QByteArray& a : g_storage) {
        if (g_argc == int(std::size(g_argv)) - 1) break;
        g_argv[g_argc++] = a.data();
    }
    g_argv[g_argc] = nullptr;
}

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    g_argv[0] = argv[0];
    QApplication app(g_argc, g_argv);
    return RUN_ALL_TESTS();
}
