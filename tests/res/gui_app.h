// Icons hold pixmaps, which need a running GUI application. One is made on first use and kept
// for the rest of the process: Qt does not support making a second one.
#pragma once

#include <QGuiApplication>

inline void ensureGuiApplication()
{
    static int argc = 1;
    static char name[] = "res_tests";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = new QGuiApplication(argc, argv);
    (void)app;
}
