# Fails when the dynamic symbols a library defines differ from its checked-in
# list (one "TYPE NAME" line per symbol, as nm prints them, sorted by name).
# Run with -DNM=<nm> -DLIBRARY=<shared library> -DEXPECTED=<list>.
execute_process(COMMAND ${NM} -D --defined-only ${LIBRARY}
                OUTPUT_VARIABLE listing RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${NM} failed on ${LIBRARY}: ${status}")
endif()
string(REPLACE "\n" ";" lines "${listing}")
set(actual "")
foreach(line IN LISTS lines)
    if(line MATCHES "^[0-9a-f]* *([A-Za-z]) (.+)$")
        list(APPEND actual "${CMAKE_MATCH_1} ${CMAKE_MATCH_2}")
    endif()
endforeach()
file(STRINGS ${EXPECTED} expected)

set(missing ${expected})
list(REMOVE_ITEM missing ${actual})
set(extra ${actual})
list(REMOVE_ITEM extra ${expected})
if(missing OR extra)
    string(REPLACE ";" "\n  " missing "${missing}")
    string(REPLACE ";" "\n  " extra "${extra}")
    message(FATAL_ERROR "${LIBRARY} differs from ${EXPECTED}\n"
                        "listed but not exported:\n  ${missing}\n"
                        "exported but not listed:\n  ${extra}")
endif()
list(LENGTH actual count)
message(STATUS "${LIBRARY}: the ${count} listed symbols, no more")
