// The lock a run holds on its working directory, so that two runs never
// share the scratch files (their names are fixed): an advisory lock on the
// lock file "_TALVEN.LCK" of the directory, taken before the first screen
// and held until the process ends. The lock goes with the process, so a run
// that crashed or was killed leaves no lock behind; the file itself stays
// (removing a locked file would race with the next run taking it). While
// the lock is held the file names the process that holds it.
//
// One implementation per platform (run_lock_posix.cpp: flock), chosen by
// the build; nothing else of the program depends on how it is done.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace talven {

inline constexpr const char* kLockFile = "_TALVEN.LCK";

class RunLock {
 public:
  enum class Outcome {
    kTaken,   // this run holds the lock
    kHeld,    // another run holds it
    kFailed,  // the lock file cannot be made or locked
  };

  RunLock() = default;
  ~RunLock();  // releases the lock
  RunLock(const RunLock&) = delete;
  RunLock& operator=(const RunLock&) = delete;

  // Takes the lock of the working directory without waiting. kHeld and
  // kFailed come with the reason in *problem; for kHeld it names the
  // process of the other run when the lock file says which it is.
  Outcome Take(const std::filesystem::path& workDir, std::string* problem);

 private:
  intptr_t handle_ = -1;  // the open lock file while the lock is held
};

}  // namespace talven
