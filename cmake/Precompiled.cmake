# Qt's and GoogleTest's headers take most of the time of compiling one of our
# files. Each set is parsed once a build, by a target of its own, and taken
# from there by every target that uses it. GCC takes such a header only with
# the flags it was made with, so libraries (position-independent code) and
# executables (position-independent executables) have one each; a target
# whose flags differ anyway has the headers parsed as usual, never a wrong
# result.
set(NOTENLOTSE_STD_HEADERS <cstdint> <functional> <map> <memory> <optional> <span> <string> <vector>)
set(NOTENLOTSE_QT_HEADERS
  <QApplication> <QCoreApplication> <QDir> <QEvent> <QFile> <QFileInfo> <QFont>
  <QGuiApplication> <QImage> <QKeyEvent> <QMenu> <QMouseEvent> <QObject> <QPainter>
  <QPixmap> <QPushButton> <QScreen> <QString> <QStringList> <QTimer> <QWidget>)

# The test programs' own code in the optimised build: optimised less and
# with line tables only, since it is never measured and never shipped, and
# at -O2 -g it took most of the build's time. The code under test keeps the
# build's flags. (The sanitizer build compiles everything unoptimised
# anyway.)
function(notenlotse_test_code target)
  target_compile_options(${target} PRIVATE $<$<CONFIG:RelWithDebInfo>:-O1> $<$<CONFIG:RelWithDebInfo>:-g1>)
endfunction()

function(notenlotse_pch_owner name type headers)
  if(type STREQUAL EXECUTABLE)
    add_executable(${name} ${CMAKE_SOURCE_DIR}/cmake/pch/main.cpp)
  else()
    add_library(${name} ${type} ${CMAKE_SOURCE_DIR}/cmake/pch/main.cpp)
  endif()
  target_link_libraries(${name} PRIVATE ${ARGN})
  target_precompile_headers(${name} PRIVATE ${headers})
  set_target_properties(${name} PROPERTIES AUTOMOC OFF AUTORCC OFF)
  notenlotse_warnings(${name})
endfunction()

if(NOTENLOTSE_GUI)
  notenlotse_pch_owner(notenlotse_pch_qt STATIC "${NOTENLOTSE_QT_HEADERS};${NOTENLOTSE_STD_HEADERS}" Qt6::Widgets)
endif()
if(NOTENLOTSE_TESTS)
  find_package(GTest REQUIRED)
  notenlotse_pch_owner(notenlotse_pch_gtest EXECUTABLE "<gtest/gtest.h>;${NOTENLOTSE_STD_HEADERS}" GTest::gtest)
  notenlotse_test_code(notenlotse_pch_gtest)
  if(NOTENLOTSE_GUI)
    # Not QtTest's: they differ with the folder of each test program.
    notenlotse_pch_owner(notenlotse_pch_qt_tests EXECUTABLE
      "<QTemporaryDir>;<gtest/gtest.h>;${NOTENLOTSE_QT_HEADERS};${NOTENLOTSE_STD_HEADERS}"
      Qt6::Widgets GTest::gtest)
    notenlotse_test_code(notenlotse_pch_qt_tests)
  endif()
endif()

# Qt's headers, parsed once, for a library of ours that uses Qt Widgets (only
# those: which of Qt's modules a target uses changes Qt's headers).
function(notenlotse_qt_headers target)
  target_precompile_headers(${target} REUSE_FROM notenlotse_pch_qt)
  target_compile_options(${target} PRIVATE -Winvalid-pch)
endfunction()

# GoogleTest's headers, parsed once, for a test program without Qt (and its
# code compiled as test code, as the headers were).
function(notenlotse_gtest_headers target)
  notenlotse_test_code(${target})
  target_precompile_headers(${target} REUSE_FROM notenlotse_pch_gtest)
  target_compile_options(${target} PRIVATE -Winvalid-pch)
endfunction()

# Qt's and GoogleTest's headers, parsed once, for a test program that uses
# Qt (and its code compiled as test code, as the headers were).
function(notenlotse_qt_test_headers target)
  notenlotse_test_code(${target})
  # The headers depend on the libraries a target uses (their macros): the same as the owner.
  target_link_libraries(${target} PRIVATE Qt6::Widgets GTest::gtest)
  target_precompile_headers(${target} REUSE_FROM notenlotse_pch_qt_tests)
  target_compile_options(${target} PRIVATE -Winvalid-pch)
endfunction()

# For a program of many QtTest files: headers of its own, with all of
# QtTest (<QtTest> brings the whole of QtCore, which each file parsed again).
# QtTest's macros take the program's folders, so these headers serve this
# target alone.
function(notenlotse_qtest_headers target)
  notenlotse_test_code(${target})
  target_link_libraries(${target} PRIVATE Qt6::Widgets Qt6::Test)
  target_precompile_headers(${target} PRIVATE <QtTest> <QTemporaryDir> ${NOTENLOTSE_QT_HEADERS} ${NOTENLOTSE_STD_HEADERS})
  target_compile_options(${target} PRIVATE -Winvalid-pch)
endfunction()
