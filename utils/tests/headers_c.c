/* The public headers compile as C: the record sizes a C caller sees. */
#include "plxtools.h"

size_t headers_c_port_entry_size(void) {
    return sizeof(NL_PORT_ENTRY);
}
size_t headers_c_bdt_entry_size(void) {
    return sizeof(BDT_ENTRY);
}
size_t headers_c_timer_size(void) {
    return sizeof(UTIL_TIMER);
}
size_t headers_c_pool_and_list_size(void) {
    return sizeof(UTIL_POOL_AND_LIST);
}
size_t headers_c_prty_item_size(void) {
    return sizeof(UTIL_PRTY_ITEM);
}
size_t headers_c_reader_size(void) {
    return sizeof(IO_READER);
}
