# Installation and Debian packages (./quiv package writes them to build/packages): one package
# per program and quiv-common for what they share. The programs' own CMakeLists install their
# targets into their components (desk, console, engine); this file adds the shared files, the
# desktop entries and icons, the documents every package carries, and the package descriptions.

include(GNUInstallDirs)

set(QUIV_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)
set(QUIV_PACKAGE_MAINTAINER "quiv developers <quiv@foodbank.example.org>"
    CACHE STRING "Maintainer of the Debian packages")
set(QUIV_SHARE_DIR ${CMAKE_INSTALL_DATADIR}/quiv)

# The shared files, from where the build puts them beside the programs. Installed programs find
# them through the XDG data folders (platform/settings/Paths).
install(DIRECTORY $<TARGET_FILE_DIR:quivdesk>/reports/ DESTINATION ${QUIV_SHARE_DIR}/reports
        COMPONENT common FILES_MATCHING PATTERN "*.rpt")
install(DIRECTORY $<TARGET_FILE_DIR:quivconsole>/querytool/ DESTINATION ${QUIV_SHARE_DIR}/querytool
        COMPONENT common FILES_MATCHING PATTERN "*.csv")
install(DIRECTORY $<TARGET_FILE_DIR:quivconsole>/help/ DESTINATION ${QUIV_SHARE_DIR}/help
        COMPONENT common)
install(FILES $<TARGET_FILE_DIR:quivconsole>/FADonorIDs.txt
              $<TARGET_FILE_DIR:quivconsole>/FADonorChanges.txt
        DESTINATION ${QUIV_SHARE_DIR} COMPONENT common)

# Desktop entries and icons of the two window programs.
foreach(program IN ITEMS desk console)
  install(FILES ${QUIV_PACKAGING_DIR}/quiv${program}.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT ${program})
  install(FILES ${QUIV_PACKAGING_DIR}/icons/quiv${program}.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT ${program})
endforeach()

# The engine's D-Bus activation file and systemd user unit, as `quivengine --register` writes
# them, naming the installed program, in the system's folders for them.
set(QUIV_PACKAGES common desk console)
if(TARGET quivengine)
  list(APPEND QUIV_PACKAGES engine)
  install(CODE "set(QUIV_ENGINE_PROGRAM \"$<TARGET_FILE:quivengine>\")
                set(QUIV_ENGINE_STAGE \"${CMAKE_BINARY_DIR}/packaging/engine\")"
          COMPONENT engine)
  install(SCRIPT ${PROJECT_SOURCE_DIR}/cmake/EngineUnits.cmake COMPONENT engine)
endif()

# Every package carries its copyright file and changelog (Debian policy).
string(TIMESTAMP QUIV_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
file(WRITE ${CMAKE_BINARY_DIR}/packaging/changelog
     "quiv (${PROJECT_VERSION}) unstable; urgency=medium\n\n"
     "  * Release ${PROJECT_VERSION}.\n\n"
     " -- ${QUIV_PACKAGE_MAINTAINER}  ${QUIV_CHANGELOG_DATE}\n")
execute_process(COMMAND gzip -9nf ${CMAKE_BINARY_DIR}/packaging/changelog)
foreach(package IN LISTS QUIV_PACKAGES)
  install(FILES ${QUIV_PACKAGING_DIR}/copyright ${CMAKE_BINARY_DIR}/packaging/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/quiv-${package} COMPONENT ${package})
endforeach()

# What the packages hold, built (./quiv package builds this, not the tests).
add_custom_target(quiv_packaged)
add_dependencies(quiv_packaged quivdesk quivupdater quivconsole quiv_report_files)
if(TARGET quivengine)
  add_dependencies(quiv_packaged quivengine)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quiv)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${QUIV_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL ${QUIV_PACKAGES})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_COMPRESSION_TYPE gzip)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Run-time libraries as dpkg-shlibdeps reads them from the programs.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)

# A description is one text: its first line the synopsis, the others the long description
# (string(CONCAT), not set(), which would join the lines as a list, with ";").
set(CPACK_DEBIAN_COMMON_PACKAGE_NAME quiv-common)
set(CPACK_DEBIAN_COMMON_PACKAGE_ARCHITECTURE all)
# The site's folders in /usr/local/share/quiv: made at installation, removed with the package
# when they are empty.
set(CPACK_DEBIAN_COMMON_PACKAGE_CONTROL_EXTRA
    ${QUIV_PACKAGING_DIR}/common/postinst ${QUIV_PACKAGING_DIR}/common/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
string(CONCAT CPACK_COMPONENT_COMMON_DESCRIPTION
    "food bank warehouse system - shared files\n"
    "Report definitions, help, the query tool's seed catalogue and the national\n"
    "network's donor lists that the staff client quivdesk and the administration\n"
    "program quivconsole share.")

set(CPACK_DEBIAN_DESK_PACKAGE_NAME quiv-desk)
# The window system's plug-ins are loaded, not linked: shlibdeps cannot see them; nor libpq,
# loaded with the first session, libcurl, loaded by the version check's fetch or the first
# e-mail sent, libsodium with the first password hashed or checked, libzip at the first merge of
# letters and libxlsxwriter at the first spreadsheet export. Letters, documents and exports open
# with the desktop's program (xdg-open of xdg-utils).
set(CPACK_DEBIAN_DESK_PACKAGE_DEPENDS
    "qt6-qpa-plugins, libpq5, libcurl4, libsodium23, libzip4, libxlsxwriter4, xdg-utils")
set(CPACK_DEBIAN_DESK_PACKAGE_RECOMMENDS "cups-client")
# The updater asks for an administrator's consent through pkexec to install the site's packages.
string(APPEND CPACK_DEBIAN_DESK_PACKAGE_RECOMMENDS ", pkexec")
set(CPACK_COMPONENT_DESK_DEPENDS common)
string(CONCAT CPACK_COMPONENT_DESK_DESCRIPTION
    "food bank warehouse system - staff client\n"
    "quivdesk: receiving, stock, agency orders, donors, grants and finance of\n"
    "a food bank, over the site's PostgreSQL database.")

set(CPACK_DEBIAN_CONSOLE_PACKAGE_NAME quiv-console)
# libpq is loaded with the first session and libsodium with the first password or secret, not
# linked: shlibdeps cannot see them.
set(CPACK_DEBIAN_CONSOLE_PACKAGE_DEPENDS "qt6-qpa-plugins, libpq5, libsodium23")
set(CPACK_COMPONENT_CONSOLE_DEPENDS common)
string(CONCAT CPACK_COMPONENT_CONSOLE_DESCRIPTION
    "food bank warehouse system - administration\n"
    "quivconsole: creates and upgrades the site's databases and keeps its\n"
    "users, menu rights, codes and settings.")

set(CPACK_DEBIAN_ENGINE_PACKAGE_NAME quiv-engine)
# The engine is a service of the user's session bus, which the bus starts on demand.
set(CPACK_DEBIAN_ENGINE_PACKAGE_DEPENDS "default-dbus-session-bus | dbus-session-bus")
string(CONCAT CPACK_COMPONENT_ENGINE_DESCRIPTION
    "food bank warehouse system - data service\n"
    "quivengine: the data-server classes offered to other programs on the\n"
    "machine over D-Bus, started on demand.")

include(CPack)
