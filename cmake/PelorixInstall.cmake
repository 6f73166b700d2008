# `make install`: the service, plxreg, the stack's libraries and their public
# headers, the systemd unit, the sysusers.d entry of its user and group, and
# the configuration store in /etc/pelorix with the default port table of a
# new installation (the package's scripts and that table go to
# /usr/share/pelorix, from setup/plxnotify). DESTDIR is honoured; only an
# install to the running system (DESTDIR empty) creates the user and group
# and hands the configuration to the group.

set(PLX_CONFIG_DIR ${CMAKE_INSTALL_FULL_SYSCONFDIR}/pelorix)
set(PLX_UNIT_DIR ${CMAKE_INSTALL_PREFIX}/lib/systemd/system)
set(PLX_SYSUSERS_DIR ${CMAKE_INSTALL_PREFIX}/lib/sysusers.d)

if(TARGET pelorix)
    install(TARGETS pelorix RUNTIME DESTINATION ${CMAKE_INSTALL_SBINDIR})
endif()
if(TARGET plxreg)
    install(TARGETS plxreg RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
if(TARGET plxconfig_program)
    install(TARGETS plxconfig_program RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

# The libraries applications link, each with the headers of its include/.
set(PLX_INSTALLED_LIBRARIES
    osa:plxsystem utils:plxtools parser:plxparser access:plxaccess apil_all:plxcommon
    ioctl:plxcontrol apil_srv:plxserver apil_cli:plxclient apil_gtw:plxgateway
    setup/plxconfig:plxconfig)
foreach(entry IN LISTS PLX_INSTALLED_LIBRARIES)
    string(REPLACE ":" ";" entry ${entry})
    list(GET entry 0 folder)
    list(GET entry 1 library)
    if(NOT TARGET ${library})
        continue()
    endif()
    install(TARGETS ${library} LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
            PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
    if(EXISTS ${CMAKE_SOURCE_DIR}/${folder}/include)
        install(DIRECTORY ${CMAKE_SOURCE_DIR}/${folder}/include/
                DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/pelorix)
    endif()
endforeach()
# The public headers of the API core, which the three API libraries carry.
install(DIRECTORY ${CMAKE_SOURCE_DIR}/apil_core/include/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/pelorix)
# The pipe-link records the link library's header includes.
install(DIRECTORY ${CMAKE_SOURCE_DIR}/tsml/include/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/pelorix)
# The network layer's request codes, which the management request codes
# include.
install(FILES ${CMAKE_SOURCE_DIR}/tsml/network/include/nl_ioctl_codes.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/pelorix)

# The unit names the service where this install puts it.
file(READ ${CMAKE_SOURCE_DIR}/platform/service/pelorix.service plx_unit)
string(REGEX REPLACE "\nExecStart=[^\n]*" "\nExecStart=${CMAKE_INSTALL_FULL_SBINDIR}/pelorix"
       plx_unit "${plx_unit}")
file(WRITE ${CMAKE_BINARY_DIR}/install/pelorix.service "${plx_unit}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${CMAKE_SOURCE_DIR}/platform/service/pelorix.service)
install(FILES ${CMAKE_BINARY_DIR}/install/pelorix.service DESTINATION ${PLX_UNIT_DIR})
install(FILES ${CMAKE_SOURCE_DIR}/platform/service/pelorix.sysusers
        DESTINATION ${PLX_SYSUSERS_DIR} RENAME pelorix.conf)

# The configuration folder and store: readable by the group pelorix only (the
# store may hold passwords), and an existing store is never replaced.
set(PLX_STORE_SOURCE ${CMAKE_SOURCE_DIR}/setup/plxnotify/pelorix.reg)
configure_file(${CMAKE_SOURCE_DIR}/cmake/install_config.cmake.in
               ${CMAKE_BINARY_DIR}/install/install_config.cmake @ONLY)
install(SCRIPT ${CMAKE_BINARY_DIR}/install/install_config.cmake)
