# What an installation holds (component "studio"), and the Debian package made of it (CPack).
#
# The programs go to the binary folder: the studio, its developer command lines and the agent
# engine, which the studio finds beside itself. The SDK's shared libraries and the Whisper engine's
# builds go to a private library folder that the programs' run path names. The desktop entry, the
# icon in the hicolor sizes and the AppStream metainfo go where the freedesktop specifications look.
# Everything else the programs read at run time (views, fonts, shaders) is built into them.

set(corvane_programs corvane cvtool stagetool ostrel)
foreach(program IN LISTS corvane_programs)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT studio)
  endif()
endforeach()
# The SDK's libraries that the programs link (the realtime client is not).
foreach(library Tandry Tandro TandryAnalytics)
  if(TARGET ${library})
    install(TARGETS ${library} LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/corvane COMPONENT studio)
  endif()
endforeach()

set(corvane_desktop ${PROJECT_SOURCE_DIR}/Corvane/app/desktop)
if(TARGET corvane)
  install(FILES ${corvane_desktop}/app.corvane.mac.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
          COMPONENT studio)
  install(FILES ${corvane_desktop}/app.corvane.mac.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
          COMPONENT studio)
  # The icon drawn at each size a desktop asks for, from the one drawing.
  find_program(CORVANE_RSVG rsvg-convert)
  if(NOT CORVANE_RSVG)
    message(FATAL_ERROR "rsvg-convert is missing: install librsvg2-bin (scripts/deps)")
  endif()
  set(icons)
  foreach(size 16 24 32 48 64 128 256 512)
    set(icon ${CMAKE_BINARY_DIR}/desktop/icons/${size}x${size}/app.corvane.mac.png)
    add_custom_command(OUTPUT ${icon}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/desktop/icons/${size}x${size}
      COMMAND ${CORVANE_RSVG} -w ${size} -h ${size} -o ${icon} ${corvane_desktop}/app.corvane.mac.svg
      DEPENDS ${corvane_desktop}/app.corvane.mac.svg VERBATIM)
    install(FILES ${icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps COMPONENT studio)
    list(APPEND icons ${icon})
  endforeach()
  # The metainfo names the release being built and where its screenshots are published.
  set(CORVANE_SCREENSHOTS_URL "https://corvane.invalid/screenshots/" CACHE STRING
      "Where the screenshots the AppStream metainfo names are published")
  configure_file(${corvane_desktop}/app.corvane.mac.metainfo.xml.in
                 ${CMAKE_BINARY_DIR}/desktop/app.corvane.mac.metainfo.xml @ONLY)
  install(FILES ${CMAKE_BINARY_DIR}/desktop/app.corvane.mac.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo
          COMPONENT studio)
  # The package's own documents: its copyright and changelog, compressed as Debian keeps them.
  set(changelog ${CMAKE_BINARY_DIR}/desktop/changelog.gz)
  add_custom_command(OUTPUT ${changelog}
    COMMAND sh -c "gzip -9n < '${PROJECT_SOURCE_DIR}/packaging/changelog' > '${changelog}'"
    DEPENDS ${PROJECT_SOURCE_DIR}/packaging/changelog VERBATIM)
  # The programs' manual pages, compressed as Debian keeps them.
  set(manuals)
  foreach(program IN LISTS corvane_programs)
    set(manual ${CMAKE_BINARY_DIR}/desktop/man/${program}.1.gz)
    add_custom_command(OUTPUT ${manual}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/desktop/man
      COMMAND sh -c "gzip -9n < '${PROJECT_SOURCE_DIR}/packaging/man/${program}.1' > '${manual}'"
      DEPENDS ${PROJECT_SOURCE_DIR}/packaging/man/${program}.1 VERBATIM)
    list(APPEND manuals ${manual})
  endforeach()
  install(FILES ${manuals} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT studio)
  add_custom_target(corvane-desktop-files ALL DEPENDS ${icons} ${changelog} ${manuals})
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${changelog}
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/corvane COMPONENT studio)
endif()

# The Debian package: `cpack -G DEB` in a build configured for it (scripts/package). Its
# dependencies are the shared libraries the programs link (dpkg-shlibdeps) and what the studio
# runs or loads without linking it.
set(CPACK_PACKAGE_NAME corvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Corvane developers")
set(CPACK_PACKAGE_CONTACT "The Corvane developers <developers@corvane.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "podcast studio: plan, record, edit, mix and release episodes")
set(CPACK_PACKAGE_DESCRIPTION_FILE ${PROJECT_SOURCE_DIR}/packaging/description)
set(CPACK_COMPONENTS_ALL studio)
set(CPACK_DEB_COMPONENT_INSTALL OFF)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE amd64)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# dpkg-shlibdeps runs in the package's staging folder: the private libraries are found there.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS usr/${CMAKE_INSTALL_LIBDIR}/corvane)
file(STRINGS ${PROJECT_SOURCE_DIR}/packaging/runs.txt corvane_runs REGEX "^[^#]")
string(JOIN ", " CPACK_DEBIAN_PACKAGE_DEPENDS ${corvane_runs})
file(STRINGS ${PROJECT_SOURCE_DIR}/packaging/recommends.txt corvane_recommends REGEX "^[^#]")
string(JOIN ", " CPACK_DEBIAN_PACKAGE_RECOMMENDS ${corvane_recommends})
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "")
set(CPACK_STRIP_FILES ON)
include(CPack)
