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

/* Makes the port-table page in embedded mode (without OK and Cancel) as a
 * child of parent (a QWidget*) and returns it (a QWidget*); the page becomes
 * the remembered page. Called on the GUI thread. */
typedef void* (*PLXCONFIG_CREATE_PAGE_FN)(void* parent);

enum {
    /* There are no dialog templates: always 0. */
    PLXCONFIG_TEMPLATE = 0,
    /* argument: PLXCONFIG_CREATE_PAGE_FN* that receives the function that
     * makes the page. */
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

/* Runs the port-table dialog modally with its own OK and Cancel, creating
 * the Qt application object when the process has none. closed_with_ok
 * receives "1" after OK (the table was saved) and "0" otherwise; the text
 * belongs to the library. The first two arguments are not used. 0 when the
 * library could not start. */
PLX_EXPORT int32_t DisplayPropertiesDlg(void* unused1, void* unused2, const char** closed_with_ok);

/* The same dialog for a launcher that passes a window, an instance, a
 * command line and a show command, none of which is used here. */
PLX_EXPORT void PelorixPropertiesThroughRunDll32(void* window, void* instance,
                                                 const char* command_line, int32_t show);

PLX_END_C

#endif
