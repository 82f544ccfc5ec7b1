#include "files/text_mode_file.h"

namespace {

constexpr unsigned char CR = 0x0D;
constexpr unsigned char LF = 0x0A;

}  // namespace

TextModeFile::~TextModeFile() {
  if (mode_ == Mode::writing) {
    platform::abandonFileReplacement(&writing_);
    mode_ = Mode::closed;
  }
  if (mode_ == Mode::reading) (void)close();  // reading only: nothing to lose
}

bool TextModeFile::openForReading(const char* path) {
  if (mode_ != Mode::closed) return false;
  if (platform::openFileForReading(path, &reading_) != NO_ERROR) return false;
  mode_ = Mode::reading;
  endOfFile_ = false;
  start_ = end_ = 0;
  return true;
}

bool TextModeFile::openForWriting(const char* path) {
  if (mode_ != Mode::closed) return false;
  if (platform::beginFileReplacement(path, &writing_) != NO_ERROR) return false;
  mode_ = Mode::writing;
  failed_ = false;
  start_ = end_ = 0;
  return true;
}

bool TextModeFile::fillReadBuffer() {
  if (start_ < end_) return true;
  start_ = end_ = 0;
  if (endOfFile_) return false;
  ULONG got = 0;
  // A read error ends the data as the end of the file does.
  if (platform::readFile(reading_, buffer_, sizeof buffer_, &got) != NO_ERROR || got == 0) {
    endOfFile_ = true;
    return false;
  }
  end_ = got;
  return true;
}

ULONG TextModeFile::readItem(void* buffer, ULONG size) {
  if (mode_ != Mode::reading || size == 0) return 0;
  unsigned char* out = static_cast<unsigned char*>(buffer);
  ULONG stored = 0;
  while (stored < size && fillReadBuffer()) {
    const unsigned char byte = buffer_[start_++];
    // The CR of a CR LF pair is the writer's; the LF is the data.  The pair
    // may be split across two reads of the file.
    if (byte == CR && fillReadBuffer() && buffer_[start_] == LF) continue;
    out[stored++] = byte;
  }
  return stored == size ? 1 : 0;
}

bool TextModeFile::flushWriteBuffer() {
  if (end_ == 0 || failed_) return !failed_;
  failed_ = platform::writeFileReplacement(&writing_, buffer_, end_) != NO_ERROR;
  end_ = 0;
  return !failed_;
}

ULONG TextModeFile::writeItem(const void* buffer, ULONG size) {
  if (mode_ != Mode::writing || size == 0) return 0;
  const unsigned char* in = static_cast<const unsigned char*>(buffer);
  for (ULONG i = 0; i < size; ++i) {
    // Room for a whole CR LF pair.
    if (end_ + 2 > sizeof buffer_ && !flushWriteBuffer()) return 0;
    if (in[i] == LF) buffer_[end_++] = CR;
    buffer_[end_++] = in[i];
  }
  return failed_ ? 0 : 1;
}

bool TextModeFile::close() {
  const Mode mode = mode_;
  mode_ = Mode::closed;
  if (mode == Mode::reading) {
    const platform::FileHandle file = reading_;
    reading_ = platform::NO_FILE;
    return platform::closeFile(file) == NO_ERROR;
  }
  if (mode == Mode::writing) {
    // A failed write is kept in the replacement; the commit then removes the
    // temporary file instead of putting it in place.
    (void)flushWriteBuffer();
    return platform::commitFileReplacement(&writing_) == NO_ERROR;
  }
  return false;
}
