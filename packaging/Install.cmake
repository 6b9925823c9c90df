# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the trainer as a desktop program and packs it as a .deb:
#   bin/stukotei                      the launcher users start
#   libexec/stukotei/stukotei         the trainer itself
#   share/stukotei/                   the shipped texts, word list, sounds and empty records
#   share/applications, metainfo, icons/hicolor, doc/stukotei
include(GNUInstallDirs)

set(stukotei_packaging ${CMAKE_CURRENT_LIST_DIR})
set(stukotei_trainer_dir ${CMAKE_INSTALL_LIBEXECDIR}/stukotei)
set(stukotei_data_dir ${CMAKE_INSTALL_DATADIR}/stukotei)
set(stukotei_app_id io.github.stukotei)

install(TARGETS stukotei RUNTIME DESTINATION ${stukotei_trainer_dir})
# The statistics window, loaded from beside the trainer when it is first opened.
install(TARGETS stukotei_statistics LIBRARY DESTINATION ${stukotei_trainer_dir} PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
# The speed test's result window, likewise.
install(TARGETS stukotei_test_result LIBRARY DESTINATION ${stukotei_trainer_dir} PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
# A stripped install (cpack, `cmake --install --strip`) also drops the
# compilers' .comment and .note sections, as Debian's own packages do.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    foreach(file stukotei stukotei-statistics.so stukotei-test-result.so)
      execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment --remove-section=.note
        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${stukotei_trainer_dir}/\${file}\" COMMAND_ERROR_IS_FATAL ANY)
    endforeach()
  endif()")

# The launcher finds the trainer and the data relative to itself, so the tree
# works under any prefix and from a DESTDIR.
file(RELATIVE_PATH LAUNCHER_TO_TRAINER ${CMAKE_INSTALL_FULL_BINDIR}
     ${CMAKE_INSTALL_PREFIX}/${stukotei_trainer_dir}/stukotei)
file(RELATIVE_PATH LAUNCHER_TO_DATA ${CMAKE_INSTALL_FULL_BINDIR}
     ${CMAKE_INSTALL_PREFIX}/${stukotei_data_dir})
list(JOIN STUKOTEI_SOUND_FILES " " LAUNCHER_SOUNDS)
configure_file(${stukotei_packaging}/stukotei.in ${PROJECT_BINARY_DIR}/packaging/stukotei @ONLY)
install(PROGRAMS ${PROJECT_BINARY_DIR}/packaging/stukotei DESTINATION ${CMAKE_INSTALL_BINDIR})

set(stukotei_shipped Default.txt Records.dat ${STUKOTEI_SOUND_FILES})
list(TRANSFORM stukotei_shipped PREPEND ${PROJECT_SOURCE_DIR}/data/)
install(FILES ${stukotei_shipped} DESTINATION ${stukotei_data_dir})
# Made from hunspell-ru at build time (data/CMakeLists.txt).
install(FILES ${STUKOTEI_WORD_LIST} DESTINATION ${stukotei_data_dir})

install(FILES ${stukotei_packaging}/lintian/stukotei DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides)
install(FILES ${stukotei_packaging}/${stukotei_app_id}.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${stukotei_packaging}/${stukotei_app_id}.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${stukotei_packaging}/icons/stukotei.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size 16 24 32 48 64 128 256)
  install(FILES ${stukotei_packaging}/icons/${size}x${size}/stukotei.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${stukotei_packaging}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

# Debian keeps manual pages and changelogs compressed, reproducibly (-n: no
# name or time stamp inside).
function(stukotei_gzip source target)
  add_custom_command(OUTPUT ${target}
    COMMAND gzip -9nc ${source} > ${target}
    DEPENDS ${source} VERBATIM)
endfunction()
stukotei_gzip(${stukotei_packaging}/stukotei.1 ${PROJECT_BINARY_DIR}/packaging/stukotei.1.gz)
stukotei_gzip(${stukotei_packaging}/changelog ${PROJECT_BINARY_DIR}/packaging/changelog.gz)
add_custom_target(stukotei_packaging_docs ALL
  DEPENDS ${PROJECT_BINARY_DIR}/packaging/stukotei.1.gz ${PROJECT_BINARY_DIR}/packaging/changelog.gz)
install(FILES ${PROJECT_BINARY_DIR}/packaging/stukotei.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_BINARY_DIR}/packaging/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The .deb: `cpack` in the build directory.
set(STUKOTEI_MAINTAINER "Стукотей developers <stukotei@users.noreply.github.com>"
    CACHE STRING "Maintainer field of the .deb")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME stukotei)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "touch-typing trainer for the Russian ЙЦУКЕН layout")
set(CPACK_PACKAGE_DESCRIPTION
  "Стукотей drills touch typing on the Russian keyboard with practice lines\n\
built from a letter set that grows with the level, or from frequent letter\n\
sequences of Russian, and shows the next key on an on-screen keyboard.\n\
Speed and score are shown every second; the ten best results are kept.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${STUKOTEI_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://github.com/stukotei/stukotei)
# Libraries come from dpkg-shlibdeps, except the sound libraries, which are
# loaded at run time and so invisible to it: libpulse and libsndfile play
# to the sound server, SDL2 where there is none. The fonts are loaded from their files; Qt
# cannot open a window without its platform plugins.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libpulse0, libsndfile1, libsdl2-2.0-0, fonts-liberation2, fonts-dejavu-core, qt6-qpa-plugins")
# Qt's own dialog buttons in Russian.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
include(CPack)

if(STUKOTEI_TESTS)
  find_program(DESKTOP_FILE_VALIDATE desktop-file-validate)
  if(DESKTOP_FILE_VALIDATE)
    add_test(NAME packaging.desktop_file
      COMMAND ${DESKTOP_FILE_VALIDATE} ${stukotei_packaging}/${stukotei_app_id}.desktop)
    # It reports some faults as warnings and still succeeds.
    set_tests_properties(packaging.desktop_file PROPERTIES FAIL_REGULAR_EXPRESSION "warning|error")
  endif()
  find_program(APPSTREAMCLI appstreamcli)
  if(APPSTREAMCLI)
    add_test(NAME packaging.metainfo
      COMMAND ${APPSTREAMCLI} validate --no-net ${stukotei_packaging}/${stukotei_app_id}.metainfo.xml)
  endif()
  # The shipped binary is hardened: read-only relocations bound at start.
  if(STUKOTEI_HARDENING AND CMAKE_READELF)
    add_test(NAME packaging.hardening
      COMMAND sh -c "\"$0\" -lWd \"$1\" | grep -q GNU_RELRO && \"$0\" -d \"$1\" | grep -q BIND_NOW"
        ${CMAKE_READELF} $<TARGET_FILE:stukotei>)
  endif()
  add_test(NAME packaging.version
    COMMAND sh ${stukotei_packaging}/test-version.sh ${stukotei_packaging} ${PROJECT_VERSION})
  add_test(NAME packaging.launcher
    COMMAND sh ${stukotei_packaging}/test-launcher.sh ${PROJECT_BINARY_DIR} ${CMAKE_COMMAND} ${PROJECT_VERSION}
      ${STUKOTEI_SOUND_LIST})
  set_tests_properties(packaging.launcher PROPERTIES TIMEOUT 120)
endif()
