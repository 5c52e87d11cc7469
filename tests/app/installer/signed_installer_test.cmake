# A signed installer as a publisher ships it: its signature verifies, and so does the signature of
# the uninstaller it installs, which is not a copy of the installer but the uninstaller image it
# carries, signed before it was embedded. The installation runs silently under Wine into a folder
# of this build tree.
#   cmake -DOSSLSIGNCODE=<osslsigncode> -DCA=<cert.pem> -DINSTALLER=<signed-setup.exe> -DRUN=<tools/wine-run>
#         -DWORK=<scratch folder> -P signed_installer_test.cmake
foreach(v OSSLSIGNCODE CA INSTALLER RUN WORK)
  if(NOT DEFINED ${v})
    message(FATAL_ERROR "${v} is not set")
  endif()
endforeach()

function(verify what file)
  execute_process(COMMAND "${OSSLSIGNCODE}" verify -CAfile "${CA}" -in "${file}"
    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${what}: the signature does not verify (${result}):\n${out}")
  endif()
  message(STATUS "${what}: signature verified")
endfunction()

function(run what)
  execute_process(COMMAND ${RUN} ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out TIMEOUT 300)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${what} ended with ${result}:\n${out}")
  endif()
endfunction()

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
verify("the installer" "${INSTALLER}")

# The Z: drive is this machine's root.
set(target "${WORK}/installed")
string(REPLACE "/" "\\" windows_target "Z:${target}")
run("the silent installation" "${INSTALLER}" /S "--dir=${windows_target}" --per-user --no-shortcuts)
if(NOT EXISTS "${target}/uninstall.exe")
  message(FATAL_ERROR "no uninstall.exe in ${target}")
endif()
file(SIZE "${INSTALLER}" installer_size)
file(SIZE "${target}/uninstall.exe" uninstaller_size)
if(uninstaller_size EQUAL installer_size)
  message(FATAL_ERROR "uninstall.exe is as large as the installer (${installer_size} bytes): a copy of it")
endif()
verify("the installed uninstaller" "${target}/uninstall.exe")

# The installation lies in this scratch folder, taken at the next run; only its entry is the
# machine's. (A removal here would leave its clean-up to a helper that the end of the tests stops.)
set(entry "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\RQInstallerTest")
run("taking the uninstall entry" reg delete "${entry}" /f)
