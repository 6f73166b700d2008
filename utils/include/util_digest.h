/* SHA-256 digests, and secrets kept only as the digest of their text: a
 * setting holds the digest as 64 hexadecimal digits (as `sha256sum` prints
 * it), and a secret offered over the network is checked against it without
 * the clear text being stored anywhere. */
#ifndef UTIL_DIGEST_H
#define UTIL_DIGEST_H

#include "plxtypes.h"

PLX_BEGIN_C

#define UTIL_SHA256_SIZE 32u

/* The SHA-256 digest of `length` octets. */
PLX_EXPORT void UtilSha256(const void* data, size_t length, uint8_t digest[UTIL_SHA256_SIZE]);

/* TRUE when the SHA-256 digest of the `length` octets of `secret` is the one
 * written in `hex_digest` (64 hexadecimal digits, either case). The digits
 * are compared in a time that does not depend on where they differ; a
 * digest of another length, or a NULL one, never matches. */
PLX_EXPORT BOOLEAN UtilSecretMatchesDigest(const void* secret, size_t length,
                                           const char* hex_digest);

PLX_END_C

#endif
