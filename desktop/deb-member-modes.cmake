# Run by cpack once it has made the Debian package (CPACK_POST_BUILD_SCRIPTS). A .deb is an ar
# archive of three members (debian-binary, control.tar.gz, data.tar.gz), and CPack writes into each
# member's header the mode its temporary file got from the umask cpack ran with (100664 under umask
# 002), where dpkg-deb always writes 100644. This writes 100644 into every member's header, so that
# the package does not depend on the umask of whoever makes it. Anything but a BSD ar archive as CPack
# writes it is left as it is, with a warning.
foreach(deb IN LISTS CPACK_PACKAGE_FILES)
  if(NOT deb MATCHES "\\.deb$")
    continue()
  endif()
  file(SIZE "${deb}" total)
  file(READ "${deb}" magic LIMIT 8)
  if(NOT magic STREQUAL "!<arch>\n")
    message(WARNING "${deb}: no ar archive; the modes of its members are left as they are")
    continue()
  endif()
  set(offset 8)
  while(offset LESS total)
    # name 16, time 12, owner 6, group 6, mode 8, size 10, then "`\n"
    file(READ "${deb}" header OFFSET ${offset} LIMIT 60)
    string(LENGTH "${header}" length)
    if(length EQUAL 60)
      string(SUBSTRING "${header}" 58 2 end)
      string(SUBSTRING "${header}" 48 10 size)
      string(STRIP "${size}" size)
    endif()
    if(NOT length EQUAL 60 OR NOT end STREQUAL "`\n" OR NOT size MATCHES "^[0-9]+$")
      message(WARNING "${deb}: an ar member header at byte ${offset} is not as expected; the rest is left as it is")
      break()
    endif()
    math(EXPR mode_at "${offset} + 40")
    execute_process(COMMAND sh -c "printf '100644  ' | dd of=\"$1\" bs=1 seek=\"$2\" conv=notrunc status=none"
                            sh "${deb}" ${mode_at} RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
      message(FATAL_ERROR "${deb}: the mode of the member at byte ${offset} could not be written")
    endif()
    math(EXPR offset "${offset} + 60 + ${size} + ${size} % 2")
  endwhile()
endforeach()
