// Preloaded into the program by a test: sends the program SIGTERM while its
// libraries are still being set up, before any code of its own has run. Other
// programs it is loaded into (the sandbox's shell and bus) are left alone.
#include <cerrno>
#include <csignal>
#include <cstring>

__attribute__((constructor)) static void TermAtLoad() {
  if (std::strcmp(program_invocation_short_name, "stratovane") == 0) std::raise(SIGTERM);
}
