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

# The package's version, the Debian way: the upstream version, the package's revision and the Debian
# release it was built for (0.1.0-1~deb12, 0.1.0-1~deb13; packaging/README.md says why). Elsewhere
# the revision alone; -DCORVANE_DEBIAN_REVISION names another.
if(NOT DEFINED CORVANE_DEBIAN_REVISION)
  cmake_host_system_information(RESULT corvane_os QUERY DISTRIB_ID)
  cmake_host_system_information(RESULT corvane_os_version QUERY DISTRIB_VERSION_ID)
  set(CORVANE_DEBIAN_REVISION 1)
  if(corvane_os STREQUAL "debian" AND corvane_os_version MATCHES "^[0-9]+$")
    set(CORVANE_DEBIAN_REVISION 1~deb${corvane_os_version})
  endif()
endif()
set(corvane_package_version ${PROJECT_VERSION}-${CORVANE_DEBIAN_REVISION})
# The changelog's distribution: the release's code name (bookworm, trixie), else unstable.
cmake_host_system_information(RESULT corvane_distribution QUERY DISTRIB_VERSION_CODENAME)
if(NOT corvane_distribution)
  set(corvane_distribution unstable)
endif()

set(corvane_desktop ${PROJECT_SOURCE_DIR}/Corvane/app/desktop)
if(TARGET corvane)
  install(FILES ${corvane_desktop}/app.corvane.Corvane.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
          COMPONENT studio)
  install(FILES ${corvane_desktop}/app.corvane.Corvane.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
          COMPONENT studio)
  # The icon drawn at each size a desktop asks for, from the one drawing.
  find_program(CORVANE_RSVG rsvg-convert)
  if(NOT CORVANE_RSVG)
    message(FATAL_ERROR "rsvg-convert is missing: install librsvg2-bin (scripts/deps)")
  endif()
  set(icons)
  foreach(size 16 24 32 48 64 128 256 512)
    set(icon ${CMAKE_BINARY_DIR}/desktop/icons/${size}x${size}/app.corvane.Corvane.png)
    add_custom_command(OUTPUT ${icon}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/desktop/icons/${size}x${size}
      COMMAND ${CORVANE_RSVG} -w ${size} -h ${size} -o ${icon} ${corvane_desktop}/app.corvane.Corvane.svg
      DEPENDS ${corvane_desktop}/app.corvane.Corvane.svg VERBATIM)
    install(FILES ${icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps COMPONENT studio)
    list(APPEND icons ${icon})
  endforeach()
  # The metainfo names the release being built, the project's home page (AppStream 1.0, Debian 13's,
  # warns of a component without one) and where its screenshots are published: placeholder
  # addresses until they are.
  set(CORVANE_HOMEPAGE_URL "https://corvane.invalid/" CACHE STRING "The project's home page the AppStream metainfo names")
  set(CORVANE_SCREENSHOTS_URL "https://corvane.invalid/screenshots/" CACHE STRING
      "Where the screenshots the AppStream metainfo names are published")
  configure_file(${corvane_desktop}/app.corvane.Corvane.metainfo.xml.in
                 ${CMAKE_BINARY_DIR}/desktop/app.corvane.Corvane.metainfo.xml @ONLY)
  install(FILES ${CMAKE_BINARY_DIR}/desktop/app.corvane.Corvane.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo
          COMPONENT studio)
  # The package's own documents: its copyright and changelog, compressed as Debian keeps them. The
  # changelog's latest entry names the package's own version and release (below); where the version
  # was raised above the sources' (CORVANE_UPSTREAM_VERSION), an entry of its own says so.
  file(READ ${PROJECT_SOURCE_DIR}/packaging/changelog corvane_changelog)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/packaging/changelog)
  if(NOT corvane_changelog MATCHES "^corvane \\(([^)]+)\\) [^;]+;([^\n]*)")
    message(FATAL_ERROR "packaging/changelog does not start with a Debian changelog entry")
  endif()
  set(corvane_changelog_version ${CMAKE_MATCH_1})
  set(corvane_changelog_urgency ${CMAKE_MATCH_2})
  # The latest entry of the sources is named as it is packaged for this release (0.1.0-1~deb13
  # trixie); a raised version's entry comes before it and names it so.
  string(FIND "${corvane_changelog}" "\n" corvane_changelog_end)
  string(SUBSTRING "${corvane_changelog}" ${corvane_changelog_end} -1 corvane_changelog)
  string(PREPEND corvane_changelog "corvane (${corvane_changelog_version}-${CORVANE_DEBIAN_REVISION}) "
    "${corvane_distribution};${corvane_changelog_urgency}")
  if(NOT corvane_changelog_version STREQUAL PROJECT_VERSION)
    string(REGEX MATCH "\n -- [^\n]*>  " corvane_changelog_trailer "${corvane_changelog}")
    string(TIMESTAMP corvane_changelog_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
    string(PREPEND corvane_changelog "corvane (${corvane_package_version}) ${corvane_distribution};"
      "${corvane_changelog_urgency}\n\n"
      "  * Version ${PROJECT_VERSION}: the sources of ${corvane_changelog_version}-${CORVANE_DEBIAN_REVISION} "
      "with the version raised.\n"
      "${corvane_changelog_trailer}${corvane_changelog_date}\n\n")
  endif()
  file(WRITE ${CMAKE_BINARY_DIR}/desktop/changelog.Debian "${corvane_changelog}")
  set(changelog ${CMAKE_BINARY_DIR}/desktop/changelog.Debian.gz)
  add_custom_command(OUTPUT ${changelog}
    COMMAND sh -c "gzip -9n < '${CMAKE_BINARY_DIR}/desktop/changelog.Debian' > '${changelog}'"
    DEPENDS ${CMAKE_BINARY_DIR}/desktop/changelog.Debian VERBATIM)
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
set(CPACK_DEBIAN_PACKAGE_RELEASE ${CORVANE_DEBIAN_REVISION})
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
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/packaging/runs.txt
             ${PROJECT_SOURCE_DIR}/packaging/recommends.txt ${PROJECT_SOURCE_DIR}/packaging/suggests.txt)
file(STRINGS ${PROJECT_SOURCE_DIR}/packaging/runs.txt corvane_runs REGEX "^[^#]")
string(JOIN ", " CPACK_DEBIAN_PACKAGE_DEPENDS ${corvane_runs})
file(STRINGS ${PROJECT_SOURCE_DIR}/packaging/recommends.txt corvane_recommends REGEX "^[^#]")
string(JOIN ", " CPACK_DEBIAN_PACKAGE_RECOMMENDS ${corvane_recommends})
file(STRINGS ${PROJECT_SOURCE_DIR}/packaging/suggests.txt corvane_suggests REGEX "^[^#]")
string(JOIN ", " CPACK_DEBIAN_PACKAGE_SUGGESTS ${corvane_suggests})
# The home page the AppStream metainfo names.
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${CORVANE_HOMEPAGE_URL})
# Every ELF file of the package, the Whisper engine's builds included, is stripped by one script.
set(CPACK_STRIP_FILES OFF)
find_program(CPACK_CORVANE_STRIP NAMES ${CMAKE_STRIP} strip)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/PackageStrip.cmake)
include(CPack)
