# tessalo_moc_without_system_headers(): every target with AUTOMOC runs moc through a wrapper that
# leaves the compiler's own include folders out of moc's search path. moc reads each header a source
# includes, to see its macros, and automoc points it at the C++ library's headers too; no class moc
# reads depends on them, and reading them was half to two thirds of moc's time (one Qt test's
# source: 1.7 s, 0.7 s without them, the same output byte for byte). Call it once, after every
# target is defined.
function(tessalo_moc_without_system_headers)
  find_package(Qt6 QUIET COMPONENTS Core)
  if(NOT TARGET Qt6::moc)
    return()
  endif()
  get_target_property(moc Qt6::moc IMPORTED_LOCATION)
  set(dropped "")
  foreach(dir IN LISTS CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES)
    string(APPEND dropped "    -I${dir}) ;;\n")
  endforeach()
  set(wrapper ${CMAKE_BINARY_DIR}/tessalo-moc)
  file(CONFIGURE OUTPUT ${wrapper} @ONLY CONTENT [=[#!/usr/bin/env bash
# Written by cmake/TessaloMoc.cmake: moc without the compiler's own include folders.
args=()
for arg in "$@"; do
  case "$arg" in
@dropped@    *) args+=("$arg") ;;
  esac
done
exec "@moc@" "${args[@]}"
]=])
  file(CHMOD ${wrapper} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
    WORLD_READ WORLD_EXECUTE)

  set(folders ${CMAKE_SOURCE_DIR})
  while(folders)
    list(POP_FRONT folders folder)
    get_property(children DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
    list(APPEND folders ${children})
    get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
      get_target_property(automoc ${target} AUTOMOC)
      if(automoc)
        set_target_properties(${target} PROPERTIES AUTOMOC_EXECUTABLE ${wrapper})
      endif()
    endforeach()
  endwhile()
endfunction()
