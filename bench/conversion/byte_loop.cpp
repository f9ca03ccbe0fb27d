// The anchor for the conversion's speed: the least any scan of the file must
// do. Reads the file through a 64 KiB buffer with read(2) and decides for
// every byte whether it is a note event (0x80, 0x90) or a byte of a tick sum,
// adding it to the sum by the tick sum's rule. Prints the counts so that the
// work can't be optimised away.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("Aufruf: notenlotse-bench-byte-loop DATEI\n", stderr);
    return 2;
  }
  const int fd = ::open(argv[1], O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    std::perror(argv[1]);
    return 1;
  }
  static unsigned char buf[64 * 1024];
  std::uint64_t events = 0;
  std::uint64_t sum = 0;
  for (;;) {
    const ssize_t got = ::read(fd, buf, sizeof buf);
    if (got < 0) {
      std::perror(argv[1]);
      return 1;
    }
    if (got == 0) break;
    for (ssize_t i = 0; i < got; ++i) {
      const unsigned b = buf[i];
      if (b == 0x80 || b == 0x90) {
        ++events;
        sum = 0;
      } else {
        sum += b < 0x80 ? b : (b - 0x80) << 7;
      }
    }
  }
  ::close(fd);
  std::printf("%llu %llu\n", static_cast<unsigned long long>(events), static_cast<unsigned long long>(sum));
  return 0;
}
