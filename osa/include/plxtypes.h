/* Fixed-width names shared by every stack library and its callers. */
#ifndef PLXTYPES_H
#define PLXTYPES_H

#include <stddef.h>
#include <stdint.h>

/* One octet wide: a larger integer is cut on assignment, so 256 becomes FALSE. */
typedef uint8_t BOOLEAN;
typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

#if defined(__GNUC__)
/* Keeps the symbol exported even under -fvisibility=hidden. */
#define PLX_EXPORT __attribute__((visibility("default")))
#else
#define PLX_EXPORT
#endif

#ifdef __cplusplus
#define PLX_EXTERN_C extern "C"
/* Opens a brace that PLX_END_C must close; C linkage keeps names unmangled for C callers. */
#define PLX_BEGIN_C extern "C" {
#define PLX_END_C }
#else
#define PLX_EXTERN_C
#define PLX_BEGIN_C
#define PLX_END_C
#endif

#endif
