# A publisher's own project built from scratch as the README has it, in a copy of its own:
# configured with this repository added from outside, built, its package listed, its pages pictured
# by tools/screenshots called by a relative path, built again with nothing changed (nothing packed
# or checked again); then a payload file deleted and another renamed, rebuilt and listed again;
# then names that Windows cannot hold, refused naming each and built once renamed; then a broken
# manifest, two components of one id, a payload of another kind and a custom target
# as what makes the payload, each of which must stop the build with its message, and a misspelt
# theme and an empty payload folder, which are told as warnings.
#   cmake -DROOT=<this repository> -DSAMPLE=<samples/publisher> -DWORK=<scratch folder> -P <this file>
foreach(v ROOT SAMPLE WORK)
  if(NOT DEFINED ${v})
    message(FATAL_ERROR "${v} is not set")
  endif()
endforeach()

set(project "${WORK}/project")
set(build "${WORK}/build")
set(package "${build}/lumen_setup.resources/payload.rqpk")
set(rqpack "${build}/ravenquill/host-tools/tools/rqpack/rqpack")
file(REMOVE_RECURSE "${WORK}")
file(COPY "${SAMPLE}/" DESTINATION "${project}")

# Runs a step; expect "pass" or "fail". Its output is kept in <var> for the checks after it.
function(step name expect var)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out TIMEOUT 2400)
  set(${var} "${out}" PARENT_SCOPE)
  if((expect STREQUAL "pass" AND NOT result EQUAL 0) OR (expect STREQUAL "fail" AND result EQUAL 0))
    message(FATAL_ERROR "${name}: expected to ${expect}, ended with ${result}:\n${out}")
  endif()
  message(STATUS "${name}: ${expect}ed as expected")
endfunction()

# CMake wraps the lines of its own messages: blanks and line ends count as one blank.
function(expect_output name text wanted)
  string(REGEX REPLACE "[ \n]+" " " text "${text}")
  string(FIND "${text}" "${wanted}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${name}: the output lacks\n  ${wanted}\nOutput:\n${text}")
  endif()
endfunction()

function(expect_no_output name text unwanted)
  string(REGEX REPLACE "[ \n]+" " " text "${text}")
  string(FIND "${text}" "${unwanted}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "${name}: the output holds\n  ${unwanted}\nOutput:\n${text}")
  endif()
endfunction()

# The package's file paths, one per line, as rqpack lists them.
function(expect_package name wanted)
  step("${name}: listing" pass listing "${rqpack}" list "${package}")
  string(REGEX REPLACE "[0-9]+\t" "" listing "${listing}")
  string(REGEX REPLACE "\n[0-9]+ files, [0-9]+ bytes\n$" "" listing "${listing}")
  if(NOT listing STREQUAL wanted)
    message(FATAL_ERROR "${name}: the package holds\n${listing}\ninstead of\n${wanted}")
  endif()
endfunction()

set(configure ${CMAKE_COMMAND} -S "${project}" -B "${build}" -G Ninja -DCMAKE_BUILD_TYPE=MinSizeRel
  "-DCMAKE_TOOLCHAIN_FILE=${ROOT}/cmake/mingw-w64-posix.cmake" "-DRAVENQUILL_DIR=${ROOT}")
# Every core, as a publisher's plain build takes, unless CMAKE_BUILD_PARALLEL_LEVEL says fewer.
cmake_host_system_information(RESULT cores QUERY NUMBER_OF_LOGICAL_CORES)
if(NOT "$ENV{CMAKE_BUILD_PARALLEL_LEVEL}" STREQUAL "")
  set(cores "$ENV{CMAKE_BUILD_PARALLEL_LEVEL}")
endif()
set(make ${CMAKE_COMMAND} --build "${build}" -j ${cores})

step("configure" pass out ${configure})
step("first build" pass out ${make})
if(NOT EXISTS "${build}/LumenNotesSetup.exe")
  message(FATAL_ERROR "first build: no LumenNotesSetup.exe in ${build}")
endif()
expect_package("first build" [=[LumenNotes.exe
data\settings.ini
data\шаблоны\пустая заметка.txt
docs\changes.txt
docs\Руководство.txt]=])

# The pages' pictures as the README takes them: the script by a relative path from the project's
# folder, in the display the test runs in (when it has one) and without one, where the script
# starts its own. A Wine prefix of its own, so the one the other tests share keeps its server.
file(RELATIVE_PATH screenshots "${project}" "${ROOT}/tools/screenshots")
foreach(display IN ITEMS given none)
  if(display STREQUAL "given" AND "$ENV{DISPLAY}" STREQUAL "")
    continue()
  endif()
  set(unset "")
  if(display STREQUAL "none")
    set(unset --unset=DISPLAY)
  endif()
  file(REMOVE_RECURSE "${project}/shots")
  step("screenshots by a relative path, display ${display}" pass out
    ${CMAKE_COMMAND} -E chdir "${project}" ${CMAKE_COMMAND} -E env ${unset} "RQ_WINE_ROOT=${WORK}/wine"
    "${screenshots}" ../build/LumenNotesSetup.exe shots)
  file(GLOB pictures "${project}/shots/*.png")
  list(LENGTH pictures count)
  if(NOT count EQUAL 10)
    message(FATAL_ERROR "screenshots, display ${display}: ${count} pictures instead of 10:\n${out}")
  endif()
endforeach()

# Nothing changed: nothing is packed or checked again.
step("second build with nothing changed" pass out ${make})
expect_no_output("second build" "${out}" "Packing")
expect_no_output("second build" "${out}" "Checking the inputs")

# A rename keeps the file's time, so only the list of names shows that the package is stale.
file(REMOVE "${project}/payload/data/settings.ini")
file(RENAME "${project}/payload/docs/changes.txt" "${project}/payload/docs/history.txt")
step("rebuild after a delete and a rename" pass out ${make})
expect_package("rebuild" [=[LumenNotes.exe
data\шаблоны\пустая заметка.txt
docs\history.txt
docs\Руководство.txt]=])

# Names a Linux folder holds and Windows does not: the build names each once and stops, without
# configuring again, and works again once they are renamed.
file(WRITE "${project}/payload/docs/say \"hi\".txt" "quote")
file(WRITE "${project}/payload/docs/this|that.txt" "bar")
step("build with a quote and a bar in payload names" fail out ${make})
foreach(wanted IN ITEMS
    [=[error: "docs\say "hi".txt" holds a character that no Windows name holds]=]
    [=[error: "docs\this|that.txt" holds a character that no Windows name holds]=])
  expect_output("refused names" "${out}" "${wanted}")
  string(REGEX REPLACE "[ \n]+" " " flat "${out}")
  string(REPLACE "${wanted}" "" without "${flat}")
  string(LENGTH "${flat}" all)
  string(LENGTH "${without}" rest)
  string(LENGTH "${wanted}" one)
  math(EXPR times "(${all} - ${rest}) / ${one}")
  if(NOT times EQUAL 1)
    message(FATAL_ERROR "refused names: told ${times} times instead of once:\n${out}")
  endif()
endforeach()
expect_no_output("refused names" "${out}" "Re-running CMake")
step("build again with the names still there" fail out ${make})
expect_output("refused names again" "${out}" [=["docs\this|that.txt" holds]=])
file(RENAME "${project}/payload/docs/say \"hi\".txt" "${project}/payload/docs/say hi.txt")
file(RENAME "${project}/payload/docs/this|that.txt" "${project}/payload/docs/this or that.txt")
step("rebuild after renaming them" pass out ${make})
expect_no_output("rebuild after renaming" "${out}" "Re-running CMake")
expect_package("rebuild after renaming" [=[LumenNotes.exe
data\шаблоны\пустая заметка.txt
docs\history.txt
docs\say hi.txt
docs\this or that.txt
docs\Руководство.txt]=])
file(REMOVE "${project}/payload/docs/say hi.txt" "${project}/payload/docs/this or that.txt")

file(READ "${project}/installer.json" manifest)
string(REPLACE "\"version\": \"2.1.0\"," "\"version\": \"2.1.0\"" broken "${manifest}")
file(WRITE "${project}/installer.json" "${broken}")
step("build with a comma missing from the manifest" fail out ${make})
expect_output("missing comma" "${out}"
  "installer.json:4:3: error: syntax error: Missing a comma or '}' after an object member.")
file(WRITE "${project}/installer.json" "${manifest}")

# Values that the installer would take in silence: an error stops the build, a warning is told and
# the build goes on.
string(REPLACE "{\"id\": \"docs\"" "{\"id\": \"Core\"" duplicate "${manifest}")
file(WRITE "${project}/installer.json" "${duplicate}")
step("build with two components of one id" fail out ${make})
expect_output("two components of one id" "${out}"
  "installer.json:20:6: error: the component id \"Core\" is taken by the component on line 19 already")
string(REPLACE "\"theme\": \"auto\"" "\"theme\": \"darkk\"" misspelt_theme "${manifest}")
file(WRITE "${project}/installer.json" "${misspelt_theme}")

file(MAKE_DIRECTORY "${project}/payload/logs")
step("build with an empty folder in the payload and a misspelt theme" pass out ${make})
expect_output("empty folder" "${out}" "warning: the empty folder \"logs\" is left out")
expect_output("misspelt theme" "${out}"
  "installer.json:14:3: warning: \"theme\" \"darkk\" is none of \"dark\", \"light\" and \"auto\"")

file(READ "${project}/CMakeLists.txt" lists)
string(REPLACE "PAYLOAD payload" "PAYLOAD payload.tar" tar_lists "${lists}")
file(WRITE "${project}/CMakeLists.txt" "${tar_lists}")
file(WRITE "${project}/payload.tar" "not a folder")
step("configure with a tar file as the payload" fail out ${configure})
expect_output("tar payload" "${out}" "payload.tar is a file, but a payload is a folder")

# A custom target only orders the build: a payload it makes would never be packed again.
string(REPLACE "ravenquill_add_installer(lumen_setup"
  "add_custom_target(make_payload)\nravenquill_add_installer(lumen_setup DEPENDS make_payload"
  utility_lists "${lists}")
file(WRITE "${project}/CMakeLists.txt" "${utility_lists}")
step("configure with a custom target in DEPENDS" fail out ${configure})
expect_output("custom target" "${out}" "DEPENDS names make_payload, a custom target")

# A package too large to embed stops the build before the link, naming the bound and the form with
# the package beside the program (the bound made small here; the real one is tested on its own).
file(WRITE "${project}/CMakeLists.txt" "${lists}")
step("configure with a small bound for an embedded package" pass out ${configure} -DRAVENQUILL_EMBED_LIMIT=100)
step("build with a package over the bound" fail out ${make})
expect_output("package over the bound" "${out}" "an installer can embed a package of less than 100 bytes")
expect_output("package over the bound" "${out}" "put the package next to the installer as payload.rqpk")
