#include "platform/session/elf_reader.h"

#include <elf.h>
#include <sys/stat.h>

#include <cstring>
#include <mutex>

#include "platform/session/file_reader.h"

namespace platform {
namespace {

// Limits that keep a damaged or hostile file from making us read much.
constexpr size_t kMaxProgramHeaders = 4096;
constexpr size_t kMaxDynamicBytes = 1 << 20;
constexpr size_t kMaxStringTableBytes = 1 << 20;

// The ELF walk for one class (32- or 64-bit), native byte order only: a file
// in the other order cannot run here anyway.
template <typename Ehdr, typename Phdr, typename Dyn>
std::vector<std::string> neededOf(const FileReader& file) {
  std::vector<std::string> needed;
  Ehdr header;
  if (!file.readAt(0, &header, sizeof header)) return needed;
  if (header.e_phentsize != sizeof(Phdr) || header.e_phnum == 0 || header.e_phnum > kMaxProgramHeaders)
    return needed;
  std::vector<Phdr> segments(header.e_phnum);
  if (!file.readAt(header.e_phoff, segments.data(), segments.size() * sizeof(Phdr))) return needed;

  const Phdr* dynamic = nullptr;
  for (const Phdr& segment : segments)
    if (segment.p_type == PT_DYNAMIC) dynamic = &segment;
  if (!dynamic || dynamic->p_filesz == 0 || dynamic->p_filesz > kMaxDynamicBytes) return needed;
  std::vector<Dyn> entries(dynamic->p_filesz / sizeof(Dyn));
  if (entries.empty() || !file.readAt(dynamic->p_offset, entries.data(), entries.size() * sizeof(Dyn)))
    return needed;

  uint64_t stringTableAddress = 0;
  uint64_t stringTableSize = 0;
  std::vector<uint64_t> nameOffsets;
  for (const Dyn& entry : entries) {
    if (entry.d_tag == DT_NULL) break;
    if (entry.d_tag == DT_NEEDED) nameOffsets.push_back(entry.d_un.d_val);
    if (entry.d_tag == DT_STRTAB) stringTableAddress = entry.d_un.d_ptr;
    if (entry.d_tag == DT_STRSZ) stringTableSize = entry.d_un.d_val;
  }
  if (nameOffsets.empty() || stringTableSize == 0 || stringTableSize > kMaxStringTableBytes) return needed;

  // DT_STRTAB is an address in memory; the loadable segment holding it says
  // where that is in the file.
  uint64_t stringTableOffset = 0;
  bool mapped = false;
  for (const Phdr& segment : segments) {
    if (segment.p_type != PT_LOAD) continue;
    if (stringTableAddress >= segment.p_vaddr && stringTableAddress - segment.p_vaddr < segment.p_filesz &&
        stringTableSize <= segment.p_filesz - (stringTableAddress - segment.p_vaddr)) {
      stringTableOffset = segment.p_offset + (stringTableAddress - segment.p_vaddr);
      mapped = true;
      break;
    }
  }
  if (!mapped) return needed;
  std::string strings(stringTableSize, '\0');
  if (!file.readAt(stringTableOffset, strings.data(), strings.size())) return needed;
  for (uint64_t offset : nameOffsets) {
    if (offset >= strings.size()) continue;
    needed.emplace_back(strings.c_str() + offset, strnlen(strings.c_str() + offset, strings.size() - offset));
  }
  return needed;
}

// Whether the kernel of the machine this was built for runs programs of this
// class and machine.
bool runsHere(unsigned char elfClass, uint16_t machine) {
#if defined(__x86_64__)
  // 64-bit kernels run 32-bit x86 programs (and x32 ones) beside their own.
  return (elfClass == ELFCLASS64 && machine == EM_X86_64) ||
         (elfClass == ELFCLASS32 && (machine == EM_386 || machine == EM_X86_64));
#elif defined(__i386__)
  return elfClass == ELFCLASS32 && machine == EM_386;
#elif defined(__aarch64__)
  return (elfClass == ELFCLASS64 && machine == EM_AARCH64) || (elfClass == ELFCLASS32 && machine == EM_ARM);
#elif defined(__arm__)
  return elfClass == ELFCLASS32 && machine == EM_ARM;
#else
  (void)elfClass;
  (void)machine;
  return true;
#endif
}

template <typename Ehdr, typename Phdr>
bool isLoadableHeader(const unsigned char* head, size_t size) {
  Ehdr header;
  if (size < sizeof header) return false;
  std::memcpy(&header, head, sizeof header);
  return (header.e_type == ET_EXEC || header.e_type == ET_DYN) && header.e_phentsize == sizeof(Phdr) &&
         header.e_phnum > 0 && runsHere(head[EI_CLASS], header.e_machine);
}

constexpr unsigned char kNativeByteOrder =
    __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? ELFDATA2LSB : ELFDATA2MSB;

bool sameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
         a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
         a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

std::vector<std::string> readNeededLibraries(const std::string& path) {
  FileReader file(path);
  unsigned char ident[EI_NIDENT];
  if (!file.ok() || !file.readAt(0, ident, sizeof ident)) return {};
  if (std::memcmp(ident, ELFMAG, SELFMAG) != 0) return {};
  if (ident[EI_DATA] != kNativeByteOrder) return {};
  if (ident[EI_CLASS] == ELFCLASS64) return neededOf<Elf64_Ehdr, Elf64_Phdr, Elf64_Dyn>(file);
  if (ident[EI_CLASS] == ELFCLASS32) return neededOf<Elf32_Ehdr, Elf32_Phdr, Elf32_Dyn>(file);
  return {};
}

}  // namespace

bool isLoadableElf(const unsigned char* head, size_t size) {
  // The kernel reads the header in its own byte order whatever EI_DATA says;
  // a file really in the other order names a machine that is not this one.
  if (size < EI_NIDENT || std::memcmp(head, ELFMAG, SELFMAG) != 0) return false;
  if (head[EI_CLASS] == ELFCLASS64) return isLoadableHeader<Elf64_Ehdr, Elf64_Phdr>(head, size);
  if (head[EI_CLASS] == ELFCLASS32) return isLoadableHeader<Elf32_Ehdr, Elf32_Phdr>(head, size);
  return false;
}

std::vector<std::string> neededLibraries(const std::string& path) {
  // The last file's answer, for as long as the file is the same one,
  // unchanged: a command is often started again, and the walk costs an open
  // and five reads where this costs one stat.  Any write to the file changes
  // its change time.
  static std::mutex guard;
  const std::lock_guard<std::mutex> hold(guard);
  static std::string lastPath;
  static struct stat lastStatus {};
  static std::vector<std::string> lastNeeded;
  struct stat status {};
  const bool known = stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
  if (known && path == lastPath && sameFile(status, lastStatus)) return lastNeeded;
  std::vector<std::string> needed = readNeededLibraries(path);
  if (known) {
    lastPath = path;
    lastStatus = status;
    lastNeeded = needed;
  } else {
    lastPath.clear();
  }
  return needed;
}

}  // namespace platform
