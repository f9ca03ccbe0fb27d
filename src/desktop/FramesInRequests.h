#pragma once
// How the program's frames reach an X server.
//
// Qt's xcb backing store hands frames over in shared memory and, before it
// draws over an area the server may still be reading, waits for a round trip
// to the server. The phone's repaints are a few small rectangles (a display
// line, a key or two), for which that wait costs more than the drawing and
// more than sending the pixels in the request itself; measured under Xvfb,
// a step took half the time without shared memory.
//
// Construct before the QApplication and call `connected()` right after it:
// Qt reads its switch (QT_XCB_NO_MITSHM) when it connects, and the switch
// must not reach the programs started from this one (browser, mail). A
// switch already set by the user stays as it was.
namespace notenlotse {

class FramesInRequests {
 public:
  FramesInRequests();
  ~FramesInRequests() { connected(); }
  FramesInRequests(const FramesInRequests&) = delete;
  FramesInRequests& operator=(const FramesInRequests&) = delete;

  // Takes the switch away again if this object set it.
  void connected();

 private:
  bool setHere_ = false;
};

}  // namespace notenlotse
