# ravenquill_add_installer(<target> [PAYLOAD <folder | file.rqpk | file.zip>] [MANIFEST <installer.json>]
#                          [LOGO <png>] [OUTPUT_NAME <name>] [DEPENDS <file or target>...]
#                          [SIGN_COMMAND <command> [<argument>...]])
#   One installer executable: the program with the inputs given embedded under the names it looks
#   for ("Ravenquill.Payload.rqpk", "Ravenquill.Payload.zip", "Ravenquill.Manifest.json",
#   "Ravenquill.Logo.png"). A payload ending ".rqpk" or ".zip" is embedded as it is; a folder is
#   packed at build time by the project's own rqpack. An input left out keeps its file beside the
#   executable in force; with none at all the result is the plain program. With a PAYLOAD the
#   installer also carries its uninstaller: the same program with the manifest and the logo and
#   without the package, linked as <target>_uninstaller and embedded compressed
#   ("Ravenquill.Uninstaller.rqpk"); the installation writes it out as "uninstall.exe". A package
#   of RAVENQUILL_EMBED_LIMIT bytes or more (2 GiB less 64 MiB: Windows loads no image of 2 GiB
#   or more) stops the build; such a payload goes beside the program as "payload.rqpk".
#   SIGN_COMMAND is run with a file's path as its last argument and signs that file in place: the
#   uninstaller before it is embedded, then the installer once it is linked. DEPENDS names what makes
#   a payload folder at build time: a file that step writes (a stamp file) or a program target, never
#   a custom target (add_custom_target), which only orders the build and so would never have the
#   payload packed again; the configure stops on one. Before anything is embedded, `rqpack check`
#   reads the inputs as the installer will and fails the build on what the installer would pass
#   over in silence.
#   Relative paths are taken from the calling folder. Windows build only; callable from any project
#   that adds this repository with add_subdirectory: everything it uses is found from this file.
#
# ravenquill_pack_payload(<out.rqpk> <folder> [DEPENDS <file or target>...] [INPUTS <out var>])
#   Packs the folder into a package at build time; INPUTS sets <out var> to the files the packing
#   depends on, for a later step that reads the same folder. A folder without DEPENDS is watched:
#   the package is made again when a file in it changes, is added, removed or renamed. A folder
#   that the build makes is packed again whenever what DEPENDS names is made again; as above,
#   DEPENDS names a file (a stamp file) or a program target, never a custom target.
#
# ravenquill_watch_folders(<out var> <list file> <folder>...)
#   For a step that reads whole folders: sets <out var> to <list file>, which rqpack rewrites on a
#   build only when a file or folder below them is changed, added, removed or renamed (its size,
#   time and name), so that a step that depends on <out var> reruns then and only then. Any name a
#   Linux folder can hold is watched; the build files never see the names. Relative paths are taken
#   from the calling folder (the list file from its build folder). The step that depends on
#   <out var> is added in the same CMakeLists.txt: the list is a build step's output, which the
#   build knows only there.
#
# The program is linked for size: unused sections dropped, symbols stripped; a link map lies beside
# it (<output name>.map) for finding what pulls code in.
if(NOT RQ_WINDOWS)
  function(ravenquill_add_installer)
    message(FATAL_ERROR "ravenquill_add_installer makes a Windows program: configure with "
      "-DCMAKE_TOOLCHAIN_FILE=${CMAKE_CURRENT_FUNCTION_LIST_DIR}/mingw-w64-posix.cmake")
  endfunction()
  return()
endif()

include(ExternalProject)

# The resource compiler of the toolchain, for every caller's folder alike.
if(NOT CMAKE_RC_COMPILER)
  find_program(CMAKE_RC_COMPILER NAMES x86_64-w64-mingw32-windres windres REQUIRED)
endif()
set_property(GLOBAL PROPERTY RQ_RESOURCE_COMPILER "${CMAKE_RC_COMPILER}")

# rqpack runs at build time, so it is built for the build machine: a native configure of this same
# tree, optimised and without sanitizers, of which only rqpack is built.
cmake_path(SET RQ_ROOT NORMALIZE "${CMAKE_CURRENT_LIST_DIR}/..")
set(RQ_HOST_TOOLS_DIR "${PROJECT_BINARY_DIR}/host-tools")
set_property(GLOBAL PROPERTY RQ_HOST_RQPACK "${RQ_HOST_TOOLS_DIR}/tools/rqpack/rqpack")
ExternalProject_Add(rq_host_tools
  SOURCE_DIR "${RQ_ROOT}"
  BINARY_DIR "${RQ_HOST_TOOLS_DIR}"
  CMAKE_GENERATOR Ninja
  CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release -DRQ_SANITIZE=OFF -DRQ_TESTS=OFF
  BUILD_COMMAND ${CMAKE_COMMAND} --build "${RQ_HOST_TOOLS_DIR}" --target rqpack
  BUILD_ALWAYS ON
  BUILD_BYPRODUCTS "${RQ_HOST_TOOLS_DIR}/tools/rqpack/rqpack"
  INSTALL_COMMAND ""
  EXCLUDE_FROM_ALL ON
  USES_TERMINAL_BUILD ON)

function(ravenquill_watch_folders out_var list_file)
  # The folders are listed by rqpack on every build, not by CMake at configure time: a glob hands
  # every name to the build files, and a name holding '"', '|', '\\' or '$' breaks them (the
  # configure re-run for ever, "no known rule" for a file that exists), the build folder staying
  # broken after the file is renamed. The list names the files to nothing but itself; rewritten
  # only when it changes, it keeps its time otherwise, and the steps after it stay as they are.
  get_property(rqpack GLOBAL PROPERTY RQ_HOST_RQPACK)
  cmake_path(ABSOLUTE_PATH list_file BASE_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}" NORMALIZE)
  set(folders "")
  foreach(folder ${ARGN})
    cmake_path(ABSOLUTE_PATH folder BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}" NORMALIZE)
    list(APPEND folders "${folder}")
  endforeach()
  # A second output that is never made runs the listing on every build. (Marked symbolic, it would
  # lose the re-check of the list's time, and every step after it would run each time.)
  add_custom_command(OUTPUT "${list_file}" "${list_file}.always"
    COMMAND "${rqpack}" watch "${list_file}" ${folders}
    DEPENDS "${rqpack}"
    COMMENT "Looking for changes in ${folders}"
    VERBATIM)
  set(${out_var} "${list_file}" PARENT_SCOPE)
endfunction()

# A custom target in DEPENDS would only order the build: the step that depends on it never reruns
# when the target does, so the payload would stay packed as it was the first time.
function(rq_refuse_utility_depends caller)
  foreach(d ${ARGN})
    if(TARGET ${d})
      get_target_property(type ${d} TYPE)
      if(type STREQUAL "UTILITY")
        message(FATAL_ERROR "${caller}: DEPENDS names ${d}, a custom target, which only orders the "
          "build: the payload would never be packed again when it runs. Name a file its step writes "
          "instead (a stamp file, touched as its last command).")
      endif()
    endif()
  endforeach()
endfunction()

function(ravenquill_pack_payload package folder)
  cmake_parse_arguments(A "" "INPUTS" "DEPENDS" ${ARGN})
  rq_refuse_utility_depends("ravenquill_pack_payload(${package})" ${A_DEPENDS})
  cmake_path(ABSOLUTE_PATH folder BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}" NORMALIZE)
  cmake_path(ABSOLUTE_PATH package BASE_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}" NORMALIZE)
  get_property(rqpack GLOBAL PROPERTY RQ_HOST_RQPACK)
  # A folder the build makes is packed when its maker runs; any other folder is watched.
  if(A_DEPENDS)
    set(inputs ${A_DEPENDS})
  else()
    ravenquill_watch_folders(inputs "${package}.files" "${folder}")
  endif()
  add_custom_command(OUTPUT "${package}"
    COMMAND "${rqpack}" pack "${folder}" "${package}"
    DEPENDS "${rqpack}" ${inputs}
    COMMENT "Packing ${folder}"
    VERBATIM)
  if(A_INPUTS)
    set(${A_INPUTS} ${inputs} PARENT_SCOPE)
  endif()
endfunction()

# The largest package an installer may embed, in bytes. An image of 2 GiB or more is refused by the
# Windows loader (and by Microsoft's linker); the program, its uninstaller and the other resources
# take the rest of the margin.
set(RAVENQUILL_EMBED_LIMIT 2080374784 CACHE STRING
  "Bytes an embedded payload package must stay below (ravenquill_add_installer)")
set_property(GLOBAL PROPERTY RQ_CHECK_EMBEDDED_SIZE "${CMAKE_CURRENT_LIST_DIR}/CheckEmbeddedSize.cmake")

# One program of an installer: the program's objects and the resources compiled into <res>, with
# the target properties given, linked for size, then signed in place by the signing command when
# there is one.
function(rq_link_installer_program target res)
  cmake_parse_arguments(A "" "" "SIGN_COMMAND;PROPERTIES" ${ARGN})
  add_executable(${target} WIN32 "${res}")
  set_target_properties(${target} PROPERTIES LINKER_LANGUAGE CXX ${A_PROPERTIES})
  target_link_libraries(${target} PRIVATE rq_app_entry rq_app)
  rq_link_for_size(${target})
  if(A_SIGN_COMMAND)
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND ${A_SIGN_COMMAND} "$<TARGET_FILE:${target}>"
      COMMENT "Signing ${target}"
      VERBATIM)
  endif()
endfunction()

# The installer's uninstaller: the program with the application manifest, the manifest, the logo
# and the mark that makes it an uninstaller, linked as a program of its own, signed when the
# installer is, and packed by rqpack as a package of the one file "uninstall.exe" into
# <work>/uninstaller.rqpk, for the installer to embed. A program of about 1 MB is one block of the
# package, so one Brotli stream whose window spans the whole file.
function(rq_add_uninstaller_image target work)
  cmake_parse_arguments(A "" "MANIFEST;LOGO" "SIGN_COMMAND" ${ARGN})
  set(resources "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../src/app/resources")
  cmake_path(NORMAL_PATH resources)
  get_property(rqpack GLOBAL PROPERTY RQ_HOST_RQPACK)
  get_property(windres GLOBAL PROPERTY RQ_RESOURCE_COMPILER)
  set(entries "Ravenquill.Uninstaller RCDATA \"${resources}/uninstaller.mark\"\n")
  set(embedded "${resources}/installer.manifest" "${resources}/uninstaller.mark")
  if(A_MANIFEST)
    string(APPEND entries "Ravenquill.Manifest.json RCDATA \"${A_MANIFEST}\"\n")
    list(APPEND embedded "${A_MANIFEST}")
  endif()
  if(A_LOGO)
    string(APPEND entries "Ravenquill.Logo.png RCDATA \"${A_LOGO}\"\n")
    list(APPEND embedded "${A_LOGO}")
  endif()
  set(RQ_RC_APPLICATION_MANIFEST "${resources}/installer.manifest")
  set(RQ_RC_ENTRIES "${entries}")
  set(rc "${work}/uninstaller.rc")
  set(res "${work}/uninstaller.res.obj")
  configure_file("${resources}/installer.rc.in" "${rc}" @ONLY)
  add_custom_command(OUTPUT "${res}"
    COMMAND "${windres}" -O coff -i "${rc}" -o "${res}"
    DEPENDS "${rc}" ${embedded}
    COMMENT "Embedding the inputs of ${target}'s uninstaller"
    VERBATIM)
  set(image ${target}_uninstaller)
  rq_link_installer_program(${image} "${res}" SIGN_COMMAND ${A_SIGN_COMMAND}
    PROPERTIES EXCLUDE_FROM_ALL ON OUTPUT_NAME uninstall RUNTIME_OUTPUT_DIRECTORY "${work}/uninstaller")
  # Packed alone: the folder of the link also holds its map.
  set(stage "${work}/uninstaller-package")
  add_custom_command(OUTPUT "${work}/uninstaller.rqpk"
    COMMAND ${CMAKE_COMMAND} -E rm -rf "${stage}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${stage}"
    COMMAND ${CMAKE_COMMAND} -E copy "$<TARGET_FILE:${image}>" "${stage}/uninstall.exe"
    COMMAND "${rqpack}" pack "${stage}" "${work}/uninstaller.rqpk" --threads 1
    DEPENDS ${image} "${rqpack}"
    COMMENT "Packing ${target}'s uninstaller"
    VERBATIM)
endfunction()

# Stops the build when the package is too large to embed (RAVENQUILL_EMBED_LIMIT); the stamp file
# is written when it is not.
function(rq_check_embedded_size target package stamp)
  get_property(script GLOBAL PROPERTY RQ_CHECK_EMBEDDED_SIZE)
  add_custom_command(OUTPUT "${stamp}"
    COMMAND ${CMAKE_COMMAND} "-DPACKAGE=${package}" "-DLIMIT=${RAVENQUILL_EMBED_LIMIT}" "-DTARGET=${target}"
            -P "${script}"
    COMMAND ${CMAKE_COMMAND} -E touch "${stamp}"
    DEPENDS "${package}" "${script}"
    COMMENT "Checking the size of ${target}'s payload"
    VERBATIM)
endfunction()

function(ravenquill_add_installer target)
  cmake_parse_arguments(A "" "PAYLOAD;MANIFEST;LOGO;OUTPUT_NAME" "DEPENDS;SIGN_COMMAND" ${ARGN})
  if(A_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "ravenquill_add_installer: unknown arguments ${A_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT CMAKE_CXX_COMPILER_LOADED)
    message(FATAL_ERROR "ravenquill_add_installer links a C++ program: the calling project needs the "
      "CXX language (project(<name>) enables it unless LANGUAGES says otherwise)")
  endif()
  rq_refuse_utility_depends("ravenquill_add_installer(${target})" ${A_DEPENDS})
  set(resources "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../src/app/resources")
  cmake_path(NORMAL_PATH resources)
  get_property(rqpack GLOBAL PROPERTY RQ_HOST_RQPACK)
  get_property(windres GLOBAL PROPERTY RQ_RESOURCE_COMPILER)
  set(work "${CMAKE_CURRENT_BINARY_DIR}/${target}.resources")
  file(MAKE_DIRECTORY "${work}")
  set(entries "")
  set(embedded "${resources}/installer.manifest")
  set(check_args "")
  set(check_inputs "")

  if(A_PAYLOAD)
    cmake_path(ABSOLUTE_PATH A_PAYLOAD BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}" NORMALIZE)
    string(TOLOWER "${A_PAYLOAD}" lower)
    list(APPEND check_args --payload "${A_PAYLOAD}")
    if(lower MATCHES "\\.(rqpk|zip)$")
      set(kind "${CMAKE_MATCH_1}")
      set(package "${A_PAYLOAD}")
      list(APPEND check_inputs "${package}" ${A_DEPENDS})
    elseif(EXISTS "${A_PAYLOAD}" AND NOT IS_DIRECTORY "${A_PAYLOAD}")
      message(FATAL_ERROR "ravenquill_add_installer(${target}): PAYLOAD ${A_PAYLOAD} is a file, but a payload "
        "is a folder, a file ending in .rqpk (a package rqpack wrote) or a file ending in .zip")
    elseif(NOT EXISTS "${A_PAYLOAD}" AND NOT A_DEPENDS)
      message(FATAL_ERROR "ravenquill_add_installer(${target}): PAYLOAD ${A_PAYLOAD} does not exist; a folder "
        "that the build makes is named with DEPENDS")
    else()
      set(kind "rqpk")
      set(package "${work}/payload.rqpk")
      ravenquill_pack_payload("${package}" "${A_PAYLOAD}" INPUTS folder_inputs DEPENDS ${A_DEPENDS})
      # Checked after the packing, which refuses the same names: each is told once.
      list(APPEND check_inputs ${folder_inputs} "${package}")
    endif()
    string(APPEND entries "Ravenquill.Payload.${kind} RCDATA \"${package}\"\n")
    list(APPEND embedded "${package}")
  endif()
  if(A_MANIFEST)
    cmake_path(ABSOLUTE_PATH A_MANIFEST BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}" NORMALIZE)
    string(APPEND entries "Ravenquill.Manifest.json RCDATA \"${A_MANIFEST}\"\n")
    list(APPEND embedded "${A_MANIFEST}")
    list(APPEND check_args --manifest "${A_MANIFEST}")
    list(APPEND check_inputs "${A_MANIFEST}")
  endif()
  if(A_LOGO)
    cmake_path(ABSOLUTE_PATH A_LOGO BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}" NORMALIZE)
    string(APPEND entries "Ravenquill.Logo.png RCDATA \"${A_LOGO}\"\n")
    list(APPEND embedded "${A_LOGO}")
    list(APPEND check_args --logo "${A_LOGO}")
    list(APPEND check_inputs "${A_LOGO}")
  endif()

  # The inputs are read as the installer reads them before they are embedded; the build stops on
  # what the installer would take in silence. Its own target, so that it can be run alone.
  set(checked "")
  if(check_args)
    set(checked "${work}/inputs.checked")
    add_custom_command(OUTPUT "${checked}"
      COMMAND "${rqpack}" check ${check_args}
      COMMAND ${CMAKE_COMMAND} -E touch "${checked}"
      DEPENDS "${rqpack}" ${check_inputs}
      COMMENT "Checking the inputs of ${target}"
      VERBATIM)
    add_custom_target(${target}_check DEPENDS "${checked}")
  endif()

  # An embedded package brings the uninstaller without it, and a check that it can be embedded.
  if(A_PAYLOAD)
    rq_add_uninstaller_image(${target} "${work}" MANIFEST "${A_MANIFEST}" LOGO "${A_LOGO}"
      SIGN_COMMAND ${A_SIGN_COMMAND})
    string(APPEND entries "Ravenquill.Uninstaller.rqpk RCDATA \"${work}/uninstaller.rqpk\"\n")
    list(APPEND embedded "${work}/uninstaller.rqpk")
    rq_check_embedded_size(${target} "${package}" "${work}/size.checked")
    list(APPEND checked "${work}/size.checked")
  endif()

  # The resource script names its files by path; the resource compiler runs as a build step of its
  # own, so that the calling project needs no resource language and every input is a dependency.
  set(RQ_RC_APPLICATION_MANIFEST "${resources}/installer.manifest")
  # Names stay unquoted: the resource compiler joins a quoted name to the file name before it.
  set(RQ_RC_ENTRIES "${entries}")
  set(rc "${work}/installer.rc")
  set(res "${work}/installer.res.obj")
  configure_file("${resources}/installer.rc.in" "${rc}" @ONLY)
  add_custom_command(OUTPUT "${res}"
    COMMAND "${windres}" -O coff -i "${rc}" -o "${res}"
    DEPENDS "${rc}" ${embedded} ${checked}
    COMMENT "Embedding the inputs of ${target}"
    VERBATIM)

  set(properties "")
  if(A_OUTPUT_NAME)
    set(properties OUTPUT_NAME "${A_OUTPUT_NAME}")
  endif()
  rq_link_installer_program(${target} "${res}" SIGN_COMMAND ${A_SIGN_COMMAND} PROPERTIES ${properties})
  foreach(d ${A_DEPENDS})
    if(TARGET ${d})
      add_dependencies(${target} ${d})
      if(TARGET ${target}_check)
        add_dependencies(${target}_check ${d})
      endif()
    endif()
  endforeach()
endfunction()
