// Base types of the desktop platform that Tarvo is written against, with the
// helpers that pack and unpack message parameters.  Message parameters and
// results are pointer-wide here so that a parameter can carry an address (the
// spin button's value query writes through one).
#pragma once

#include <cstdint>

typedef uint32_t ULONG;
typedef int32_t LONG;
typedef uint16_t USHORT;
typedef int16_t SHORT;
typedef uint8_t UCHAR;
typedef uint8_t BYTE;
typedef char CHAR;
typedef ULONG BOOL;
typedef char* PSZ;
typedef const char* PCSZ;
typedef char* PCHAR;
typedef BYTE* PBYTE;
typedef void* PVOID;
typedef ULONG* PULONG;
typedef LONG* PLONG;
typedef ULONG APIRET;
typedef ULONG PID;
typedef ULONG ERRORID;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// Handles are 32-bit numbers handed out by the platform layer.
typedef ULONG LHANDLE;
typedef LHANDLE HWND;
typedef LHANDLE HAB;
typedef LHANDLE HMQ;
typedef LHANDLE HMODULE;
typedef LHANDLE HPS;
typedef LHANDLE HPOINTER;
typedef LHANDLE HBITMAP;
typedef HWND* PHWND;

typedef void* MPARAM;
typedef void* MRESULT;

typedef MRESULT (*PFNWP)(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

struct POINTL {
  LONG x;
  LONG y;
};

struct RECTL {
  LONG xLeft;
  LONG yBottom;
  LONG xRight;
  LONG yTop;
};
typedef RECTL* PRECTL;

struct QMSG {
  HWND hwnd;
  ULONG msg;
  MPARAM mp1;
  MPARAM mp2;
  ULONG time;
  POINTL ptl;
  ULONG reserved;
};
typedef QMSG* PQMSG;

// Packing and unpacking of message parameters and results.
inline MPARAM MPFROMLONG(ULONG l) {
  return reinterpret_cast<MPARAM>(static_cast<uintptr_t>(l));
}
inline MPARAM MPFROMSHORT(USHORT s) {
  return MPFROMLONG(s);
}
inline MPARAM MPFROM2SHORT(USHORT lo, USHORT hi) {
  return MPFROMLONG(static_cast<ULONG>(lo) | (static_cast<ULONG>(hi) << 16));
}
inline MPARAM MPFROMP(const void* p) {
  return const_cast<void*>(p);
}
inline MPARAM MPFROMHWND(HWND h) {
  return MPFROMLONG(h);
}
#define MPVOID (static_cast<MPARAM>(nullptr))

inline ULONG LONGFROMMP(MPARAM mp) {
  return static_cast<ULONG>(reinterpret_cast<uintptr_t>(mp));
}
inline USHORT SHORT1FROMMP(MPARAM mp) {
  return static_cast<USHORT>(LONGFROMMP(mp) & 0xFFFF);
}
inline USHORT SHORT2FROMMP(MPARAM mp) {
  return static_cast<USHORT>(LONGFROMMP(mp) >> 16);
}
inline UCHAR CHAR3FROMMP(MPARAM mp) {
  return static_cast<UCHAR>((LONGFROMMP(mp) >> 16) & 0xFF);
}
inline UCHAR CHAR4FROMMP(MPARAM mp) {
  return static_cast<UCHAR>(LONGFROMMP(mp) >> 24);
}
inline PVOID PVOIDFROMMP(MPARAM mp) {
  return mp;
}
inline HWND HWNDFROMMP(MPARAM mp) {
  return LONGFROMMP(mp);
}

inline MRESULT MRFROMLONG(ULONG l) {
  return reinterpret_cast<MRESULT>(static_cast<uintptr_t>(l));
}
inline MRESULT MRFROMSHORT(USHORT s) {
  return MRFROMLONG(s);
}
inline MRESULT MRFROMP(const void* p) {
  return const_cast<void*>(p);
}
inline ULONG LONGFROMMR(MRESULT mr) {
  return static_cast<ULONG>(reinterpret_cast<uintptr_t>(mr));
}
inline USHORT SHORT1FROMMR(MRESULT mr) {
  return static_cast<USHORT>(LONGFROMMR(mr) & 0xFFFF);
}

// Return codes of the base services.
#define NO_ERROR 0
#define ERROR_INVALID_FUNCTION 1
#define ERROR_FILE_NOT_FOUND 2
#define ERROR_PATH_NOT_FOUND 3
#define ERROR_TOO_MANY_OPEN_FILES 4
#define ERROR_ACCESS_DENIED 5
#define ERROR_INVALID_HANDLE 6
#define ERROR_NOT_ENOUGH_MEMORY 8
#define ERROR_BAD_FORMAT 11
#define ERROR_WRITE_FAULT 29
#define ERROR_READ_FAULT 30
#define ERROR_GEN_FAILURE 31
#define ERROR_INVALID_PARAMETER 87
#define ERROR_DISK_FULL 112
#define ERROR_BAD_EXE_FORMAT 193
#define ERROR_INVALID_FREQUENCY 395
#define ERROR_FILENAME_EXCED_RANGE 206

#define CCHMAXPATH 260
