/* Access routines of device-object references, address bindings,
 * device-object-property values, prescale, scale, accumulator records, the
 * client COV increment, raw encoded values, object specifiers and action
 * commands. The conventions of plxaccess_basic.h hold. */
#ifndef PLXACCESS_ACTIONS_H
#define PLXACCESS_ACTIONS_H

#include "pelorix_records_actions.h"

/* All prototypes of this header stand between PLX_BEGIN_C and PLX_END_C. Put a new routine inside
   the pair so that it is declared in the same way as its neighbours. */
PLX_BEGIN_C

/* PELORIX_DEV_OBJ_REFERENCE */
PLX_EXPORT BOOLEAN PelorixInitDevObjReference(PELORIX_DEV_OBJ_REFERENCE* rec,
                                              const PELORIX_OBJECT_ID* object);
/* Takes the object identifier alone; the device part has its own writer,
   PelorixCopyDevObjReferenceDevice. */
PLX_EXPORT BOOLEAN PelorixCopyDevObjReferenceObjID(PELORIX_DEV_OBJ_REFERENCE* rec,
                                                   const PELORIX_OBJECT_ID* object);
/* The identifier is copied into the record, so this pointer leads into rec itself: a write through
   it changes the record, and it is good only as long as rec is. That is why rec is not const here. */
PLX_EXPORT PELORIX_OBJECT_ID* PelorixGetDevObjReferenceObjIDPtr(PELORIX_DEV_OBJ_REFERENCE* rec);
/* The initialiser has no device argument, so a reference may name an object without a device. Ask
   this before using the result of PelorixGetDevObjReferenceDevPtr. */
PLX_EXPORT BOOLEAN PelorixIsDevObjReferenceDevPresent(const PELORIX_DEV_OBJ_REFERENCE* rec);
PLX_EXPORT PELORIX_OBJECT_ID* PelorixGetDevObjReferenceDevPtr(PELORIX_DEV_OBJ_REFERENCE* rec);
/* The second step for a reference into another device: initialise with the object first, then add
   the device here. */
PLX_EXPORT BOOLEAN PelorixCopyDevObjReferenceDevice(PELORIX_DEV_OBJ_REFERENCE* rec,
                                                    const PELORIX_OBJECT_ID* device);
PLX_EXPORT BOOLEAN PelorixCopyDevObjReference(PELORIX_DEV_OBJ_REFERENCE* dst,
                                              const PELORIX_DEV_OBJ_REFERENCE* src);

/* PELORIX_ADDRESS_BINDING */
PLX_EXPORT BOOLEAN PelorixInitAddressBinding(PELORIX_ADDRESS_BINDING* rec,
                                             const PELORIX_OBJECT_ID* device,
                                             const PELORIX_ADDRESS* address);
/* Together with PelorixSetAdrBindingAddress this replaces one half of a binding, for instance when
   a known device answers from a new address. */
PLX_EXPORT BOOLEAN PelorixSetAdrBindingObjectID(PELORIX_ADDRESS_BINDING* rec,
                                                const PELORIX_OBJECT_ID* device);
PLX_EXPORT BOOLEAN PelorixSetAdrBindingAddress(PELORIX_ADDRESS_BINDING* rec,
                                               const PELORIX_ADDRESS* address);
PLX_EXPORT PELORIX_OBJECT_ID* PelorixGetAdrBindingObjectIDPtr(PELORIX_ADDRESS_BINDING* rec);
/* Leads into the record, so the address can be changed in place without building a second
   PELORIX_ADDRESS. */
PLX_EXPORT PELORIX_ADDRESS* PelorixGetAdrBindingAddressPtr(PELORIX_ADDRESS_BINDING* rec);
PLX_EXPORT BOOLEAN PelorixCopyAddressBinding(PELORIX_ADDRESS_BINDING* dst,
                                             const PELORIX_ADDRESS_BINDING* src);

/* PELORIX_DEV_OBJ_PROP_VALUE: the value descriptor is cloned. */
PLX_EXPORT BOOLEAN PelorixInitDevObjPropValue(PELORIX_DEV_OBJ_PROP_VALUE* rec,
                                              const PELORIX_OBJECT_ID* device,
                                              const PELORIX_OBJECT_ID* object, DWORD property,
                                              const PELORIX_PROPERTY_CONTENTS* value);
/* Source and record are separate after this call: the identifier is copied, so the caller may
   reuse its own. */
PLX_EXPORT BOOLEAN PelorixCopyDevObjPropValueDevID(PELORIX_DEV_OBJ_PROP_VALUE* rec,
                                                   const PELORIX_OBJECT_ID* device);
PLX_EXPORT BOOLEAN PelorixCopyDevObjPropValueObjID(PELORIX_DEV_OBJ_PROP_VALUE* rec,
                                                   const PELORIX_OBJECT_ID* object);
PLX_EXPORT BOOLEAN PelorixSetDevObjPropValuePropID(PELORIX_DEV_OBJ_PROP_VALUE* rec, DWORD property);
/* The initialiser takes no array index, so a value that belongs to one array element needs this
   call after PelorixInitDevObjPropValue. */
PLX_EXPORT BOOLEAN PelorixSetDevObjPropValueIndex(PELORIX_DEV_OBJ_PROP_VALUE* rec, int32_t index);
/* Clone means that the descriptor is copied while the data it refers to is shared, as the library
   allocates nothing. The caller's data must outlive rec and must not be changed while rec is in
   use. */
PLX_EXPORT BOOLEAN PelorixCloneDevObjPropValueValue(PELORIX_DEV_OBJ_PROP_VALUE* rec,
                                                    const PELORIX_PROPERTY_CONTENTS* value);
PLX_EXPORT PELORIX_OBJECT_ID* PelorixGetDevObjPropValueDevPtr(PELORIX_DEV_OBJ_PROP_VALUE* rec);
PLX_EXPORT PELORIX_OBJECT_ID* PelorixGetDevObjPropValueObjPtr(PELORIX_DEV_OBJ_PROP_VALUE* rec);
/* Gives the record's own descriptor; the data behind it still belongs to whoever supplied the
   value. */
PLX_EXPORT PELORIX_PROPERTY_CONTENTS*
PelorixGetDevObjPropValueValuePtr(PELORIX_DEV_OBJ_PROP_VALUE* rec);
/* The note beside a reader is its result for a NULL record. Here it is 0, whereas
   PelorixGetActionCommandPropID gives -1, so the two need different tests. */
PLX_EXPORT DWORD PelorixGetDevObjPropValuePropID(const PELORIX_DEV_OBJ_PROP_VALUE* rec);  /* 0 */
PLX_EXPORT int32_t PelorixGetDevObjPropValueIndex(const PELORIX_DEV_OBJ_PROP_VALUE* rec); /* 0 */
/* Afterwards both records refer to the same value data. Releasing it for one of them invalidates
   the other. */
PLX_EXPORT BOOLEAN PelorixCloneDevObjPropValue(PELORIX_DEV_OBJ_PROP_VALUE* dst,
                                               const PELORIX_DEV_OBJ_PROP_VALUE* src);

/* PELORIX_PRESCALE */
PLX_EXPORT BOOLEAN PelorixInitPrescale(PELORIX_PRESCALE* rec, DWORD multiplier, DWORD moduloDivide);
PLX_EXPORT BOOLEAN PelorixSetPrescaleMultiplier(PELORIX_PRESCALE* rec, DWORD multiplier);
/* As a DWORD the -1 is 0xFFFFFFFF. Compare with (DWORD)-1; a test for less than zero cannot
   succeed. */
PLX_EXPORT DWORD PelorixGetPrescaleMultiplier(const PELORIX_PRESCALE* rec); /* -1 */
PLX_EXPORT BOOLEAN PelorixSetPrescaleModuloDivide(PELORIX_PRESCALE* rec, DWORD moduloDivide);
PLX_EXPORT DWORD PelorixGetPrescaleModuloDivide(const PELORIX_PRESCALE* rec); /* -1 */
PLX_EXPORT BOOLEAN PelorixCopyPrescale(PELORIX_PRESCALE* dst, const PELORIX_PRESCALE* src);

/* PELORIX_SCALE: both readers read whatever Type says. */
PLX_EXPORT BOOLEAN PelorixInitScaleReal(PELORIX_SCALE* rec, double scale);
/* The scale record has two forms, and the initialiser used decides which one it holds. No separate
   setter exists, so switching form means initialising again. */
PLX_EXPORT BOOLEAN PelorixInitScaleInt(PELORIX_SCALE* rec, int32_t scale);
/* Call this before either scale reader, because they do not check the form themselves: reading an
   integer scale as a double gives a meaningless number without any error. */
PLX_EXPORT DWORD PelorixGetScaleType(const PELORIX_SCALE* rec);           /* -1 */
PLX_EXPORT double PelorixGetScaleFloatScale(const PELORIX_SCALE* rec);    /* 0.0 */
/* A stored scale can itself be -1, so this result alone does not prove that rec was NULL. */
PLX_EXPORT int32_t PelorixGetScaleIntegerScale(const PELORIX_SCALE* rec); /* -1 */
PLX_EXPORT BOOLEAN PelorixCopyScale(PELORIX_SCALE* dst, const PELORIX_SCALE* src);

/* PELORIX_ACCUMULATOR_RECORD */
PLX_EXPORT BOOLEAN PelorixInitAccumulatorRecord(PELORIX_ACCUMULATOR_RECORD* rec,
                                                const PELORIX_DATE_TIME* timestamp,
                                                DWORD presentValue, DWORD accumulatedValue,
                                                DWORD status);
/* Copies the date and time into rec, so later changes to the caller's timestamp have no effect on
   the record. */
PLX_EXPORT BOOLEAN PelorixCopyAccRecTimestamp(PELORIX_ACCUMULATOR_RECORD* rec,
                                              const PELORIX_DATE_TIME* timestamp);
PLX_EXPORT PELORIX_DATE_TIME* PelorixGetAccRecTimestampPtr(PELORIX_ACCUMULATOR_RECORD* rec);
PLX_EXPORT BOOLEAN PelorixSetAccRecPresentValue(PELORIX_ACCUMULATOR_RECORD* rec, DWORD value);
/* A present value of 0xFFFFFFFF looks the same as the NULL result; check rec beforehand if the
   full range can occur. */
PLX_EXPORT DWORD PelorixGetAccRecPresentValue(const PELORIX_ACCUMULATOR_RECORD* rec); /* -1 */
PLX_EXPORT BOOLEAN PelorixSetAccRecAccumulatedValue(PELORIX_ACCUMULATOR_RECORD* rec, DWORD value);
PLX_EXPORT DWORD PelorixGetAccRecAccumulatedValue(const PELORIX_ACCUMULATOR_RECORD* rec); /* -1 */
PLX_EXPORT BOOLEAN PelorixSetAccRecAccumulatorStatus(PELORIX_ACCUMULATOR_RECORD* rec, DWORD status);
/* Differs from the two value readers above, which give -1. A result of 0 may just as well be a
   stored status. */
PLX_EXPORT DWORD PelorixGetAccRecAccumulatorStatus(const PELORIX_ACCUMULATOR_RECORD* rec); /* 0 */
PLX_EXPORT BOOLEAN PelorixCopyAccumulatorRecord(PELORIX_ACCUMULATOR_RECORD* dst,
                                                const PELORIX_ACCUMULATOR_RECORD* src);

/* PELORIX_CLIENT_COV: the default increment keeps the stored double. */
PLX_EXPORT BOOLEAN PelorixInitClientCOVToReal(PELORIX_CLIENT_COV* rec, double increment);
/* An increment of 2.5 set earlier is still in the record after this call. It is the type that
   marks the default, so do not judge by the number. */
PLX_EXPORT BOOLEAN PelorixInitClientCOVToNull(PELORIX_CLIENT_COV* rec);
/* 0 is also a type for which PelorixGetClientCOVIncValue returns the stored double, so it does not
   single out a NULL record. */
PLX_EXPORT DWORD PelorixGetClientCOVType(const PELORIX_CLIENT_COV* rec); /* 0 */
/* The stored double when Type is 0x40 or 0, else 0.0. */
PLX_EXPORT double PelorixGetClientCOVIncValue(const PELORIX_CLIENT_COV* rec); /* 0.0 */
PLX_EXPORT BOOLEAN PelorixCopyClientCOV(PELORIX_CLIENT_COV* dst, const PELORIX_CLIENT_COV* src);

/* PELORIX_RAW_ASN1: the octets are the caller's and are shared. */
PLX_EXPORT BOOLEAN PelorixInitRawASN1(PELORIX_RAW_ASN1* rec, BYTE* data, DWORD length);
/* 0 for a NULL record lets a loop over the octets end before it touches the data pointer. */
PLX_EXPORT DWORD PelorixGetRawASN1DataLength(const PELORIX_RAW_ASN1* rec); /* 0 */
/* Returns the caller's own buffer, writable even through a const record, since the const covers
   the record and not the octets. */
PLX_EXPORT BYTE* PelorixGetRawASN1DataPtr(const PELORIX_RAW_ASN1* rec);
/* Copies pointer and length, not the octets. Both records then see any later change of the buffer,
   which must outlive the two of them. */
PLX_EXPORT BOOLEAN PelorixCloneRawASN1(PELORIX_RAW_ASN1* dst, const PELORIX_RAW_ASN1* src);

/* PELORIX_OBJECT_SPECIFIER */
PLX_EXPORT BOOLEAN PelorixInitObjectSpecType(PELORIX_OBJECT_SPECIFIER* rec, DWORD objectType);
PLX_EXPORT BOOLEAN PelorixInitObjectSpecID(PELORIX_OBJECT_SPECIFIER* rec,
                                           const PELORIX_OBJECT_ID* object);
/* Tells which of the two initialisers' forms the record has. Do not confuse it with
   PelorixGetObjectSpecObjType, which is about the object type itself. */
PLX_EXPORT DWORD PelorixGetObjectSpecType(const PELORIX_OBJECT_SPECIFIER* rec);    /* -1 */
PLX_EXPORT DWORD PelorixGetObjectSpecObjType(const PELORIX_OBJECT_SPECIFIER* rec); /* -1 */
/* Meaningful for a record set up with PelorixInitObjectSpecID; find out the form with
   PelorixGetObjectSpecType first. */
PLX_EXPORT PELORIX_OBJECT_ID* PelorixGetObjectSpecObjIDPtr(PELORIX_OBJECT_SPECIFIER* rec);
PLX_EXPORT BOOLEAN PelorixCopyObjectSpec(PELORIX_OBJECT_SPECIFIER* dst,
                                         const PELORIX_OBJECT_SPECIFIER* src);

/* PELORIX_ACTION_COMMAND: the initialiser stops at the first part it cannot
 * copy; the parts written before stay written. */
PLX_EXPORT BOOLEAN PelorixInitActionCommand(PELORIX_ACTION_COMMAND* rec,
                                            const PELORIX_OBJECT_ID* object, DWORD property,
                                            const PELORIX_PROPERTY_CONTENTS* value);
/* The device is optional and not an argument of the initialiser; PelorixCopyActionCommandDeviceID
   supplies it and PelorixRemoveActionCommandDeviceID takes it away. */
PLX_EXPORT BOOLEAN PelorixIsActionCommandDeviceIDPresent(const PELORIX_ACTION_COMMAND* rec);
PLX_EXPORT PELORIX_OBJECT_ID* PelorixGetActionCommandDeviceIDPtr(PELORIX_ACTION_COMMAND* rec);
PLX_EXPORT BOOLEAN PelorixCopyActionCommandDeviceID(PELORIX_ACTION_COMMAND* rec,
                                                    const PELORIX_OBJECT_ID* device);
PLX_EXPORT BOOLEAN PelorixRemoveActionCommandDeviceID(PELORIX_ACTION_COMMAND* rec);
PLX_EXPORT PELORIX_OBJECT_ID* PelorixGetActionCommandObjectIDPtr(PELORIX_ACTION_COMMAND* rec);
PLX_EXPORT BOOLEAN PelorixCopyActionCommandObjectID(PELORIX_ACTION_COMMAND* rec,
                                                    const PELORIX_OBJECT_ID* object);
PLX_EXPORT BOOLEAN PelorixSetActionCommandPropID(PELORIX_ACTION_COMMAND* rec, DWORD property);
PLX_EXPORT DWORD PelorixGetActionCommandPropID(const PELORIX_ACTION_COMMAND* rec); /* -1 */
/* Index, priority, delay and the two flags are missing from the initialiser's arguments, so a
   caller that needs particular values sets them after it. */
PLX_EXPORT BOOLEAN PelorixSetActionCommandIndex(PELORIX_ACTION_COMMAND* rec, int32_t index);
PLX_EXPORT int32_t PelorixGetActionCommandIndex(const PELORIX_ACTION_COMMAND* rec); /* 0 */
/* Shares the value's data as PelorixCloneDevObjPropValueValue does, so that data has to live as
   long as the command. */
PLX_EXPORT BOOLEAN PelorixCloneActionCommandValue(PELORIX_ACTION_COMMAND* rec,
                                                  const PELORIX_PROPERTY_CONTENTS* value);
PLX_EXPORT PELORIX_PROPERTY_CONTENTS* PelorixGetActionCommandValuePtr(PELORIX_ACTION_COMMAND* rec);
PLX_EXPORT BOOLEAN PelorixSetActionCommandPriority(PELORIX_ACTION_COMMAND* rec, int32_t priority);
PLX_EXPORT int32_t PelorixGetActionCommandPriority(const PELORIX_ACTION_COMMAND* rec); /* -1 */
/* The way to tell a delay of 0 from no delay, because PelorixGetActionCommandDelay gives 0 for
   both and for a NULL record too. */
PLX_EXPORT BOOLEAN PelorixIsActionCommandDelayPresent(const PELORIX_ACTION_COMMAND* rec);
PLX_EXPORT BOOLEAN PelorixSetActionCommandDelay(PELORIX_ACTION_COMMAND* rec, DWORD delay);
PLX_EXPORT DWORD PelorixGetActionCommandDelay(const PELORIX_ACTION_COMMAND* rec); /* 0, absent 0 */
/* Not the same as setting the delay to 0, which leaves a delay of zero in the command. */
PLX_EXPORT BOOLEAN PelorixRemoveActionCommandDelay(PELORIX_ACTION_COMMAND* rec);
PLX_EXPORT BYTE PelorixGetActionCommandQuitFlag(const PELORIX_ACTION_COMMAND* rec); /* 0 */
PLX_EXPORT BOOLEAN PelorixSetActionCommandQuitFlag(PELORIX_ACTION_COMMAND* rec, BYTE flag);
PLX_EXPORT BYTE PelorixGetActionCommandWriteFlag(const PELORIX_ACTION_COMMAND* rec); /* 0 */
PLX_EXPORT BOOLEAN PelorixSetActionCommandWriteFlag(PELORIX_ACTION_COMMAND* rec, BYTE flag);
/* The two commands share the data behind their values; the identifiers and plain fields are
   separate. */
PLX_EXPORT BOOLEAN PelorixCloneActionCommand(PELORIX_ACTION_COMMAND* dst,
                                             const PELORIX_ACTION_COMMAND* src);

/* PELORIX_ACTION_LIST: the command array is the caller's and is shared. */
PLX_EXPORT BOOLEAN PelorixInitActionList(PELORIX_ACTION_LIST* rec, PELORIX_ACTION_COMMAND* commands,
                                         WORD count);
/* The list holds just a pointer to the caller's commands, so a change through the result shows in
   every list cloned from this one. */
PLX_EXPORT PELORIX_ACTION_COMMAND* PelorixGetActionListCommandPtr(const PELORIX_ACTION_LIST* rec,
                                                                  WORD index);
/* Count and index are WORDs, so a list holds at most 65535 commands. The 0 for a NULL list makes
   an index loop run no times. */
PLX_EXPORT WORD PelorixGetActionListCommandCount(const PELORIX_ACTION_LIST* rec); /* 0 */
PLX_EXPORT BOOLEAN PelorixCloneActionList(PELORIX_ACTION_LIST* dst, const PELORIX_ACTION_LIST* src);

PLX_END_C

#endif
