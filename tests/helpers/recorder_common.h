/* What a started process found itself with, written for the tests to read.
 *
 * The record is a text file of lines "key value", values escaped (\\ \n \t),
 * written beside its final name and renamed into place, so a test never reads
 * half a record:
 *   argv <word>          one line per argv word, in order
 *   cwd <path>
 *   pid <n>, ppid <n>
 *   sessionleader 0|1    getsid(0) == getpid()
 *   fd <n> <target>      every open descriptor
 *   sigblk <hex>, sigign <hex>   from /proc/self/status
 *   env <NAME=value>     one line per variable
 */
#ifndef TARVO_RECORDER_COMMON_H
#define TARVO_RECORDER_COMMON_H

#define _GNU_SOURCE
#include <dirent.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

extern char** environ;

static void recordEscaped(FILE* out, const char* key, const char* value) {
  fputs(key, out);
  fputc(' ', out);
  for (const char* c = value; *c; ++c) {
    if (*c == '\\')
      fputs("\\\\", out);
    else if (*c == '\n')
      fputs("\\n", out);
    else if (*c == '\t')
      fputs("\\t", out);
    else
      fputc(*c, out);
  }
  fputc('\n', out);
}

/* The descriptors are listed before the record file is opened, so that it is
 * not among them. */
static int listDescriptors(char lines[][PATH_MAX + 16], int most) {
  int count = 0;
  DIR* listing = opendir("/proc/self/fd");
  if (!listing) return 0;
  const int own = dirfd(listing);
  struct dirent* item;
  while ((item = readdir(listing)) != NULL && count < most) {
    if (item->d_name[0] == '.') continue;
    const int fd = atoi(item->d_name);
    if (fd == own) continue;
    char link[64], target[PATH_MAX];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t length = readlink(link, target, sizeof target - 1);
    target[length > 0 ? length : 0] = '\0';
    snprintf(lines[count++], PATH_MAX + 16, "%d %s", fd, target);
  }
  closedir(listing);
  return count;
}

static void recordStatusLine(FILE* out, const char* field, const char* key) {
  FILE* status = fopen("/proc/self/status", "r");
  if (!status) return;
  char line[256];
  const size_t length = strlen(field);
  while (fgets(line, sizeof line, status)) {
    if (strncmp(line, field, length) == 0 && line[length] == ':') {
      char* value = line + length + 1;
      while (*value == ' ' || *value == '\t') ++value;
      value[strcspn(value, "\n")] = '\0';
      recordEscaped(out, key, value);
    }
  }
  fclose(status);
}

/* Writes the record to the file named by the variable recordVariable; returns
 * 0 when it was written. */
static int writeRecord(const char* recordVariable, int argc, char** argv) {
  static char descriptors[64][PATH_MAX + 16];
  const int descriptorCount = listDescriptors(descriptors, 64);
  const char* target = getenv(recordVariable);
  if (!target) return 1;
  char temporary[PATH_MAX];
  snprintf(temporary, sizeof temporary, "%s.%d.tmp", target, (int)getpid());
  FILE* out = fopen(temporary, "w");
  if (!out) return 1;
  for (int i = 0; i < argc; ++i) recordEscaped(out, "argv", argv[i]);
  char cwd[PATH_MAX];
  recordEscaped(out, "cwd", getcwd(cwd, sizeof cwd) ? cwd : "?");
  fprintf(out, "pid %d\n", (int)getpid());
  fprintf(out, "ppid %d\n", (int)getppid());
  fprintf(out, "sessionleader %d\n", getsid(0) == getpid() ? 1 : 0);
  for (int i = 0; i < descriptorCount; ++i) recordEscaped(out, "fd", descriptors[i]);
  recordStatusLine(out, "SigBlk", "sigblk");
  recordStatusLine(out, "SigIgn", "sigign");
  recordStatusLine(out, "Cpus_allowed_list", "cpus");
  for (char** entry = environ; *entry; ++entry) recordEscaped(out, "env", *entry);
  if (fclose(out) != 0) return 1;
  return rename(temporary, target) == 0 ? 0 : 1;
}

#endif
