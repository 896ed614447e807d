// The program's front door: what `stratovane` starts is this, and it hands
// its process at once to the program itself, build/.../libexec/stratovane.
//
// The program's libraries take tens of milliseconds to load and link before
// any code of the program runs, and a SIGTERM or SIGINT that comes then would
// end it with the signal's status instead of the quit it asks for. This door
// loads nothing: it holds both signals back and replaces itself with the
// program. A held signal stays held across the hand-over (same process, same
// mask), and the program takes both signals up, then lets them through, as
// soon as it is loaded; one that came in between is answered then.

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string.h>
#include <unistd.h>

int main(int, char** argv) {
  sigset_t quit;
  sigemptyset(&quit);
  sigaddset(&quit, SIGTERM);
  sigaddset(&quit, SIGINT);
  sigprocmask(SIG_BLOCK, &quit, nullptr);

  static constexpr char kProgram[] = "libexec/stratovane";
  char path[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path);
  char* slash = n > 0 && n < ssize_t(sizeof path)
                    ? static_cast<char*>(::memrchr(path, '/', size_t(n)))
                    : nullptr;
  if (!slash || size_t(slash + 1 - path) + sizeof kProgram > sizeof path) {
    std::fprintf(stderr, "stratovane: cannot tell the folder it was started from\n");
    return 127;
  }
  std::memcpy(slash + 1, kProgram, sizeof kProgram);
  ::execv(path, argv);
  const int error = errno;
  std::fprintf(stderr, "stratovane: cannot start %s: %s\n", path, std::strerror(error));
  return 127;
}
