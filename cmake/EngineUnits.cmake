# Run at installation (cmake/Packaging.cmake): the built engine registers itself into a folder of
# the build, and its two files go to the installation with the installed program's path in them.
# QUIV_ENGINE_PROGRAM is the built engine, QUIV_ENGINE_STAGE the folder it registers into.

file(REMOVE_RECURSE "${QUIV_ENGINE_STAGE}")
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env "XDG_DATA_HOME=${QUIV_ENGINE_STAGE}/data"
          "XDG_CONFIG_HOME=${QUIV_ENGINE_STAGE}/config" "${QUIV_ENGINE_PROGRAM}" --register
  RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE error)
if(result)
  message(FATAL_ERROR "quivengine --register failed: ${error}")
endif()

set(installed "${CMAKE_INSTALL_PREFIX}/bin/quivengine")
foreach(entry IN ITEMS "data/dbus-1/services/org.quiv.Engine.service>share/dbus-1/services"
                       "config/systemd/user/quivengine.service>lib/systemd/user")
  string(REPLACE ">" ";" entry "${entry}")
  list(GET entry 0 written)
  list(GET entry 1 folder)
  file(READ "${QUIV_ENGINE_STAGE}/${written}" text)
  string(REPLACE "${QUIV_ENGINE_PROGRAM}" "${installed}" text "${text}")
  get_filename_component(name "${written}" NAME)
  set(target "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${folder}/${name}")
  message(STATUS "Installing: ${target}")
  file(WRITE "${target}" "${text}")
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${target}")
endforeach()
