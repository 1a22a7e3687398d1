// The QApplication that widget tests need: created on first use, alive for
// the whole test run (the tests run with the offscreen platform).
#pragma once

#include <QApplication>

namespace zelt::test {

inline QApplication& WidgetApplication()
{
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) return *app;
    static int argc = 1;
    static char name[] = "zelt-tests";
    static char* argv[] = {name, nullptr};
    return *new QApplication(argc, argv);
}

} // namespace zelt::test
