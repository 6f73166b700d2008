// Initialisers of references, bindings, prescale, accumulator records and
// action commands, and the client COV increment reader.
#include "plxaccess.h"

extern "C" {

PLX_EXPORT BOOLEAN PelorixInitDevObjReference(PELORIX_DEV_OBJ_REFERENCE* rec,
                                              const PELORIX_OBJECT_ID* object) {
    if (!PelorixCopyDevObjReferenceObjID(rec, object))
        return FALSE;
    rec->DevPresent = 0;
    return TRUE;
}

// A binding whose address cannot be copied keeps the identifier it took.
PLX_EXPORT BOOLEAN PelorixInitAddressBinding(PELORIX_ADDRESS_BINDING* rec,
                                             const PELORIX_OBJECT_ID* device,
                                             const PELORIX_ADDRESS* address) {
    if (!PelorixSetAdrBindingObjectID(rec, device))
        return FALSE;
    return PelorixSetAdrBindingAddress(rec, address);
}

PLX_EXPORT BOOLEAN PelorixInitDevObjPropValue(PELORIX_DEV_OBJ_PROP_VALUE* rec,
                                              const PELORIX_OBJECT_ID* device,
                                              const PELORIX_OBJECT_ID* object, DWORD property,
                                              const PELORIX_PROPERTY_CONTENTS* value) {
    if (rec == nullptr || device == nullptr || object == nullptr || value == nullptr)
        return FALSE;
    rec->Dev = *device;
    rec->Obj = *object;
    rec->PropID = property;
    rec->Index = -1;
    rec->Value = *value;
    return TRUE;
}

PLX_EXPORT BOOLEAN PelorixInitPrescale(PELORIX_PRESCALE* rec, DWORD multiplier,
                                       DWORD moduloDivide) {
    if (rec == nullptr)
        return FALSE;
    rec->Multiplier = multiplier;
    rec->ModuloDivide = moduloDivide;
    return TRUE;
}

PLX_EXPORT BOOLEAN PelorixInitAccumulatorRecord(PELORIX_ACCUMULATOR_RECORD* rec,
                                                const PELORIX_DATE_TIME* timestamp,
                                                DWORD presentValue, DWORD accumulatedValue,
                                                DWORD status) {
    if (!PelorixCopyAccRecTimestamp(rec, timestamp))
        return FALSE;
    rec->PresentValue = presentValue;
    rec->AccumulatedValue = accumulatedValue;
    rec->AccumulatorStatus = status;
    return TRUE;
}

// The default increment (Type 0) keeps whatever double was stored before.
PLX_EXPORT double PelorixGetClientCOVIncValue(const PELORIX_CLIENT_COV* rec) {
    if (rec == nullptr ||
        (rec->Type != PELORIX_CLIENT_COV_REAL && rec->Type != PELORIX_CLIENT_COV_DEFAULT))
        return 0.0;
    return rec->IncValue;
}

// The parts are written in order and the first that cannot be copied ends
// the work; callers rely on the parts before it staying written.
PLX_EXPORT BOOLEAN PelorixInitActionCommand(PELORIX_ACTION_COMMAND* rec,
                                            const PELORIX_OBJECT_ID* object, DWORD property,
                                            const PELORIX_PROPERTY_CONTENTS* value) {
    if (!PelorixCopyActionCommandObjectID(rec, object))
        return FALSE;
    rec->PropID = property;
    rec->Index = -1;
    if (!PelorixCloneActionCommandValue(rec, value))
        return FALSE;
    rec->Priority = -1;
    rec->QuitFlag = 0;
    rec->WriteFlag = 0;
    rec->Mask = 0;
    return TRUE;
}

} // extern "C"
