// The working-directory lock on POSIX systems: flock(2) on the lock file.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "driver/run_lock.h"

namespace talven {

namespace {

// The process number the lock file holds, or 0 when it holds none (the
// other run may not have written it yet: a short while is given for that).
long HolderOf(int fd) {
  for (int attempt = 0; attempt < 10; ++attempt) {
    char text[32] = {};
    const ssize_t got = pread(fd, text, sizeof text - 1, 0);
    if (got > 0) {
      char* end = nullptr;
      const long pid = std::strtol(text, &end, 10);
      if (pid > 0 && end != text && (*end == '\n' || *end == '\0')) return pid;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return 0;
}

}  // namespace

RunLock::~RunLock() {
  if (handle_ >= 0) close(static_cast<int>(handle_));  // the lock goes with the descriptor
}

RunLock::Outcome RunLock::Take(const std::filesystem::path& workDir, std::string* problem) {
  const std::filesystem::path path = workDir / kLockFile;
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  // A lock file that this user may not write (made by another user) can
  // still be locked; it then names no process.
  if (fd < 0 && errno == EACCES) fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    *problem = std::string("cannot make the lock file ") + kLockFile +
               " in the working directory: " + std::strerror(errno);
    return Outcome::kFailed;
  }
  while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    Outcome outcome = Outcome::kFailed;
    if (errno == EWOULDBLOCK) {
      const long holder = HolderOf(fd);
      *problem = "another run is using this working directory" +
                 (holder > 0 ? " (process " + std::to_string(holder) + ")" : std::string()) +
                 "; only one run at a time may use a directory.";
      outcome = Outcome::kHeld;
    } else {
      *problem =
          std::string("cannot lock ") + kLockFile + " in the working directory: " + std::strerror(errno);
    }
    close(fd);
    return outcome;
  }
  // The holder's process number, for a run refused meanwhile. The file is
  // emptied only now: before the lock it holds the holder's number.
  const std::string pid = std::to_string(static_cast<long>(getpid())) + "\n";
  if (ftruncate(fd, 0) == 0) {
    (void)!pwrite(fd, pid.data(), pid.size(), 0);
  }
  handle_ = fd;
  return Outcome::kTaken;
}

}  // namespace talven
