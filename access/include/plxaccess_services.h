/* Access routines of the service request records: I-Am, I-Have, Who-Is,
 * Who-Has, ReadProperty, WriteProperty, ReinitializeDevice,
 * DeviceCommunicationControl, TimeSynchronization, private transfer,
 * TextMessage and CreateObject. The conventions of plxaccess_basic.h hold.
 * Text routines store the caller's pointer with the character set; the
 * passwords are copied into the record's password area. */
#ifndef PLXACCESS_SERVICES_H
#define PLXACCESS_SERVICES_H

#include "pelorix_records_services.h"

/* Lets a caller prepare and inspect the records that describe single service requests, from device
   discovery to private transfer and object creation. A record is first initialised with its main
   fields; options such as an array index, a priority or a device range are then set by separate
   calls. Names and messages are held by address together with a character set, and that set tells
   which of the typed getters fits the text. Passwords differ, as they are copied into the record.
   The caller therefore keeps texts, values and parameter buffers alive while a record refers to
   them. */
PLX_BEGIN_C

/* PELORIX_IAM_INFO; Gets give -1 for NULL. */
PLX_EXPORT BOOLEAN PelorixInitIAmInfo(PELORIX_IAM_INFO* rec, DWORD deviceNumber, DWORD maxAPDU,
                                      DWORD segmentation, DWORD vendorID);
PLX_EXPORT BOOLEAN PelorixSetIAmInfoDeviceNumber(PELORIX_IAM_INFO* rec, DWORD deviceNumber);
/* BACnet instance numbers end at 4194303, so the -1, seen as 0xFFFFFFFF, can't be confused with a
   real device number. */
PLX_EXPORT DWORD PelorixGetIAmInfoDeviceNumber(const PELORIX_IAM_INFO* rec);
PLX_EXPORT BOOLEAN PelorixSetIAmInfoMaxAPDU(PELORIX_IAM_INFO* rec, DWORD maxAPDU);
PLX_EXPORT DWORD PelorixGetIAmInfoMaxAPDU(const PELORIX_IAM_INFO* rec);
PLX_EXPORT BOOLEAN PelorixSetIAmInfoSegmentation(PELORIX_IAM_INFO* rec, DWORD segmentation);
PLX_EXPORT DWORD PelorixGetIAmInfoSegmentation(const PELORIX_IAM_INFO* rec);
PLX_EXPORT BOOLEAN PelorixSetIAmInfoVendorID(PELORIX_IAM_INFO* rec, DWORD vendorID);
PLX_EXPORT DWORD PelorixGetIAmInfoVendorID(const PELORIX_IAM_INFO* rec);
/* The fields set by the initialiser are plain numbers, so the copy depends on no storage of the
   source. */
PLX_EXPORT BOOLEAN PelorixCopyIAmInfo(PELORIX_IAM_INFO* dst, const PELORIX_IAM_INFO* src);

/* PELORIX_IHAVE_INFO */
PLX_EXPORT BOOLEAN PelorixInitIHaveInfo(PELORIX_IHAVE_INFO* rec, DWORD deviceNumber,
                                        const PELORIX_OBJECT_ID* object, const char* name);
/* Changes how the stored name is to be read, not the name. The character set must match the text
   the pointer leads to, or a reader will take the characters at the wrong width. */
PLX_EXPORT BOOLEAN PelorixSetIHaveInfoObjectNameType(PELORIX_IHAVE_INFO* rec, DWORD charset);
PLX_EXPORT DWORD PelorixGetIHaveInfoObjectNameType(const PELORIX_IHAVE_INFO* rec); /* -1 */
PLX_EXPORT BOOLEAN PelorixSetIHaveInfoDeviceNumber(PELORIX_IHAVE_INFO* rec, DWORD deviceNumber);
PLX_EXPORT DWORD PelorixGetIHaveInfoDeviceNumber(const PELORIX_IHAVE_INFO* rec); /* -1 */
/* Takes the identifier by value, so the caller's own may change or go away afterwards, unlike the
   name text. */
PLX_EXPORT BOOLEAN PelorixCopyIHaveInfoObjectID(PELORIX_IHAVE_INFO* rec,
                                                const PELORIX_OBJECT_ID* object);
PLX_EXPORT PELORIX_OBJECT_ID* PelorixGetIHaveInfoObjectIDPtr(PELORIX_IHAVE_INFO* rec);
/* Stores the pointer only; the character set stays. */
PLX_EXPORT BOOLEAN PelorixCloneIHaveInfoObjectName(PELORIX_IHAVE_INFO* rec, const char* name);
/* Sets the character set along with the pointer. If a plain char name follows through
   PelorixCloneIHaveInfoObjectName, the double-byte set stays in place, and
   PelorixSetIHaveInfoObjectNameType must be called to correct it. */
PLX_EXPORT BOOLEAN PelorixCloneIHaveInfoObjectNameDBCS(PELORIX_IHAVE_INFO* rec,
                                                       const PELORIX_DBCS_STRING* name);
/* The 16-bit text is not copied; it must stay in place while the record is used. */
PLX_EXPORT BOOLEAN PelorixCloneIHaveInfoObjectNameUCS2(PELORIX_IHAVE_INFO* rec,
                                                       const char16_t* name);
PLX_EXPORT BOOLEAN PelorixCloneIHaveInfoObjectNameUCS4(PELORIX_IHAVE_INFO* rec,
                                                       const char32_t* name);
/* Ask PelorixGetIHaveInfoObjectNameType first. The name getters differ in the pointer type they
   give, and the one that fits the character set is the one to use. */
PLX_EXPORT const char* PelorixGetIHaveInfoObjectNamePtr(const PELORIX_IHAVE_INFO* rec);
PLX_EXPORT const PELORIX_DBCS_STRING*
PelorixGetIHaveInfoObjectNameDBCSPtr(const PELORIX_IHAVE_INFO* rec);
PLX_EXPORT const char16_t* PelorixGetIHaveInfoObjectNameUCS2Ptr(const PELORIX_IHAVE_INFO* rec);
PLX_EXPORT const char32_t* PelorixGetIHaveInfoObjectNameUCS4Ptr(const PELORIX_IHAVE_INFO* rec);
/* The name is held by address, so its text must outlive the clone as well as the source. */
PLX_EXPORT BOOLEAN PelorixCloneIHaveInfo(PELORIX_IHAVE_INFO* dst, const PELORIX_IHAVE_INFO* src);

/* PELORIX_WHO_IS_INFO; both limits -1 mean no range. */
PLX_EXPORT BOOLEAN PelorixInitWhoIsInfo(PELORIX_WHO_IS_INFO* rec);
/* Set both limits in one call, because BACnet sends either both or neither. With 100 and 199 the
   request addresses devices 100 to 199; with -1 and -1 it addresses devices of whatever number. */
PLX_EXPORT BOOLEAN PelorixSetWhoIsInfoFilter(PELORIX_WHO_IS_INFO* rec, int32_t low, int32_t high);
/* A -1 stands for no range as well as for a missing record, so it is the normal answer after a
   request without limits. */
PLX_EXPORT int32_t PelorixGetWhoIsInfoFilterMin(const PELORIX_WHO_IS_INFO* rec); /* -1 */
PLX_EXPORT int32_t PelorixGetWhoIsInfoFilterMax(const PELORIX_WHO_IS_INFO* rec); /* -1 */
PLX_EXPORT BOOLEAN PelorixCopyWhoIsInfo(PELORIX_WHO_IS_INFO* dst, const PELORIX_WHO_IS_INFO* src);

/* PELORIX_WHO_HAS_INFO: the initialisers clear the limits and set the kind;
 * the name setters set the pointer and its character set, not the kind. */
PLX_EXPORT BOOLEAN PelorixInitWhoHasInfoID(PELORIX_WHO_HAS_INFO* rec,
                                           const PELORIX_OBJECT_ID* object);
/* Chooses a search by name and records that kind. Switching a record between identifier and name
   needs an initialiser, since the name setters leave the kind alone. */
PLX_EXPORT BOOLEAN PelorixInitWhoHasInfoNamePtr(PELORIX_WHO_HAS_INFO* rec, const char* name);
PLX_EXPORT BOOLEAN PelorixInitWhoHasInfoNameDBCSPtr(PELORIX_WHO_HAS_INFO* rec,
                                                    const PELORIX_DBCS_STRING* name);
PLX_EXPORT BOOLEAN PelorixInitWhoHasInfoNameUCS2Ptr(PELORIX_WHO_HAS_INFO* rec,
                                                    const char16_t* name);
PLX_EXPORT BOOLEAN PelorixInitWhoHasInfoNameUCS4Ptr(PELORIX_WHO_HAS_INFO* rec,
                                                    const char32_t* name);
/* Call this after the initialiser: the initialisers clear the limits, so a range set earlier would
   be lost and the request would go out without one. */
PLX_EXPORT BOOLEAN PelorixSetWhoHasInfoFilter(PELORIX_WHO_HAS_INFO* rec, int32_t low, int32_t high);
PLX_EXPORT BOOLEAN PelorixCopyWhoHasInfoID(PELORIX_WHO_HAS_INFO* rec,
                                           const PELORIX_OBJECT_ID* object);
/* On a record initialised with an identifier this stores the name, but the kind still says
   identifier. Use PelorixInitWhoHasInfoNamePtr to change what is searched for, then set the limits
   again. */
PLX_EXPORT BOOLEAN PelorixSetWhoHasInfoNamePtr(PELORIX_WHO_HAS_INFO* rec, const char* name);
PLX_EXPORT BOOLEAN PelorixSetWhoHasInfoNameDBCSPtr(PELORIX_WHO_HAS_INFO* rec,
                                                   const PELORIX_DBCS_STRING* name);
/* Pointer and character set change together, so no call to PelorixSetWhoHasInfoNameType is needed
   afterwards. */
PLX_EXPORT BOOLEAN PelorixSetWhoHasInfoNameUCS2Ptr(PELORIX_WHO_HAS_INFO* rec, const char16_t* name);
PLX_EXPORT BOOLEAN PelorixSetWhoHasInfoNameUCS4Ptr(PELORIX_WHO_HAS_INFO* rec, const char32_t* name);
/* Needed when a char text is in another encoding than the one its setter records. The pointer
   stays as it is. */
PLX_EXPORT BOOLEAN PelorixSetWhoHasInfoNameType(PELORIX_WHO_HAS_INFO* rec, DWORD charset);
PLX_EXPORT int32_t PelorixGetWhoHasInfoFilterMin(const PELORIX_WHO_HAS_INFO* rec); /* -1 */
PLX_EXPORT int32_t PelorixGetWhoHasInfoFilterMax(const PELORIX_WHO_HAS_INFO* rec); /* -1 */
/* Tells whether the search is by identifier or by name. It is not the character set, which
   PelorixGetWhoHasInfoNameType gives. */
PLX_EXPORT DWORD PelorixGetWhoHasInfoType(const PELORIX_WHO_HAS_INFO* rec);        /* -1 */
PLX_EXPORT DWORD PelorixGetWhoHasInfoNameType(const PELORIX_WHO_HAS_INFO* rec);    /* -1 */
/* Meaningful when the kind is the identifier; check PelorixGetWhoHasInfoType before reading
   through the pointer. */
PLX_EXPORT PELORIX_OBJECT_ID* PelorixGetWhoHasInfoIDPtr(PELORIX_WHO_HAS_INFO* rec);
/* Fits a name held as char text. For the wider sets use the getter of the matching type, chosen by
   PelorixGetWhoHasInfoNameType. */
PLX_EXPORT const char* PelorixGetWhoHasInfoNamePtr(const PELORIX_WHO_HAS_INFO* rec);
PLX_EXPORT const PELORIX_DBCS_STRING*
PelorixGetWhoHasInfoNameDBCSPtr(const PELORIX_WHO_HAS_INFO* rec);
PLX_EXPORT const char16_t* PelorixGetWhoHasInfoNameUCS2Ptr(const PELORIX_WHO_HAS_INFO* rec);
PLX_EXPORT const char32_t* PelorixGetWhoHasInfoNameUCS4Ptr(const PELORIX_WHO_HAS_INFO* rec);
/* The limits and the kind go along, while a name remains the caller's text, shared by both
   records. */
PLX_EXPORT BOOLEAN PelorixCloneWhoHasInfo(PELORIX_WHO_HAS_INFO* dst,
                                          const PELORIX_WHO_HAS_INFO* src);

/* PELORIX_WHO_HAS_PARAM */
PLX_EXPORT BOOLEAN PelorixInitWhoHasParamID(PELORIX_WHO_HAS_PARAM* rec,
                                            const PELORIX_OBJECT_ID* object);
/* Works like the name initialisers of PELORIX_WHO_HAS_INFO, but this record takes no device
   limits. The text must outlive the record. */
PLX_EXPORT BOOLEAN PelorixInitWhoHasParamName(PELORIX_WHO_HAS_PARAM* rec, const char* name);
PLX_EXPORT BOOLEAN PelorixInitWhoHasParamNameDBCS(PELORIX_WHO_HAS_PARAM* rec,
                                                  const PELORIX_DBCS_STRING* name);
PLX_EXPORT BOOLEAN PelorixInitWhoHasParamNameUCS2(PELORIX_WHO_HAS_PARAM* rec, const char16_t* name);
PLX_EXPORT BOOLEAN PelorixInitWhoHasParamNameUCS4(PELORIX_WHO_HAS_PARAM* rec, const char32_t* name);
/* Alters the character set without touching the pointer or the choice between identifier and name. */
PLX_EXPORT BOOLEAN PelorixSetWhoHasParamNameType(PELORIX_WHO_HAS_PARAM* rec, DWORD charset);
/* Read this first: it decides whether the identifier getter or one of the name getters applies. */
PLX_EXPORT DWORD PelorixGetWhoHasParamType(const PELORIX_WHO_HAS_PARAM* rec);     /* -1 */
PLX_EXPORT DWORD PelorixGetWhoHasParamNameType(const PELORIX_WHO_HAS_PARAM* rec); /* -1 */
PLX_EXPORT PELORIX_OBJECT_ID* PelorixGetWhoHasParamIDPtr(PELORIX_WHO_HAS_PARAM* rec);
PLX_EXPORT const char* PelorixGetWhoHasParamNamePtr(const PELORIX_WHO_HAS_PARAM* rec);
PLX_EXPORT const PELORIX_DBCS_STRING*
PelorixGetWhoHasParamNameDBCSPtr(const PELORIX_WHO_HAS_PARAM* rec);
PLX_EXPORT const char16_t* PelorixGetWhoHasParamNameUCS2Ptr(const PELORIX_WHO_HAS_PARAM* rec);
PLX_EXPORT const char32_t* PelorixGetWhoHasParamNameUCS4Ptr(const PELORIX_WHO_HAS_PARAM* rec);
/* A name is shared with the source by address, so releasing its text affects both. */
PLX_EXPORT BOOLEAN PelorixCopyWhoHasParam(PELORIX_WHO_HAS_PARAM* dst,
                                          const PELORIX_WHO_HAS_PARAM* src);

/* PELORIX_READ_INFO; Gets give -1 for NULL. */
PLX_EXPORT BOOLEAN PelorixInitReadInfo(PELORIX_READ_INFO* rec, const PELORIX_OBJECT_ID* object,
                                       DWORD property);
/* Replaces the object while property and index stay, which lets one record serve for the same
   property of several objects. */
PLX_EXPORT BOOLEAN PelorixCopyReadInfoObjectID(PELORIX_READ_INFO* rec,
                                               const PELORIX_OBJECT_ID* object);
PLX_EXPORT PELORIX_OBJECT_ID* PelorixGetReadInfoObjectIDPtr(PELORIX_READ_INFO* rec);
PLX_EXPORT BOOLEAN PelorixSetReadInfoPropID(PELORIX_READ_INFO* rec, DWORD property);
PLX_EXPORT DWORD PelorixGetReadInfoPropID(const PELORIX_READ_INFO* rec);
/* The initialiser has no index parameter; call this after it to read one element of an array
   property. */
PLX_EXPORT BOOLEAN PelorixSetReadInfoIndex(PELORIX_READ_INFO* rec, int32_t index);
/* The -1 given without a record is also a value the signed index can carry, so check rec where the
   difference matters. */
PLX_EXPORT int32_t PelorixGetReadInfoIndex(const PELORIX_READ_INFO* rec);
PLX_EXPORT BOOLEAN PelorixCopyReadInfo(PELORIX_READ_INFO* dst, const PELORIX_READ_INFO* src);

/* PELORIX_WRITE_INFO; Gets give -1 for NULL. */
PLX_EXPORT BOOLEAN PelorixInitWriteInfo(PELORIX_WRITE_INFO* rec, const PELORIX_OBJECT_ID* object,
                                        DWORD property, PELORIX_PROPERTY_CONTENTS* value);
/* The identifier is copied, but the value below is held by pointer; don't treat the two alike when
   releasing storage. */
PLX_EXPORT BOOLEAN PelorixCopyWriteInfoObjectID(PELORIX_WRITE_INFO* rec,
                                                const PELORIX_OBJECT_ID* object);
PLX_EXPORT PELORIX_OBJECT_ID* PelorixGetWriteInfoObjectIDPtr(PELORIX_WRITE_INFO* rec);
PLX_EXPORT BOOLEAN PelorixSetWriteInfoPropID(PELORIX_WRITE_INFO* rec, DWORD property);
PLX_EXPORT DWORD PelorixGetWriteInfoPropID(const PELORIX_WRITE_INFO* rec);
PLX_EXPORT BOOLEAN PelorixSetWriteInfoIndex(PELORIX_WRITE_INFO* rec, int32_t index);
PLX_EXPORT int32_t PelorixGetWriteInfoIndex(const PELORIX_WRITE_INFO* rec);
/* Not part of the initialiser, so a commanded write sets it afterwards. BACnet priorities run from
   1, the highest, to 16, the lowest. */
PLX_EXPORT BOOLEAN PelorixSetWriteInfoPriority(PELORIX_WRITE_INFO* rec, int32_t priority);
PLX_EXPORT int32_t PelorixGetWriteInfoPriority(const PELORIX_WRITE_INFO* rec);
/* Makes the record refer to the caller's descriptor. Both the descriptor and the data behind it
   must stay valid until the write has been carried out. */
PLX_EXPORT BOOLEAN PelorixSetWriteInfoValuePtr(PELORIX_WRITE_INFO* rec,
                                               PELORIX_PROPERTY_CONTENTS* value);
/* Gives back the caller's descriptor, which is why it is writable although the record is const. */
PLX_EXPORT PELORIX_PROPERTY_CONTENTS* PelorixGetWriteInfoValuePtr(const PELORIX_WRITE_INFO* rec);
/* Source and copy point to the same value descriptor; changing the value through one changes it
   for the other. */
PLX_EXPORT BOOLEAN PelorixCopyWriteInfo(PELORIX_WRITE_INFO* dst, const PELORIX_WRITE_INFO* src);

/* PELORIX_REINIT_DEV_INFO: an ANSI password is cut after 41 octets; a NULL
 * text is the empty password. */
PLX_EXPORT BOOLEAN PelorixInitReinitDevInfo(PELORIX_REINIT_DEV_INFO* rec, PELORIX_REINIT_TYPE type,
                                            const char* password);
/* Changes the character set alone. The bytes already in the password area are not converted, so
   use it when they are known to be in the new set. */
PLX_EXPORT BOOLEAN PelorixSetReinitDevInfoPasswordType(PELORIX_REINIT_DEV_INFO* rec, DWORD charset);
PLX_EXPORT DWORD PelorixGetReinitDevInfoPasswordType(const PELORIX_REINIT_DEV_INFO* rec); /* -1 */
/* The kind of restart is independent of the password, so it can be changed without entering the
   password again. */
PLX_EXPORT BOOLEAN PelorixSetReinitDevInfoType(PELORIX_REINIT_DEV_INFO* rec,
                                               PELORIX_REINIT_TYPE type);
PLX_EXPORT PELORIX_REINIT_TYPE PelorixGetReinitDevInfoType(const PELORIX_REINIT_DEV_INFO* rec);
/* The text is copied, so the caller may wipe or release its own at once. A password of 50 octets
   keeps its first 41 and one of 41 is kept whole; NULL gives the empty password. */
PLX_EXPORT BOOLEAN PelorixCopyReinitDevInfoPassword(PELORIX_REINIT_DEV_INFO* rec,
                                                    const char* password);
/* Copies into the same password area as the other text forms, so the last password copied is the
   one the record holds. */
PLX_EXPORT BOOLEAN PelorixCopyReinitDevInfoPasswordDBCS(PELORIX_REINIT_DEV_INFO* rec,
                                                        const PELORIX_DBCS_STRING* password);
PLX_EXPORT BOOLEAN PelorixCopyReinitDevInfoPasswordUCS2(PELORIX_REINIT_DEV_INFO* rec,
                                                        const char16_t* password);
PLX_EXPORT BOOLEAN PelorixCopyReinitDevInfoPasswordUCS4(PELORIX_REINIT_DEV_INFO* rec,
                                                        const char32_t* password);
/* Points into the record's password area, so it ends with the record. Choose among the password
   getters by PelorixGetReinitDevInfoPasswordType. */
PLX_EXPORT char* PelorixGetReinitDevInfoPasswordPtr(PELORIX_REINIT_DEV_INFO* rec);
PLX_EXPORT PELORIX_DBCS_STRING*
PelorixGetReinitDevInfoPasswordDBCSPtr(PELORIX_REINIT_DEV_INFO* rec);
PLX_EXPORT char16_t* PelorixGetReinitDevInfoPasswordUCS2Ptr(PELORIX_REINIT_DEV_INFO* rec);
PLX_EXPORT char32_t* PelorixGetReinitDevInfoPasswordUCS4Ptr(PELORIX_REINIT_DEV_INFO* rec);
/* The password goes along, since it lies inside the record. Both records then need clearing when
   the password must not stay in memory. */
PLX_EXPORT BOOLEAN PelorixCopyReinitDevInfo(PELORIX_REINIT_DEV_INFO* dst,
                                            const PELORIX_REINIT_DEV_INFO* src);

/* PELORIX_DCC_INFO: an ANSI password is cut after 40 octets. */
PLX_EXPORT BOOLEAN PelorixInitDCCInfo(PELORIX_DCC_INFO* rec, PELORIX_DCC_VALUE value);
/* Sets how the stored password is read without converting it; the copy routines for the wider
   texts are the way to enter such a password. */
PLX_EXPORT BOOLEAN PelorixSetDCCInfoPasswordType(PELORIX_DCC_INFO* rec, DWORD charset);
PLX_EXPORT DWORD PelorixGetDCCInfoPasswordType(const PELORIX_DCC_INFO* rec); /* -1 */
PLX_EXPORT BOOLEAN PelorixSetDCCInfoValue(PELORIX_DCC_INFO* rec, PELORIX_DCC_VALUE value);
/* The -1 comes back as the enumeration type, so a switch over its values needs a default branch
   for a missing record. */
PLX_EXPORT PELORIX_DCC_VALUE PelorixGetDCCInfoValue(const PELORIX_DCC_INFO* rec); /* -1 */
/* The initialiser takes the value alone, so a duration or a password must be given by calls made
   after it. */
PLX_EXPORT BOOLEAN PelorixSetDCCInfoDuration(PELORIX_DCC_INFO* rec, DWORD duration);
PLX_EXPORT DWORD PelorixGetDCCInfoDuration(const PELORIX_DCC_INFO* rec); /* -1 */
/* Cuts one octet earlier than the routine for PELORIX_REINIT_DEV_INFO. A password of 41 octets is
   whole there but loses its last octet here, so the same long text can give two different
   passwords. */
PLX_EXPORT BOOLEAN PelorixCopyDCCInfoPassword(PELORIX_DCC_INFO* rec, const char* password);
PLX_EXPORT BOOLEAN PelorixCopyDCCInfoPasswordDBCS(PELORIX_DCC_INFO* rec,
                                                  const PELORIX_DBCS_STRING* password);
PLX_EXPORT BOOLEAN PelorixCopyDCCInfoPasswordUCS2(PELORIX_DCC_INFO* rec, const char16_t* password);
PLX_EXPORT BOOLEAN PelorixCopyDCCInfoPasswordUCS4(PELORIX_DCC_INFO* rec, const char32_t* password);
/* The writable pointer leads into the record, not to the text the caller passed in. Changes
   through it change the password of this record. */
PLX_EXPORT char* PelorixGetDCCInfoPasswordPtr(PELORIX_DCC_INFO* rec);
PLX_EXPORT PELORIX_DBCS_STRING* PelorixGetDCCInfoPasswordDBCSPtr(PELORIX_DCC_INFO* rec);
PLX_EXPORT char16_t* PelorixGetDCCInfoPasswordUCS2Ptr(PELORIX_DCC_INFO* rec);
PLX_EXPORT char32_t* PelorixGetDCCInfoPasswordUCS4Ptr(PELORIX_DCC_INFO* rec);
/* Carries the password itself and not a pointer to it, so the copy does not depend on the source
   staying alive. */
PLX_EXPORT BOOLEAN PelorixCopyDCCInfo(PELORIX_DCC_INFO* dst, const PELORIX_DCC_INFO* src);

/* PELORIX_TIME_SYNC_INFO */
PLX_EXPORT BOOLEAN PelorixInitTimeSyncInfo(PELORIX_TIME_SYNC_INFO* rec,
                                           const PELORIX_DATE_TIME* dateTime);
/* Takes date and time by value; later changes to the caller's variable don't reach the record. */
PLX_EXPORT BOOLEAN PelorixCopyTimeSyncInfoDateTime(PELORIX_TIME_SYNC_INFO* rec,
                                                   const PELORIX_DATE_TIME* dateTime);
/* Gives access to the record's own date and time, so a single part can be changed in place. */
PLX_EXPORT PELORIX_DATE_TIME* PelorixGetTimeSyncInfoDateTimePtr(PELORIX_TIME_SYNC_INFO* rec);
PLX_EXPORT BOOLEAN PelorixCopyTimeSyncInfo(PELORIX_TIME_SYNC_INFO* dst,
                                           const PELORIX_TIME_SYNC_INFO* src);

/* PELORIX_PT_INFO: parameters of a size above 0 need their buffer. */
PLX_EXPORT BOOLEAN PelorixInitPTInfo(PELORIX_PT_INFO* rec, DWORD vendorID, DWORD serviceNumber,
                                     BYTE* parameters, DWORD size);
PLX_EXPORT DWORD PelorixGetPTInfoVendorID(const PELORIX_PT_INFO* rec); /* -1 */
PLX_EXPORT BOOLEAN PelorixSetPTInfoVendorID(PELORIX_PT_INFO* rec, DWORD vendorID);
/* Unlike the vendor number, this gives 0 without a record. As 0 fits the parameter type too, check
   rec when the difference matters. */
PLX_EXPORT DWORD PelorixGetPTInfoServiceNumber(const PELORIX_PT_INFO* rec); /* 0 */
PLX_EXPORT BOOLEAN PelorixSetPTInfoServiceNumber(PELORIX_PT_INFO* rec, DWORD serviceNumber);
/* Tells a request without parameters from one that has them; ask before using the pointer or the
   size. */
PLX_EXPORT BOOLEAN PelorixArePTInfoParametersPresent(const PELORIX_PT_INFO* rec);
/* Pair the pointer with PelorixGetPTInfoParametersSize. For a buffer of 100 octets holding 40,
   selector 0 gives 100 and selectors 1 and 2 give 40; a reader should stop at 40. */
PLX_EXPORT BYTE* PelorixGetPTInfoParametersPtr(const PELORIX_PT_INFO* rec);
/* 0 when absent; selector 0 the buffer size, 1 the parameters length, 2 the
 * smaller, others 0. */
PLX_EXPORT DWORD PelorixGetPTInfoParametersSize(const PELORIX_PT_INFO* rec,
                                                PELORIX_COUNT_KIND kind);
/* The buffer is the caller's and must stay alive. A size above 0 without a buffer is refused. */
PLX_EXPORT BOOLEAN PelorixSetPTInfoParameters(PELORIX_PT_INFO* rec, BYTE* parameters, DWORD size);
/* Makes the parameters absent, after which the size is 0 for the selectors. The buffer was the
   caller's and is still the caller's to release. */
PLX_EXPORT BOOLEAN PelorixRemovePTInfoParameters(PELORIX_PT_INFO* rec);
/* The parameter buffer is shared, so octets changed through one record appear in the other. */
PLX_EXPORT BOOLEAN PelorixClonePTInfo(PELORIX_PT_INFO* dst, const PELORIX_PT_INFO* src);

/* PELORIX_MSG_INFO */
PLX_EXPORT BOOLEAN PelorixInitMsgInfo(PELORIX_MSG_INFO* rec, const PELORIX_OBJECT_ID* device,
                                      const char* message);
/* The message initialisers differ in the character set they record, so pick the one that matches
   the text. The device identifier is copied, the text is not. */
PLX_EXPORT BOOLEAN PelorixInitMsgInfoDBCS(PELORIX_MSG_INFO* rec, const PELORIX_OBJECT_ID* device,
                                          const PELORIX_DBCS_STRING* message);
/* Takes the same const char pointer as PelorixInitMsgInfo and PelorixInitMsgInfo88591, so the
   compiler can't notice a wrong choice among the three. */
PLX_EXPORT BOOLEAN PelorixInitMsgInfoJISC6226(PELORIX_MSG_INFO* rec,
                                              const PELORIX_OBJECT_ID* device, const char* message);
PLX_EXPORT BOOLEAN PelorixInitMsgInfoUCS4(PELORIX_MSG_INFO* rec, const PELORIX_OBJECT_ID* device,
                                          const char32_t* message);
PLX_EXPORT BOOLEAN PelorixInitMsgInfoUCS2(PELORIX_MSG_INFO* rec, const PELORIX_OBJECT_ID* device,
                                          const char16_t* message);
PLX_EXPORT BOOLEAN PelorixInitMsgInfo88591(PELORIX_MSG_INFO* rec, const PELORIX_OBJECT_ID* device,
                                           const char* message);
PLX_EXPORT BOOLEAN PelorixCopyMsgInfoDevice(PELORIX_MSG_INFO* rec, const PELORIX_OBJECT_ID* device);
PLX_EXPORT PELORIX_OBJECT_ID* PelorixGetMsgInfoDevicePtr(PELORIX_MSG_INFO* rec);
/* Priority is no parameter of the message initialisers; set it after them. */
PLX_EXPORT BOOLEAN PelorixSetMsgInfoPriority(PELORIX_MSG_INFO* rec, DWORD priority);
PLX_EXPORT DWORD PelorixGetMsgInfoPriority(const PELORIX_MSG_INFO* rec); /* -1 */
/* Relabels the message without converting it. The message class has a character set of its own. */
PLX_EXPORT BOOLEAN PelorixSetMsgInfoCharacterSet(PELORIX_MSG_INFO* rec, DWORD charset);
PLX_EXPORT DWORD PelorixGetMsgInfoCharacterSet(const PELORIX_MSG_INFO* rec); /* -1 */
/* Stores the address of the text, so a buffer on the stack must not go out of scope before the
   message is sent. */
PLX_EXPORT BOOLEAN PelorixCloneMsgInfoMessage(PELORIX_MSG_INFO* rec, const char* message);
/* The string descriptor is kept by pointer, so both it and the characters it describes must stay
   valid. */
PLX_EXPORT BOOLEAN PelorixCloneMsgInfoMessageDBCS(PELORIX_MSG_INFO* rec,
                                                  const PELORIX_DBCS_STRING* message);
PLX_EXPORT BOOLEAN PelorixCloneMsgInfoMessageJISC6226(PELORIX_MSG_INFO* rec, const char* message);
PLX_EXPORT BOOLEAN PelorixCloneMsgInfoMessageUCS4(PELORIX_MSG_INFO* rec, const char32_t* message);
PLX_EXPORT BOOLEAN PelorixCloneMsgInfoMessageUCS2(PELORIX_MSG_INFO* rec, const char16_t* message);
PLX_EXPORT BOOLEAN PelorixCloneMsgInfoMessage88591(PELORIX_MSG_INFO* rec, const char* message);
/* Choose the message getter by PelorixGetMsgInfoCharacterSet; the class string has separate
   getters. */
PLX_EXPORT const char* PelorixGetMsgInfoMessagePtr(const PELORIX_MSG_INFO* rec);
PLX_EXPORT const PELORIX_DBCS_STRING* PelorixGetMsgInfoMessageDBCSPtr(const PELORIX_MSG_INFO* rec);
PLX_EXPORT const char* PelorixGetMsgInfoMessageJISC6226Ptr(const PELORIX_MSG_INFO* rec);
PLX_EXPORT const char32_t* PelorixGetMsgInfoMessageUCS4Ptr(const PELORIX_MSG_INFO* rec);
PLX_EXPORT const char16_t* PelorixGetMsgInfoMessageUCS2Ptr(const PELORIX_MSG_INFO* rec);
PLX_EXPORT const char* PelorixGetMsgInfoMessage88591Ptr(const PELORIX_MSG_INFO* rec);
/* The class is optional. Ask here before reading its type, because PelorixGetMsgInfoClassType
   gives 0 without a record and that number can't serve as a test. */
PLX_EXPORT BOOLEAN PelorixIsMsgInfoClassPresent(const PELORIX_MSG_INFO* rec); /* 0 */
PLX_EXPORT DWORD PelorixGetMsgInfoClassType(const PELORIX_MSG_INFO* rec);     /* 0 */
/* The class is either a number or a text in BACnet, so read it back with the numeric getter and
   not with the string getters. */
PLX_EXPORT BOOLEAN PelorixSetMsgInfoNumericClassValue(PELORIX_MSG_INFO* rec, DWORD value);
/* The class type must say numeric for this to have a meaning; the -1 arrives as 0xFFFFFFFF. */
PLX_EXPORT DWORD PelorixGetMsgInfoNumericClassValue(const PELORIX_MSG_INFO* rec); /* -1 */
/* The class text is held by address like the message, and may use a different character set from
   it. */
PLX_EXPORT BOOLEAN PelorixCloneMsgInfoClassString(PELORIX_MSG_INFO* rec, const char* text);
PLX_EXPORT BOOLEAN PelorixCloneMsgInfoClassStringDBCS(PELORIX_MSG_INFO* rec,
                                                      const PELORIX_DBCS_STRING* text);
/* Shares its parameter type with the plain and 8859-1 forms, so the routine called is what decides
   the recorded character set. */
PLX_EXPORT BOOLEAN PelorixCloneMsgInfoClassStringJISC6226(PELORIX_MSG_INFO* rec, const char* text);
PLX_EXPORT BOOLEAN PelorixCloneMsgInfoClassStringUCS4(PELORIX_MSG_INFO* rec, const char32_t* text);
PLX_EXPORT BOOLEAN PelorixCloneMsgInfoClassStringUCS2(PELORIX_MSG_INFO* rec, const char16_t* text);
PLX_EXPORT BOOLEAN PelorixCloneMsgInfoClassString88591(PELORIX_MSG_INFO* rec, const char* text);
/* Describes the class string, not the message; use it to choose among the class string getters. */
PLX_EXPORT DWORD PelorixGetMsgInfoClassCharacterSet(const PELORIX_MSG_INFO* rec); /* -1 */
PLX_EXPORT const char* PelorixGetMsgInfoClassStringPtr(const PELORIX_MSG_INFO* rec);
PLX_EXPORT const PELORIX_DBCS_STRING*
PelorixGetMsgInfoClassStringDBCSPtr(const PELORIX_MSG_INFO* rec);
PLX_EXPORT const char* PelorixGetMsgInfoClassStringJISC6226Ptr(const PELORIX_MSG_INFO* rec);
PLX_EXPORT const char32_t* PelorixGetMsgInfoClassStringUCS4Ptr(const PELORIX_MSG_INFO* rec);
PLX_EXPORT const char16_t* PelorixGetMsgInfoClassStringUCS2Ptr(const PELORIX_MSG_INFO* rec);
PLX_EXPORT const char* PelorixGetMsgInfoClassString88591Ptr(const PELORIX_MSG_INFO* rec);
/* Message and class texts stay shared with the source. Keep both alive until neither record is
   needed. */
PLX_EXPORT BOOLEAN PelorixCloneMsgInfo(PELORIX_MSG_INFO* dst, const PELORIX_MSG_INFO* src);

/* PELORIX_CREATE_OBJ_INFO: the value array is the caller's and is shared. */
PLX_EXPORT BOOLEAN PelorixInitCreateObjInfoType(PELORIX_CREATE_OBJ_INFO* rec, DWORD objectType,
                                                PELORIX_PROPERTY_VALUE* values, DWORD count);
/* Asks for an object with a given identifier, while PelorixInitCreateObjInfoType names the type
   alone and, in BACnet, leaves the choice of instance to the device. */
PLX_EXPORT BOOLEAN PelorixInitCreateObjInfoID(PELORIX_CREATE_OBJ_INFO* rec,
                                              const PELORIX_OBJECT_ID* object,
                                              PELORIX_PROPERTY_VALUE* values, DWORD count);
/* Takes a ready specifier, which holds either a type or an identifier, so a caller need not decide
   between the two other initialisers. */
PLX_EXPORT BOOLEAN PelorixInitCreateObjInfoSpec(PELORIX_CREATE_OBJ_INFO* rec,
                                                const PELORIX_OBJECT_SPECIFIER* spec,
                                                PELORIX_PROPERTY_VALUE* values, DWORD count);
/* Replaces what is to be created and leaves the initial values, so one array of values can serve
   several requests. */
PLX_EXPORT BOOLEAN PelorixCopyCreateObjInfoSpec(PELORIX_CREATE_OBJ_INFO* rec,
                                                const PELORIX_OBJECT_SPECIFIER* spec);
PLX_EXPORT PELORIX_OBJECT_SPECIFIER* PelorixGetCreateObjInfoSpecPtr(PELORIX_CREATE_OBJ_INFO* rec);
/* Initial values are optional, so an absence here is a normal request and not an error. */
PLX_EXPORT BOOLEAN PelorixAreCreateObjInfoValuesPresent(const PELORIX_CREATE_OBJ_INFO* rec);
/* Refers to the caller's array without duplicating it. The count must not exceed the array, as it
   is the bound for PelorixGetCreateObjInfoValuePtr. */
PLX_EXPORT BOOLEAN PelorixCloneCreateObjInfoValues(PELORIX_CREATE_OBJ_INFO* rec,
                                                   PELORIX_PROPERTY_VALUE* values, DWORD count);
/* Gives 0 both for a missing record and for a request without values, so a loop over it needs no
   separate test. */
PLX_EXPORT DWORD PelorixGetCreateObjInfoValueCount(const PELORIX_CREATE_OBJ_INFO* rec); /* 0 */
PLX_EXPORT PELORIX_PROPERTY_VALUE*
PelorixGetCreateObjInfoValuePtr(const PELORIX_CREATE_OBJ_INFO* rec, DWORD index);
/* Drops the values from the request. The array was the caller's from the start, so releasing it
   remains the caller's task. */
PLX_EXPORT BOOLEAN PelorixRemoveCreateObjInfoValues(PELORIX_CREATE_OBJ_INFO* rec);
/* Copies the specifier and shares the value array, so changing a value through one record changes
   it for the other. */
PLX_EXPORT BOOLEAN PelorixCloneCreateObjInfo(PELORIX_CREATE_OBJ_INFO* dst,
                                             const PELORIX_CREATE_OBJ_INFO* src);

PLX_END_C

#endif
