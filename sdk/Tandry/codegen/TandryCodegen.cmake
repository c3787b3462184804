# tandry_generate(TARGET target NAMESPACE ns HEADERS include/folder SCHEMAS files...
#                 [ROUTE_SUPPORT include/folder] [UNIT_SIZE n])
#
# Runs tandry_codegen.py over the schema files (.records, .operations, .routes) at build time and adds the
# generated sources to the target; the generated headers are under
# ${CMAKE_CURRENT_BINARY_DIR}/generated/include (public to the target's users). Nothing it writes
# belongs in the repository. ROUTE_SUPPORT names the include folder of the headers that generated
# routes (.routes schemas) use; UNIT_SIZE how many generated sources one translation unit includes.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(TANDRY_CODEGEN_DIR ${CMAKE_CURRENT_LIST_DIR} CACHE INTERNAL "")

function(tandry_generate)
  cmake_parse_arguments(GEN "" "TARGET;NAMESPACE;HEADERS;ROUTE_SUPPORT;UNIT_SIZE" "SCHEMAS" ${ARGN})
  set(out ${CMAKE_CURRENT_BINARY_DIR}/generated)
  set(arguments --namespace ${GEN_NAMESPACE} --headers ${GEN_HEADERS} --out ${out})
  if(GEN_ROUTE_SUPPORT)
    list(APPEND arguments --route-support ${GEN_ROUTE_SUPPORT})
  endif()
  if(GEN_UNIT_SIZE)
    list(APPEND arguments --unit-size ${GEN_UNIT_SIZE})
  endif()
  execute_process(
    COMMAND ${Python3_EXECUTABLE} ${TANDRY_CODEGEN_DIR}/tandry_codegen.py ${arguments} --list-outputs ${GEN_SCHEMAS}
    OUTPUT_VARIABLE outputs OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  file(GLOB generator CONFIGURE_DEPENDS ${TANDRY_CODEGEN_DIR}/*.py)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${GEN_SCHEMAS})
  add_custom_command(
    OUTPUT ${outputs}
    COMMAND ${Python3_EXECUTABLE} ${TANDRY_CODEGEN_DIR}/tandry_codegen.py ${arguments} ${GEN_SCHEMAS}
    DEPENDS ${generator} ${GEN_SCHEMAS}
    COMMENT "Generating ${GEN_NAMESPACE} from its schemas"
    VERBATIM)
  # The generated sources are compiled through the few units that include them.
  set(sources ${outputs})
  list(FILTER sources INCLUDE REGEX "GeneratedUnit[0-9]+\\.cpp$")
  target_sources(${GEN_TARGET} PRIVATE ${sources})
  target_include_directories(${GEN_TARGET} PUBLIC $<BUILD_INTERFACE:${out}/include>)
endfunction()
