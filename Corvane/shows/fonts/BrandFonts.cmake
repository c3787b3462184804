# The brand kit's type families, built into the show views' resources under
# :/Corvane/Shows/fonts/<folder>/: one TrueType file per weight the covers and clips draw, and
# the family's licence (OFL.txt) beside them.
#
# The font files come from npm, as the committed lock names them: `npm ci` into the build folder,
# no install scripts run, and npm's cache preferred so that a configure after the first one costs
# nothing; each weight's Latin parts are merged into one file at build time (brand_font.py, on
# Debian's fontTools). Where the registry cannot be reached the build says which families are
# missing, and the studio offers only the families it carries.

set(brand_fonts_source ${CMAKE_CURRENT_LIST_DIR})
set(brand_fonts_npm ${CMAKE_CURRENT_BINARY_DIR}/brand-fonts-npm)
set(brand_fonts_out ${CMAKE_CURRENT_BINARY_DIR}/brand-fonts)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${brand_fonts_source}/package-lock.json)

# package|family drawn|resource folder|weights drawn (regular for the number, semibold for the
# show line, bold for titles and captions; a family of one weight draws every line in it).
set(brand_font_families
  "archivo|Archivo|Archivo|400,600,700"
  "bricolage-grotesque|Bricolage Grotesque|BricolageGrotesque|400,600,700"
  "fraunces|Fraunces|Fraunces|400,600,700"
  "instrument-serif|Instrument Serif|InstrumentSerif|400"
  "anton|Anton|Anton|400"
  "montserrat|Montserrat|Montserrat|400,600,700"
  "space-grotesk|Space Grotesk|SpaceGrotesk|400,600,700")

# The merge runs on the system's Python, where Debian's fontTools is.
find_program(BRAND_FONTS_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH)
execute_process(COMMAND ${BRAND_FONTS_PYTHON} -c "import fontTools.merge, brotli"
  RESULT_VARIABLE brand_fonts_tools OUTPUT_QUIET ERROR_QUIET)
if(NOT brand_fonts_tools EQUAL 0)
  message(FATAL_ERROR "/usr/bin/python3 has no fontTools with WOFF2: install python3-fonttools python3-brotli (scripts/deps)")
endif()

# npm runs again only when the lock differs from the one last installed.
file(READ ${brand_fonts_source}/package-lock.json brand_fonts_lock)
set(brand_fonts_installed "")
if(EXISTS ${brand_fonts_npm}/installed-lock.json)
  file(READ ${brand_fonts_npm}/installed-lock.json brand_fonts_installed)
endif()
set(brand_fonts_problem "")
if(NOT brand_fonts_installed STREQUAL brand_fonts_lock)
  find_program(BRAND_FONTS_NPM npm)
  if(NOT BRAND_FONTS_NPM)
    set(brand_fonts_problem "npm is not installed")
  else()
    file(MAKE_DIRECTORY ${brand_fonts_npm})
    file(REMOVE ${brand_fonts_npm}/installed-lock.json)
    configure_file(${brand_fonts_source}/package.json ${brand_fonts_npm}/package.json COPYONLY)
    configure_file(${brand_fonts_source}/package-lock.json ${brand_fonts_npm}/package-lock.json COPYONLY)
    execute_process(COMMAND ${BRAND_FONTS_NPM} ci --ignore-scripts --prefer-offline --no-audit --no-fund
                            --fetch-retries=1 --fetch-timeout=30000
      WORKING_DIRECTORY ${brand_fonts_npm} RESULT_VARIABLE brand_fonts_ci OUTPUT_QUIET ERROR_VARIABLE brand_fonts_said)
    if(brand_fonts_ci EQUAL 0)
      file(WRITE ${brand_fonts_npm}/installed-lock.json "${brand_fonts_lock}")
    else()
      string(REGEX MATCH "npm (ERR!|error) [^\n]*" brand_fonts_said "${brand_fonts_said}")
      set(brand_fonts_problem "npm ci failed (is the registry reachable?): ${brand_fonts_said}")
    endif()
  endif()
endif()

set(brand_font_resources)
set(brand_fonts_missing)
foreach(row IN LISTS brand_font_families)
  string(REPLACE "|" ";" row "${row}")
  list(GET row 0 package)
  list(GET row 1 family)
  list(GET row 2 folder)
  list(GET row 3 weights)
  string(REPLACE "," ";" weights "${weights}")
  set(files ${brand_fonts_npm}/node_modules/@fontsource/${package}/files)
  set(licence ${brand_fonts_npm}/node_modules/@fontsource/${package}/LICENSE)
  set(parts_found TRUE)
  foreach(weight IN LISTS weights)
    foreach(part IN ITEMS latin latin-ext)
      if(NOT EXISTS ${files}/${package}-${part}-${weight}-normal.woff2)
        set(parts_found FALSE)
      endif()
    endforeach()
  endforeach()
  if(NOT parts_found OR NOT EXISTS ${licence})
    list(APPEND brand_fonts_missing "${family}")
    continue()
  endif()
  configure_file(${licence} ${brand_fonts_out}/${folder}/OFL.txt COPYONLY)
  list(APPEND brand_font_resources ${brand_fonts_out}/${folder}/OFL.txt)
  foreach(weight IN LISTS weights)
    set(parts ${files}/${package}-latin-${weight}-normal.woff2 ${files}/${package}-latin-ext-${weight}-normal.woff2)
    set(made ${brand_fonts_out}/${folder}/${folder}-${weight}.ttf)
    add_custom_command(OUTPUT ${made}
      COMMAND ${BRAND_FONTS_PYTHON} ${brand_fonts_source}/brand_font.py "${family}" ${weight} ${made} ${parts}
      DEPENDS ${parts} ${brand_fonts_source}/brand_font.py
      COMMENT "Brand font ${family} ${weight}" VERBATIM)
    list(APPEND brand_font_resources ${made})
  endforeach()
endforeach()

if(brand_fonts_missing)
  if(NOT brand_fonts_problem)
    set(brand_fonts_problem "not in the packages installed")
  endif()
  list(JOIN brand_fonts_missing ", " brand_fonts_missing)
  message(WARNING "Brand fonts missing, the brand kit offers the others: ${brand_fonts_missing} (${brand_fonts_problem})")
endif()

# Fonts are stored as they are, so nothing is unpacked at start-up.
if(brand_font_resources)
  qt_add_resources(CorvaneShows brand_fonts
    PREFIX /Corvane/Shows/fonts
    BASE ${brand_fonts_out}
    OPTIONS -no-compress
    FILES ${brand_font_resources})
endif()
