// The state of the transaction layer, owned by the protocol worker.
#include "tsml_layer.h"

TSML_LAYER g_tsml;
