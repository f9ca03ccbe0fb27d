#pragma once
// The window tests are one program: each test file ends in
// NOTENLOTSE_TEST_ENTRY(ItsTestClass, its_file_name) in place of QTEST_MAIN,
// and window_tests.cpp runs the class its first argument names, in a process
// of its own as before. One program links Qt and the window code once.
#include <QApplication>
#include <QTest>

#define NOTENLOTSE_TEST_ENTRY(TestObject, entry)                    \
  int entry(int argc, char* argv[]) {                               \
    QTest::Internal::callInitMain<TestObject>();                    \
    QApplication app(argc, argv);                                   \
    app.setAttribute(Qt::AA_Use96Dpi, true);                        \
    TestObject tc;                                                  \
    QTEST_SET_MAIN_SOURCE_PATH                                      \
    return QTest::qExec(&tc, argc, argv);                           \
  }
