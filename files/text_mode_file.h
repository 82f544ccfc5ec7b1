// The buffered stream that both kinds of file pass through.  Writing stores
// every 0x0A as 0x0D 0x0A and every other byte as it is, and adds nothing.
// Reading drops a 0x0D only where a 0x0A follows it; a lone 0x0D and a 0x1A
// are data like any other byte.  So every image comes back as it was written,
// and a file of data without 0x0D and 0x1A has the same bytes as in the plain
// CR LF form that other readers expect.
//
// A file opened for writing is never truncated: the new contents go to a
// temporary file, and only a close that has written them all replaces the old
// file.  Any failure leaves the old file as it was.
#pragma once

#include "platform/filesys/file_system.h"
#include "platform/api/os2_types.h"

struct TextModeFile {
  TextModeFile() = default;
  TextModeFile(const TextModeFile&) = delete;
  TextModeFile& operator=(const TextModeFile&) = delete;
  // A file still open is closed; one opened for writing is abandoned, so that
  // a save that was never finished cannot replace the old file.
  ~TextModeFile();

  // Opens an existing ordinary file.
  bool openForReading(const char* path);
  // Prepares the replacement of the file (created when it does not exist).
  // Fails when the file or its directory cannot take it.
  bool openForWriting(const char* path);
  // Fills buffer from its start with the data, until size bytes are stored or
  // the data ends; bytes not reached keep their contents.  1 when all size
  // bytes were stored, else 0.
  ULONG readItem(void* buffer, ULONG size);
  // 1 when all size bytes were taken and nothing has failed so far, else 0.
  ULONG writeItem(const void* buffer, ULONG size);
  // Reading: closes.  Writing: writes out, syncs and replaces the old file;
  // false when that failed, and then the old file is unchanged.
  bool close();

 private:
  enum class Mode { closed, reading, writing };

  bool fillReadBuffer();
  bool flushWriteBuffer();

  Mode mode_ = Mode::closed;
  platform::FileHandle reading_ = platform::NO_FILE;
  platform::FileReplacement writing_;
  bool failed_ = false;     // writing: some write did not reach the disk
  bool endOfFile_ = false;  // reading: nothing more to come from the file
  unsigned char buffer_[4096];
  ULONG start_ = 0;  // reading: first byte not yet delivered
  ULONG end_ = 0;    // reading: end of the bytes read; writing: bytes waiting
};
