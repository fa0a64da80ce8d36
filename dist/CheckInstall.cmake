# cmake -DBUILD_DIR=... -DSHARE=share -DSIZES=16,32,... -P CheckInstall.cmake
# Installs the build into a fresh temporary prefix and checks the desktop integration: the
# programs, a valid desktop file, the icons at their sizes, and the .kvt type registered.
function(fail)
  string(JOIN " " text ${ARGN})
  if(IS_DIRECTORY "${prefix}")
    file(REMOVE_RECURSE "${prefix}")
  endif()
  message(FATAL_ERROR "${text}")
endfunction()

execute_process(COMMAND mktemp -d OUTPUT_VARIABLE prefix OUTPUT_STRIP_TRAILING_WHITESPACE
                RESULT_VARIABLE rc)
if(rc OR NOT IS_DIRECTORY "${prefix}")
  fail("cannot make a temporary prefix")
endif()
set(ENV{DESTDIR} "")
execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${prefix}"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(rc)
  fail("cmake --install failed:" "${out}")
endif()

set(apps "${prefix}/${SHARE}/applications")
foreach(f bin/vextal2 bin/vextal2-render ${SHARE}/applications/vextal2.desktop
          ${SHARE}/mime/packages/vextal2.xml ${SHARE}/icons/hicolor/scalable/apps/vextal2.svg)
  if(NOT EXISTS "${prefix}/${f}")
    fail("not installed:" "${f}")
  endif()
endforeach()
if(NOT IS_DIRECTORY "${prefix}/bin/Setting")
  fail("no Setting folder beside the installed program")
endif()

execute_process(COMMAND "${prefix}/bin/vextal2-render" --version
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(rc OR NOT out MATCHES "^vextal2-render ")
  fail("the installed vextal2-render does not run:" "${out}")
endif()

find_program(VALIDATE desktop-file-validate)
if(NOT VALIDATE)
  fail("desktop-file-validate is missing (Debian package desktop-file-utils)")
endif()
execute_process(COMMAND ${VALIDATE} "${apps}/vextal2.desktop"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(rc OR NOT out STREQUAL "")
  fail("desktop-file-validate:" "${out}")
endif()

# Each PNG is of the size its folder names: width and height are the IHDR's first two words.
string(REPLACE "," ";" sizes "${SIZES}")
foreach(size IN LISTS sizes)
  set(png "${prefix}/${SHARE}/icons/hicolor/${size}x${size}/apps/vextal2.png")
  if(NOT EXISTS "${png}")
    fail("no ${size}x${size} icon")
  endif()
  file(READ "${png}" head LIMIT 24 HEX)
  string(SUBSTRING "${head}" 0 16 signature)
  string(SUBSTRING "${head}" 32 8 width)
  string(SUBSTRING "${head}" 40 8 height)
  math(EXPR width "0x${width}")
  math(EXPR height "0x${height}")
  if(NOT signature STREQUAL "89504e470d0a1a0a" OR NOT width EQUAL size OR NOT height EQUAL size)
    fail("${png} is not a ${size}x${size} PNG (${width}x${height})")
  endif()
endforeach()

# The install registered the type: the MIME database maps *.kvt to it, and the desktop
# database names the program for it.
file(STRINGS "${prefix}/${SHARE}/mime/globs2" globs REGEX "x-vextal2-project")
if(NOT globs MATCHES "application/x-vextal2-project:\\*\\.kvt")
  fail("*.kvt is not registered in the MIME database:" "${globs}")
endif()
file(STRINGS "${apps}/mimeinfo.cache" claims REGEX "^application/x-vextal2-project=")
if(NOT claims MATCHES "vextal2\\.desktop")
  fail("the desktop database does not name the program for .kvt files:" "${claims}")
endif()

file(REMOVE_RECURSE "${prefix}")
