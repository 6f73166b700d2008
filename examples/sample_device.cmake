# The device descriptions of the samples: the hand-written objects of
# sample_device.tpi.in (the sample server) and gateway_device.tpi.in (each
# virtual device of the gateway sample), followed by runs of alike objects
# written here, and the device's object-list naming every object.

# Object counts of the repeated runs, by object type.
set(SAMPLE_ANALOG_INPUTS 100)
set(SAMPLE_ANALOG_VALUES 60)
set(SAMPLE_BINARY_INPUTS 60)
set(SAMPLE_BINARY_VALUES 40)
set(SAMPLE_MULTISTATE_VALUES 37)

# sample_object(<out> <type> <instance> <name> <lines>...): one object of the
# description, its properties after the three every object starts with.
function(sample_object out type instance name)
    set(text "  {\n    object-identifier: (${type}, ${instance})\n")
    string(APPEND text "    object-name: \"${name}\"\n    object-type: ${type}\n")
    foreach(line IN LISTS ARGN)
        string(APPEND text "    ${line}\n")
    endforeach()
    string(APPEND text "  }")
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

# sample_run(<type> <count> <name prefix> <lines>...): appends a run of
# objects numbered from 1 to the description and to the object-list.
macro(sample_run type count prefix)
    foreach(i RANGE 1 ${count})
        sample_object(object ${type} ${i} "${prefix} ${i}" ${ARGN})
        list(APPEND SAMPLE_OBJECT_TEXTS "${object}")
        list(APPEND SAMPLE_IDS "(${type},${i})")
    endforeach()
endmacro()

# sample_object_list(<out>): the identifiers of SAMPLE_IDS as the lines of
# an object-list, eight identifiers a line to keep each line short.
function(sample_object_list out)
    set(lines "")
    set(line "")
    set(n 0)
    foreach(id IN LISTS SAMPLE_IDS)
        if(n GREATER 0)
            string(APPEND line ",")
        endif()
        math(EXPR column "${n} % 8")
        if(n GREATER 0 AND column EQUAL 0)
            list(APPEND lines "${line}")
            set(line "")
        endif()
        string(APPEND line "${id}")
        math(EXPR n "${n} + 1")
    endforeach()
    list(APPEND lines "${line}")
    list(TRANSFORM lines PREPEND "      ")
    list(JOIN lines "\n" text)
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

# sample_description(<input> <output>): the description of <input> with the
# object-list and the runs of objects gathered in SAMPLE_IDS and
# SAMPLE_OBJECT_TEXTS.
macro(sample_description input output)
    sample_object_list(SAMPLE_OBJECT_LIST)
    list(JOIN SAMPLE_OBJECT_TEXTS ",\n" SAMPLE_OBJECTS)
    configure_file(${input} ${output} @ONLY)
endmacro()

set(SAMPLE_POINT_FLAGS "status-flags: (F,F,F,F)" "event-state: normal" "out-of-service: F")

# sample_device_description(<output>): writes the whole description.
function(sample_device_description output)
    set(SAMPLE_IDS "(device,1234)" "(analog-output,1)" "(binary-output,1)")
    set(SAMPLE_OBJECT_TEXTS "")
    set(flags ${SAMPLE_POINT_FLAGS})
    sample_run(analog-input ${SAMPLE_ANALOG_INPUTS} "Zone temperature"
        "present-value: 21.0" ${flags} "units: degrees-celsius")
    sample_run(analog-value ${SAMPLE_ANALOG_VALUES} "Zone setpoint"
        "present-value: 21.0 W" ${flags} "units: degrees-celsius")
    sample_run(binary-input ${SAMPLE_BINARY_INPUTS} "Window contact"
        "present-value: inactive" ${flags} "polarity: normal")
    sample_run(binary-value ${SAMPLE_BINARY_VALUES} "Occupancy override"
        "present-value: inactive W" ${flags})
    sample_run(multistate-value ${SAMPLE_MULTISTATE_VALUES} "Zone mode"
        "present-value: 1 W" ${flags} "number-of-states: 3"
        "state-text: {\"Off\", \"Comfort\", \"Economy\"}")
    sample_description(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/sample_device.tpi.in ${output})
endfunction()

# gateway_device_description(<output>): the room controller every virtual
# device of the gateway sample is made from: the device and 27 points.
function(gateway_device_description output)
    set(SAMPLE_IDS "(device,1)")
    set(SAMPLE_OBJECT_TEXTS "")
    set(flags ${SAMPLE_POINT_FLAGS})
    sample_run(analog-input 10 "Room temperature"
        "present-value: 21.0" ${flags} "units: degrees-celsius")
    sample_run(analog-value 8 "Room setpoint"
        "present-value: 21.0 W" ${flags} "units: degrees-celsius")
    sample_run(binary-input 5 "Presence"
        "present-value: inactive" ${flags} "polarity: normal")
    sample_run(binary-value 4 "Comfort request"
        "present-value: inactive W" ${flags})
    sample_description(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/gateway_device.tpi.in ${output})
endfunction()
