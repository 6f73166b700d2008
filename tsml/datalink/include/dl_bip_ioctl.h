/* Management request codes of the B/IP data link, executed for one B/IP
 * port that is a BBMD (DlIoctl). */
#ifndef DL_BIP_IOCTL_H
#define DL_BIP_IOCTL_H

#define BIP_BDT_GET 256u  /* no arguments; Unsigned n+1, n+1 BDT entries (own first) */
#define BIP_BDT_SET 257u  /* k >= 1 BDT entries (Octet Strings of 10 octets) */
#define BIP_BDT_SEND 258u /* none; a B/IP address; or the address, Unsigned k and k entries */
#define BIP_FDT_GET 259u  /* no arguments; Unsigned n, n FDT entries */

#endif
