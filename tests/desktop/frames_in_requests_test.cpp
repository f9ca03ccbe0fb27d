// Frames reach the X server in the requests, without shared memory, and the
// switch that does it is gone again once Qt has connected. Run on an X
// server, once as the user starts it and once with the user's own switch.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QWidget>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include "desktop/FramesInRequests.h"

namespace {

constexpr const char* kSwitch = "QT_XCB_NO_MITSHM";

std::optional<std::string> switchValue() {
  const char* v = std::getenv(kSwitch);
  return v ? std::optional<std::string>(v) : std::nullopt;
}

// Writable memory this process shares with another one: the X server's
// image segments are such mappings (memfd or System V).
int sharedImageMappings() {
  std::ifstream maps("/proc/self/maps");
  int n = 0;
  for (std::string line; std::getline(maps, line);) {
    const auto shared = line.find(" rw-s ");
    if (shared == std::string::npos) continue;
    n += line.find("/memfd:", shared) != std::string::npos || line.find("/SYSV", shared) != std::string::npos;
  }
  return n;
}

TEST(FramesInRequests, ConnectsWithoutSharedMemoryAndLeavesTheEnvironmentAsItWas) {
  const std::optional<std::string> before = switchValue();
  int argc = 1;
  char name[] = "frame_transfer_test";
  char* argv[] = {name, nullptr};

  notenlotse::FramesInRequests frames;
  EXPECT_TRUE(switchValue().has_value()) << "während des Verbindens muss der Schalter gesetzt sein";
  QApplication app(argc, argv);
  frames.connected();
  EXPECT_EQ(switchValue(), before);
  ASSERT_EQ(QApplication::platformName(), QStringLiteral("xcb"));

  // A window drawn and sent: its frames must not go through shared memory.
  QWidget window;
  window.resize(160, 473);
  window.show();
  QElapsedTimer waited;
  waited.start();
  while (waited.elapsed() < 500) QApplication::processEvents(QEventLoop::AllEvents, 50);
  ASSERT_TRUE(window.isVisible());
  window.repaint();
  EXPECT_EQ(sharedImageMappings(), 0);

  // Dropped without `connected()`, the guard still takes its switch away.
  { notenlotse::FramesInRequests again; }
  EXPECT_EQ(switchValue(), before);
}

}  // namespace
