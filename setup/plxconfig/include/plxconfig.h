/* libplxconfig.so: the configuration of the stack's port table. Its control
 * entry lets a host (an installer, a settings tool) embed the port-table
 * page, save or reload the table and restart the stack.
 *
 * The library starts on the first call: it writes "PLXCONFIG: Hosting
 * platform is Linux." to standard error and loads the port table from the
 * configuration store; when the table cannot be loaded (a negative
 * Num_Entries) every call fails from then on. All calls come from the
 * calling process's GUI thread. */
#ifndef PLXCONFIG_H
#define PLXCONFIG_H

#include "plxtypes.h"

PLX_BEGIN_C

/* Called on the caller's thread with the remembered port-table page (a
 * QWidget*, or NULL) and 1 when the page changed the table, 0 after a save or
 * a reload. */
typedef void (*PLXCONFIG_CHANGED)(void* page, int32_t changed);

enum {
    /* argument: QWidget** holding the parent; receives the new port-table
     * page, which becomes the remembered page. */
    PLXCONFIG_CREATE_PAGE = 0,
    /* argument: void** that receives the dialogs that drive the page. */
    PLXCONFIG_PAGE_HANDLER = 1,
    /* argument: the PLXCONFIG_CHANGED function itself (NULL: none). */
    PLXCONFIG_SET_CALLBACK = 2,
    /* Runs the OK check of the table on the remembered page. */
    PLXCONFIG_CHECK = 3,
    /* Saves the table, then calls the callback with 0; 0 when the save
     * failed (the store then holds the previous table). */
    PLXCONFIG_SAVE = 4,
    /* Loads the table again from the store, then calls the callback with 0. */
    PLXCONFIG_RELOAD = 5,
    /* Restarts the service pelorix; with a NULL argument the user is asked
     * first. */
    PLXCONFIG_RESTART = 6
};

/* 1 for success, 0 for failure and for a code above PLXCONFIG_RESTART. */
PLX_EXPORT int32_t PelorixPropertiesIoctl(uint32_t code, void* argument);

PLX_END_C

#endif
