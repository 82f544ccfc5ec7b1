#include "platform/session/session_errors.h"

#include <cerrno>

namespace platform {

// errno                         return code
// ENOENT                        ERROR_FILE_NOT_FOUND (2)       [1]
// ENOTDIR, ELOOP                ERROR_PATH_NOT_FOUND (3)
// EMFILE, ENFILE                ERROR_TOO_MANY_OPEN_FILES (4)
// EACCES, EPERM, EISDIR,
//   ETXTBSY, EROFS              ERROR_ACCESS_DENIED (5)
// ENOMEM, EAGAIN, E2BIG         ERROR_NOT_ENOUGH_MEMORY (8)    [2]
// ELIBBAD                       ERROR_BAD_FORMAT (11)
// ENOEXEC                       ERROR_BAD_EXE_FORMAT (193)
// EINVAL                        ERROR_INVALID_PARAMETER (87)
// ENAMETOOLONG                  ERROR_FILENAME_EXCED_RANGE (206)
// anything else                 ERROR_GEN_FAILURE (31)
//
// [1] A missing directory on the way to the file is told apart by the program
//     lookup, which knows the path; errno alone cannot say it.
// [2] E2BIG is the argument words and environment together outgrowing what
//     exec takes: out of room, not a bad parameter of the request.
APIRET sessionErrorFromErrno(int error) {
  switch (error) {
    case ENOENT:
      return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
    case ELOOP:
      return ERROR_PATH_NOT_FOUND;
    case EMFILE:
    case ENFILE:
      return ERROR_TOO_MANY_OPEN_FILES;
    case EACCES:
    case EPERM:
    case EISDIR:
    case ETXTBSY:
    case EROFS:
      return ERROR_ACCESS_DENIED;
    case ENOMEM:
    case EAGAIN:
    case E2BIG:
      return ERROR_NOT_ENOUGH_MEMORY;
    case ELIBBAD:
      return ERROR_BAD_FORMAT;
    case ENOEXEC:
      return ERROR_BAD_EXE_FORMAT;
    case EINVAL:
      return ERROR_INVALID_PARAMETER;
    case ENAMETOOLONG:
      return ERROR_FILENAME_EXCED_RANGE;
    default:
      return ERROR_GEN_FAILURE;
  }
}

}  // namespace platform
