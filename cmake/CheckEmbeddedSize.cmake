# Whether a payload package can be embedded in an installer: an executable image of 2 GiB or more
# is refused by the Windows loader (and by Microsoft's linker), and the program needs its share of
# the image. Stops the build with a message that says where such a payload goes instead.
#   cmake -DPACKAGE=<package> -DLIMIT=<bytes> -DTARGET=<installer target> -P CheckEmbeddedSize.cmake
foreach(v PACKAGE LIMIT TARGET)
  if(NOT DEFINED ${v})
    message(FATAL_ERROR "${v} is not set")
  endif()
endforeach()
file(SIZE "${PACKAGE}" size)
if(size GREATER_EQUAL LIMIT)
  math(EXPR limit_mib "${LIMIT} / 1048576")
  message(FATAL_ERROR "ravenquill_add_installer(${TARGET}): the payload package ${PACKAGE} is ${size} bytes, "
    "and an installer can embed a package of less than ${LIMIT} bytes (${limit_mib} MiB; Windows loads no "
    "program image of 2 GiB or more). Ship it beside the program instead: leave PAYLOAD out and put the "
    "package next to the installer as payload.rqpk (rqpack pack <folder> payload.rqpk).")
endif()
