/* A generated template compiled as C before the library's own header: the
 * header must find the records defined and add only what is its own. */
#include "third_device.c"

#include "plxtemplate.h"

const size_t GeneratedFirstSizes[3] = {sizeof(TEMPLATE_PROPERTY), sizeof(TEMPLATE_OBJECT),
                                       sizeof(TEMPLATE_DEVICE)};
TEMPLATE_DEVICE* const GeneratedFirstDevice = &ThirdDevice;
