# Our changes to whisper.cpp, applied to the copy of its sources that whisper-rs-sys's build script
# makes in cargo's build folder (never to cargo's own copy of the crate). whisper.cpp's configure
# runs this file after its project() call: .cargo/config.toml names it in
# CMAKE_PROJECT_whisper.cpp_INCLUDE, which the build script hands on to CMake as it does every
# CMAKE_ variable. The configure runs again on later builds, so a patch already in is left alone;
# one that applies neither way stops the build, and leaves the sources as they were.
find_program(CORVANE_PATCH patch REQUIRED)
file(GLOB corvane_patches ${CMAKE_CURRENT_LIST_DIR}/*.patch)
list(SORT corvane_patches)
foreach(corvane_patch IN LISTS corvane_patches)
  execute_process(COMMAND ${CORVANE_PATCH} -p1 --reverse --dry-run --force --silent --input ${corvane_patch}
                  WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} RESULT_VARIABLE corvane_in OUTPUT_QUIET ERROR_QUIET)
  if(NOT corvane_in EQUAL 0)
    # Tried first, so that a patch that does not fit leaves no hunk of it in the sources.
    execute_process(COMMAND ${CORVANE_PATCH} -p1 --forward --dry-run --force --silent --input ${corvane_patch}
                    WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} RESULT_VARIABLE corvane_fits OUTPUT_QUIET ERROR_QUIET)
    if(corvane_fits EQUAL 0)
      execute_process(COMMAND ${CORVANE_PATCH} -p1 --forward --force --silent --no-backup-if-mismatch --input ${corvane_patch}
                      WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} RESULT_VARIABLE corvane_fits)
    endif()
    if(NOT corvane_fits EQUAL 0)
      message(FATAL_ERROR "${corvane_patch} does not apply to whisper.cpp in ${CMAKE_CURRENT_SOURCE_DIR}")
    endif()
  endif()
endforeach()
