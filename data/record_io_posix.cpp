// The scratch files' calls on POSIX systems: a descriptor read and written
// with pread(2) and pwrite(2), which neither move a file position nor go
// through a buffer of the process.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "data/record_io.h"

namespace talven {

RecordHandle OpenRecordFile(const std::filesystem::path& path) {
  int fd = -1;
  do {
    fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  return fd < 0 ? kNoRecordFile : static_cast<RecordHandle>(fd);
}

size_t ReadRecordBytes(RecordHandle file, int64_t offset, void* buffer, size_t size) {
  char* to = static_cast<char*>(buffer);
  size_t done = 0;
  while (done < size) {
    const ssize_t got =
        pread(static_cast<int>(file), to + done, size - done, static_cast<off_t>(offset) + done);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;  // the end of the file, or an error
    done += static_cast<size_t>(got);
  }
  return done;
}

bool WriteRecordBytes(RecordHandle file, int64_t offset, const void* bytes, size_t size) {
  const char* from = static_cast<const char*>(bytes);
  size_t done = 0;
  while (done < size) {
    const ssize_t put =
        pwrite(static_cast<int>(file), from + done, size - done, static_cast<off_t>(offset) + done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    done += static_cast<size_t>(put);
  }
  return true;
}

void CloseRecordFile(RecordHandle file) {
  if (file != kNoRecordFile) close(static_cast<int>(file));
}

}  // namespace talven
