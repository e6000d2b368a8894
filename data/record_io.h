// The file calls behind the scratch files: a file opened for reading and
// writing at byte offsets, without a buffer of the program's own. What a
// write has given the system is in the file when the call returns (for the
// next reader, and after any end of the process), and one call reads or
// writes a whole block of records.
//
// One implementation per platform (record_io_posix.cpp: open, pread,
// pwrite, close), chosen by the build; nothing else of the program depends
// on how it is done.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace talven {

using RecordHandle = intptr_t;
inline constexpr RecordHandle kNoRecordFile = -1;

// Opens the file for reading and writing, creating it empty when it does
// not exist (an existing file is used as it is); kNoRecordFile when it
// cannot be opened or created.
RecordHandle OpenRecordFile(const std::filesystem::path& path);

// Reads up to `size` bytes from byte `offset` into `buffer`: the number
// read, fewer at the end of the file, 0 on an error.
size_t ReadRecordBytes(RecordHandle file, int64_t offset, void* buffer, size_t size);

// Writes `size` bytes at byte `offset`; false when not all could be written.
bool WriteRecordBytes(RecordHandle file, int64_t offset, const void* bytes, size_t size);

void CloseRecordFile(RecordHandle file);

}  // namespace talven
